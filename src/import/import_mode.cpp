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
    // 1.
    Panel3->Hide();
    ListBox3->Hide();
    // 2. The focused group becomes the only selected one: the target.
    ListBox2->SetMultiSelect(false);
    // 3.
    DriveComboBox1->Show();
    DirectoryListBox1->Show();
    Edit1->SetEnabled(false);
    Edit2->SetEnabled(false);
    Button1->SetEnabled(false);
    FileListBox1->Show();
    // 4. The strip grows with the browser from the next tick.
    ImportMode = true;
    StripState = Strip::Growing;
    // 5.
    Edit3->Hide();
    Button2->Hide();
    Panel4->Hide();
    Panel2->Hide();
    // 6.
    KeepUnsavedRecords();
    CheckListBox1->Clear();
    // 7.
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
    // 8. The file chosen on an earlier visit. One that cannot be read ends
    //    entering here, with the counters telling the empty list.
    const auto showCounters = [this] {
        // 9.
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
    // 10.
    ComboBox1->Show();
    // 11.
    if (CheckListBox1->Items()->Count() > 0) SpeedButton7->SetEnabled(true);
}

void TForm1::LeaveImportMode() {
    // 1. The strip shrinks back from the next tick; the tick then puts the
    //    result list in place of the browser.
    ImportMode = false;
    StripState = Strip::Shrinking;
    // 2.
    Panel33->Hide();
    ComboBox1->Hide();
    Panel3->Show();
    // 3.
    Edit1->SetEnabled(true);
    Edit2->SetEnabled(true);
    Button1->SetEnabled(true);
    // 4.
    SpeedButton11->Hide();
    for (TControl* c : std::initializer_list<TControl*>{SpeedButton1, SpeedButton3, SpeedButton4, SpeedButton5, Edit3,
                                                        Button2, Panel4, Panel2})
        c->Show();
    // 5.
    ListBox2->SetMultiSelect(true);
    SelectOnlyGroup(CurrentGroup);
    // 6. The target group, alone.
    ShowSelectedGroups();
    // 7.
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
    // 1.
    SpeedButton6->SetEnabled(false);
    // 2. Its lines replace the main list's, unchecked.
    if (!FileListBox1->FileName().empty()) {
        LoadChosenFile();
        SetMarkedCount(0);
        SpeedButton7->SetEnabled(true);
    }
    // 3.
    ShowCounters();
}

void TForm1::SpeedButton11Click(TObject*) {
    int target = -1;
    for (int i = 0; i < ListBox2->Items()->Count() && target < 0; ++i)
        if (ListBox2->Selected(i)) target = i;
    // With no group selected nothing is imported, and nothing says it was:
    // the marks stay for a group to be chosen.
    if (target < 0) return;
    // 1.
    Panel33->SetFontColor(clRed);
    Panel33->SetCaption("Importuj!");
    // 2.
    ListBox1->Clear();
    // 3. The group's lines as they stand, then the checked ones in the main
    //    list's order.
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
    // 4.
    CheckListBox1->Items()->SetAllChecked(false);
    SetMarkedCount(0);
    // 5.
    ShowCounters();
    // 6.
    SpeedButton6->SetEnabled(false);
    SpeedButton7->SetEnabled(true);
    // 7.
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
    // 1.
    FileListBox1->SetDrive(DriveComboBox1->Drive());
    DirectoryListBox1->SetDrive(DriveComboBox1->Drive());
    // 2.
    FileListBox1->SetDirectory(DirectoryListBox1->Directory());
    // 3. The drive remembers the directory now shown.
    const int i = CurrentDriveEntry();
    if (i >= 0 && i < ListBox4->Items()->Count()) ListBox4->Items()->Put(i, platform::GetCurrentDir());
}

void TForm1::DriveComboBox1Change(TObject*) {
    const AnsiString drive = DriveComboBox1->Drive();
    // 1.
    const int i = CurrentDriveEntry();
    try {
        // 2.
        FileListBox1->SetDrive(drive);
        // 3. A drive not shown yet has no directory to go back to.
        if (i >= 0 && i < ListBox4->Items()->Count()) platform::SetCurrentDir((*ListBox4->Items())[i]);
        // 4.
        DirectoryListBox1->SetDrive(drive);
        // 5.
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
