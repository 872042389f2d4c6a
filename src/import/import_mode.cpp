// Import mode: the window becomes a small file browser; the checked lines of
// the chosen file are appended to the selected group's file.
#include "app/form1.h"
#include "import/import_text.h"
#include "platform/files.h"
#include "platform/text_lines.h"

void TForm1::SpeedButton10Click(TObject*) {
    if (ImportMode) {
        LeaveImportMode();
        return;
    }
    // While the confirm panel asks, its question comes first.
    if (Panel12->Visible()) return;
    // The main list is emptied under an edit of one of its lines: the edit
    // ends unwritten.
    EndRecordEdit();
    // The found count and the results give way to the browser.
    Panel3->Hide();
    ListBox3->Hide();
    // The focused group becomes the only selected one: the target.
    ListBox2->SetMultiSelect(false);
    // The browser shows; the record fields rest.
    DriveComboBox1->Show();
    DirectoryListBox1->Show();
    Edit1->SetEnabled(false);
    Edit2->SetEnabled(false);
    Button1->SetEnabled(false);
    FileListBox1->Show();
    // The strip grows with the browser from the next tick.
    ImportMode = true;
    StripState = Strip::Growing;
    // The edit line and its labels hide.
    Edit3->Hide();
    Button2->Hide();
    Panel4->Hide();
    Panel2->Hide();
    // The main list emptied (what a failed save left is written or said first).
    KeepUnsavedRecords();
    CheckListBox1->Clear();
    // The commands for groups, marked records and printing hide; "Importuj" shows, resting.
    SpeedButton1->Hide();
    SpeedButton3->Hide();
    SpeedButton4->Hide();
    SpeedButton5->Hide();
    SpeedButton11->SetEnabled(false);
    SpeedButton11->Show();
    SpeedButton6->SetEnabled(false);
    SpeedButton7->SetEnabled(false);
    // The edit line the focus may have been in is hidden: the focus goes to
    // the file list, not on to whatever control follows (a check box a
    // stray Space would toggle).
    FileListBox1->SetFocus();
    // The file chosen on an earlier visit. One that cannot be read ends
    // entering here, with the counters telling the empty list.
    const auto showCounters = [this] {
        // The counters.
        SetMarkedCount(0);
        ShowCounters();
    };
    try {
        if (!FileListBox1->FileName().empty()) LoadChosenFile();
    } catch (...) {
        showCounters();
        throw;
    }
    showCounters();
    // The mask box.
    ComboBox1->Show();
    // "Ozač všetky" where there are lines.
    if (CheckListBox1->Items()->Count() > 0) SpeedButton7->SetEnabled(true);
}

void TForm1::LeaveImportMode() {
    // The strip shrinks back from the next tick; the tick then puts the
    // result list in place of the browser.
    ImportMode = false;
    StripState = Strip::Shrinking;
    // "Importuj" and the mask box hide; the found count is back.
    Panel33->Hide();
    ComboBox1->Hide();
    Panel3->Show();
    // The record fields work again.
    Edit1->SetEnabled(true);
    Edit2->SetEnabled(true);
    Button1->SetEnabled(true);
    // The commands and the edit line are back.
    SpeedButton11->Hide();
    for (TControl* c : std::initializer_list<TControl*>{SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton5, Edit3,
                                                        Button2, Panel4, Panel2})
        c->Show();
    // The group list takes several groups again, the target alone selected.
    ListBox2->SetMultiSelect(true);
    SelectOnlyGroup(CurrentGroup);
    // The target group, alone.
    ShowSelectedGroups();
    // Back to the key field.
    Edit1->SetFocus();
}

AnsiString TForm1::ChosenImportFile() const { return FileListBox1->Directory() + "//" + FileListBox1->FileName(); }

void TForm1::LoadChosenFile() {
    // Read whole before the list changes: a file that cannot be read leaves
    // the list as it was. A large one is read and sorted aside, so the
    // window goes on painting meanwhile.
    const AnsiString path = ChosenImportFile();
    std::vector<AnsiString> lines;
    const auto read = [&] {
        lines = platform::SplitLines(importing::ImportedText(platform::ReadWholeFile(path)));
        platform::SortLines(lines);
    };
    if (platform::FileSize(path) > LargeImportFile)
        platform::RunAside(read);
    else
        read();
    CheckListBox1->Items()->AssignInOrder(std::move(lines));
}

