// The two window options, "Vždy navrchu" and "Minimalizovať do Tray", stored
// in NASTAV.ANO at every click.
#include "app/form1.h"
#include "storage/data_files.h"

void TForm1::CheckBox1Click(TObject*) {
    SetFormStyle(CheckBox1->Checked() ? fsStayOnTop : fsNormal);
    // A file that cannot be written leaves the option in effect for this run.
    WorkFile.WriteText(SettingsFile, storage::WindowOptionsText(CheckBox1->Checked(), CheckBox2->Checked()));
    if (ImportMode == 0) ListBox2->SetSelected(CurrentGroup, true);
}

void TForm1::CheckBox2Click(TObject*) {
    WorkFile.WriteText(SettingsFile, storage::WindowOptionsText(CheckBox1->Checked(), CheckBox2->Checked()));
}
