// The start-up sequence: run once by the form's constructor, before the
// window is first shown. It prepares the data directory, loads the group list
// and the current group, and applies the window options.
#include "app/form1.h"
#include "storage/data_files.h"

#include <algorithm>

namespace {

// The first line of a small file read through a list, or "" when it has none.
AnsiString firstLine(TStrings* scratch, const AnsiString& path) {
    scratch->LoadFromFile(path);
    return scratch->Count() > 0 ? (*scratch)[0] : AnsiString();
}

} // namespace

void TForm1::LoadLinesIfPresent(TStrings* list, const AnsiString& path, bool remember) {
    // Lines the list shows that a failed save left out of their file are
    // not dropped unsaid.
    if (list == CheckListBox1->Items()) KeepUnsavedRecords();
    if (list == ListBox2->Items()) KeepUnsavedGroupNames();
    // Stamped before reading: a change made while it is read shows as one.
    const platform::FileStamp stamp = platform::StampOf(path);
    if (!stamp.exists) {
        list->Clear();
        // A file another program makes meanwhile is a change too.
        if (remember) KnownFiles[path] = stamp;
        return;
    }
    const std::string bytes = platform::ReadWholeFile(path);
    // A NUL (the file damaged by another program) ends what a list reads;
    // the lines after it would be gone with the next save, so the file is
    // kept as it is beside it first.
    if (bytes.find('\0') != std::string::npos) KeepDamagedFile(path, bytes);
    list->Assign(platform::SplitLines(bytes));
    if (remember) KnownFiles[path] = stamp;
}

void TForm1::SaveLines(const TStrings* list, const AnsiString& path) {
    const bool records = list == CheckListBox1->Items();
    const bool names = list == ListBox2->Items();
    try {
        list->SaveToFile(path);
    } catch (...) {
        if (records) UnsavedRecordsFile = path;
        if (names) UnsavedGroupNames = true;
        throw;
    }
    KnownFiles[path] = platform::StampOf(path);
    if (records) UnsavedRecordsFile.clear();
    if (names) UnsavedGroupNames = false;
}

namespace {

AnsiString fileName(const AnsiString& path) { return path.substr(path.find_last_of('/') + 1); }

} // namespace

void TForm1::KeepUnsavedRecords() {
    if (UnsavedRecordsFile.empty()) return;
    const AnsiString file = UnsavedRecordsFile;
    UnsavedRecordsFile.clear();
    // Written now where nothing else has changed the file meanwhile.
    if (!ChangedElsewhere(file)) {
        try {
            SaveLines(CheckListBox1->Items(), file);
            return;
        } catch (const std::exception&) {
            UnsavedRecordsFile.clear();
        }
    }
    Application->ShowMessage(platform::Cp1250("Zmeny záznamov sa nepodarilo zapísať do súboru ") + fileName(file) +
                             platform::Cp1250(" a nie sú uložené."));
}

void TForm1::KeepUnsavedGroupNames() {
    if (!UnsavedGroupNames) return;
    UnsavedGroupNames = false;
    if (!ChangedElsewhere(AliasFile)) {
        try {
            SaveLines(ListBox2->Items(), AliasFile);
            return;
        } catch (const std::exception&) {
            UnsavedGroupNames = false;
        }
    }
    Application->ShowMessage(
        platform::Cp1250("Zmenu názvu skupiny sa nepodarilo zapísať do súboru ALIAS a nie je uložená."));
}

bool TForm1::ChangedElsewhere(const AnsiString& path) const {
    const auto it = KnownFiles.find(path);
    return it != KnownFiles.end() && platform::StampOf(path) != it->second;
}

void TForm1::KeepDamagedFile(const AnsiString& path, const std::string& bytes) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (int n = 0; n < 100; ++n) {
        const AnsiString copy = path + ".bak" + (n == 0 ? AnsiString() : platform::IntToStr(n));
        if (platform::FileExists(copy)) {
            if (platform::ReadWholeFile(copy) == bytes) return; // kept already
            continue;
        }
        platform::ReplaceWholeFile(copy, bytes);
        Application->ShowMessage(platform::Cp1250("Súbor ") + name +
                                 platform::Cp1250(" je poškodený: obsahuje znak NUL a riadky za ním sa nenačítajú. "
                                                  "Celý súbor je uschovaný ako ") +
                                 copy.substr(copy.find_last_of('/') + 1) + ".");
        return;
    }
    throw EFileError("Cannot keep a copy of the damaged file \"" + path + "\".");
}