void TForm1::FileListBox1Click(TObject*) {
    // "Odznač všetky" rests.
    SpeedButton6->SetEnabled(false);
    // Its lines replace the main list's, unchecked.
    if (!FileListBox1->FileName().empty()) {
        LoadChosenFile();
        SetMarkedCount(0);
        SpeedButton7->SetEnabled(true);
    }
    // The counters.
    ShowCounters();
}

void TForm1::SpeedButton11Click(TObject*) {
    // Another computer's changes first; a group gone elsewhere gets nothing.
    if (SelectedGroupCount() > 0 && !FollowOtherComputers()) return;
    int target = -1;
    for (int i = 0; i < ListBox2->Items()->Count() && target < 0; ++i)
        if (ListBox2->Selected(i)) target = i;
    // With no group selected nothing is imported, and nothing says it was:
    // the marks stay for a group to be chosen.
    if (target < 0) return;
    // "Importuj!" in red while it works.
    Panel33->SetFontColor(clRed);
    Panel33->SetCaption("Importuj!");
    // The scratch list emptied.
    ListBox1->Clear();
    // The group's lines as they stand, then the checked ones in the main
    // list's order.
    SetCurrentGroup(target);
    TStrings* group = ListBox1->Items();
    try {
        LoadLinesIfPresent(group, CurrentGroupFile);
        group->AddStrings(CheckListBox1->Items()->CheckedLines());
        SaveLines(group, CurrentGroupFile);
    } catch (...) {
        ListBox1->Clear();
        throw;
    }
    ListBox1->Clear();
    // The marks cleared.
    CheckListBox1->Items()->SetAllChecked(false);
    SetMarkedCount(0);
    // The counters.
    ShowCounters();
    // "Odznač všetky" rests, "Ozač všetky" works.
    SpeedButton6->SetEnabled(false);
    SpeedButton7->SetEnabled(true);
    // "Dokončené" in lime.
    Panel33->SetFontColor(clLime);
    Panel33->SetCaption(platform::Cp1250("Dokončené"));
}

int TForm1::CurrentDriveEntry() const {
    const AnsiString drive = DriveComboBox1->Text();
    for (int i = 0; i < DriveComboBox1->ItemCount() && i < 100; ++i)
        if (DriveComboBox1->Item(i) == drive) return i;
    return -1;
}

void TForm1::DirectoryListBox1Change(TObject*) {
    // Both lists on the drive box's drive.
    FileListBox1->SetDrive(DriveComboBox1->Drive());
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
    // The file list shows the folder the directory list shows.
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
    // The drive remembers the directory now shown.
    const int i = CurrentDriveEntry();
    if (i >= 0 && i < ListBox4->Items()->Count()) ListBox4->Items()->Put(i, platform::GetCurrentDir());
}

void TForm1::DriveComboBox1Change(TObject*) {
    const AnsiString drive = DriveComboBox1->Drive();
    // The drive box's entry.
    const int i = CurrentDriveEntry();
    try {
        // The file list on the chosen drive.
        FileListBox1->SetDrive(drive);
        // A drive not shown yet has no directory to go back to.
        if (i >= 0 && i < ListBox4->Items()->Count()) platform::SetCurrentDir((*ListBox4->Items())[i]);
        // The directory list opens the drive's remembered directory.
        DirectoryListBox1->SetDrive(drive);
        // The file list follows it.
        FileListBox1->SetDirectory(DirectoryListBox1->Directory());
    } catch (...) {
        // The drive cannot be opened: the box and both lists stay on the
        // drive they show.
        DriveComboBox1->SetText(DirectoryListBox1->Drive());
        FileListBox1->SetDrive(DirectoryListBox1->Drive());
        try {
            if (FileListBox1->Directory() != DirectoryListBox1->Directory())
                FileListBox1->SetDirectory(DirectoryListBox1->Directory());
        } catch (...) {
        }
        throw;
    }
}

void TForm1::ComboBox1Change(TObject*) { FileListBox1->SetMask(ComboBox1->Text()); }
