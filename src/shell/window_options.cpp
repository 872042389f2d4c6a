// The two window options, "Vždy navrchu" and "Minimalizovať do Tray", stored
// in NASTAV.ANO at every click.
#include "app/form1.h"
#include "storage/data_files.h"

#include <exception>

void TForm1::CheckBox1Click(TObject*) {
    SetFormStyle(CheckBox1->Checked() ? fsStayOnTop : fsNormal);
    // A file that cannot be written leaves the option in effect for this run;
    // the error is shown once the click has done the rest.
    std::exception_ptr failed;
    try {
        SaveWindowOptions();
    } catch (const EFileError&) {
        failed = std::current_exception();
    }
    if (!ImportMode) ListBox2->SetSelected(CurrentGroup, true);
    if (failed) std::rethrow_exception(failed);
}

void TForm1::CheckBox2Click(TObject*) { SaveWindowOptions(); }

void TForm1::SaveWindowOptions() {
    // Between the two boxes start-up sets, the file would get a mix of old
    // and new options, and a file-sync engine two versions to carry.
    if (SettingWindowOptions) return;
    const AnsiString text = storage::WindowOptionsText(CheckBox1->Checked(), CheckBox2->Checked());
    // Start-up sets the boxes from the file: the same options need no write.
    try {
        if (Data.Read(SettingsFile).bytes == text) return;
    } catch (const EFileError&) {
    }
    Data.WriteText(SettingsFile, text);
}