void TForm1::StartUp() {
    TStrings* groups = ListBox2->Items();

    // 1.
    Panel3->SetCaption("0");

    // 2. One remembered directory per drive; the current drive's is the
    //    working directory.
    const AnsiString workingDir = platform::GetCurrentDir();
    {
        TStrings* dirs = ListBox4->Items();
        for (int i = 0; i < DriveComboBox1->ItemCount(); ++i) dirs->Add(DriveComboBox1->Item(i));
        if (const int i = CurrentDriveEntry(); i >= 0) dirs->Put(i, workingDir);
    }

    // 3.
    DataDir = storage::DataDirOf(workingDir);
    SettingsFile = DataDir + "NASTAV.ANO";
    GroupIndexFile = DataDir + "NASTAV1.ANO";
    AliasFile = DataDir + "ALIAS";
    LegacyFile = DataDir + "velpar.txt";
    FirstGroupFile = DataDir + "velpar1.txt";

    // 4.
    CurrentGroup = 0;

    // Whatever a save or a deletion cut short left behind is put right
    // before anything is read.
    RecoverInterruptedWork();

    // 5. The older single-file layout becomes group 1, unless group 1 is
    //    already there (then velpar.txt stays and ALIAS is left alone, so
    //    repeated starts do not grow it).
    if (WorkFile.CanOpenForReading(LegacyFile) && !platform::FileExists(FirstGroupFile)) {
        platform::RenameFile(LegacyFile, FirstGroupFile);
        if (!WorkFile.CanOpenForReading(AliasFile)) WorkFile.CreateEmpty(AliasFile);
        LoadLinesIfPresent(groups, AliasFile);
        groups->Add("Velpar1");
        groups->SaveToFile(AliasFile);
    }

    // 6. First run: no group 1 and no group names. A group list whose first
    //    group's file is missing is not a first run: that group opens empty.
    LoadLinesIfPresent(groups, AliasFile);
    if (!WorkFile.CanOpenForReading(FirstGroupFile) && groups->Count() == 0) {
        platform::CreateDirectory(DataDir);
        WorkFile.CreateEmpty(FirstGroupFile);
        groups->Add("Velpar1");
        groups->SaveToFile(AliasFile);
        FirstRunRename = true;
    } else if (groups->Count() == 0) {
        // Group files without names (ALIAS lost or emptied): every file from
        // velpar1.txt on, as far as they follow one another, gets its default
        // name back, so no group is hidden and none is later written over.
        int files = 0;
        while (platform::FileExists(GroupFileName(files))) ++files;
        groups->Assign(storage::DefaultGroupNames(std::max(files, 1)));
        groups->SaveToFile(AliasFile);
    }

    // 7. The current group: a number below 1 or without digits opens the
    //    first group, one above the group count the last.
    if (!WorkFile.CanOpenForReading(GroupIndexFile)) {
        WorkFile.WriteText(GroupIndexFile, "1");
    } else {
        const long long number = storage::ParseGroupNumber(firstLine(ListBox6->Items(), GroupIndexFile));
        CurrentGroup = storage::CurrentGroupFor(number, groups->Count());
    }

    // 8.
    CurrentGroupFile = GroupFileName(CurrentGroup);

    // 9.
    ListBox6->Clear();
    ListBox1->Clear();
    groups->Clear();
    LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
    LoadLinesIfPresent(groups, AliasFile);

    // 10.
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
    Panel6->SetCaption(platform::IntToStr(MarkedCount));
    Panel11->SetCaption(platform::IntToStr(groups->Count()));

    // 11. Window options. A box set to a new state runs its click handler,
    //     which applies the style and rewrites NASTAV.ANO.
    if (!WorkFile.CanOpenForReading(SettingsFile)) {
        WorkFile.WriteText(SettingsFile, "1 1");
        SetFormStyle(fsStayOnTop);
    } else {
        const storage::WindowOptions o = storage::ParseWindowOptions(firstLine(ListBox6->Items(), SettingsFile));
        SetFormStyle(o.stayOnTop ? fsStayOnTop : fsNormal);
        // Where NASTAV.ANO cannot be rewritten the options it holds still
        // apply, each box on its own, and start-up goes on.
        try {
            CheckBox1->SetChecked(o.stayOnTop);
        } catch (const EFileError&) {
        }
        try {
            CheckBox2->SetChecked(o.minimiseToTray);
        } catch (const EFileError&) {
        }
    }

    // 12.
    ListBox2->SetSelected(CurrentGroup, true);
    Panel19->SetCaption("1");

    // 13.
    UpdateTitle();
}
