// The group list: its selection decides what the main list shows.
#include "app/form1.h"

int TForm1::SelectedGroupCount() const { return ListBox2->SelCount(); }

std::vector<int> TForm1::SelectedGroups() const {
    std::vector<int> selected;
    for (int i = 0; i < ListBox2->Items()->Count(); ++i)
        if (ListBox2->Selected(i)) selected.push_back(i);
    return selected;
}

int TForm1::LastSelectedGroup() const {
    for (int i = ListBox2->Items()->Count() - 1; i >= 0; --i)
        if (ListBox2->Selected(i)) return i;
    return -1;
}

void TForm1::SetCurrentGroup(int group) {
    CurrentGroup = group;
    CurrentGroupFile = GroupFileName(group);
}

void TForm1::SelectOnlyGroup(int group) {
    ListBox2->ClearSelection();
    if (group >= 0 && group < ListBox2->Items()->Count()) ListBox2->SetSelected(group, true);
    Panel19->SetCaption(platform::IntToStr(SelectedGroupCount()));
}

void TForm1::SetMarkedCount(int marked) {
    MarkedCount = marked;
    Panel6->SetCaption(platform::IntToStr(marked));
}

void TForm1::ShowSelectedGroups() {
    const int lastRead = CurrentGroup;
    // In import mode the main list keeps the file being imported, with its
    // marks; the selection only chooses the target group.
    const bool showGroups = !ImportMode;
    ResetConfirmText = true;
    SpeedButton5->SetEnabled(true);
    SpeedButton1->SetEnabled(true);
    if (showGroups) {
        KeepUnsavedRecords();
        SetMarkedCount(0);
        SpeedButton7->SetEnabled(true);
        SpeedButton4->SetEnabled(false);
        SpeedButton6->SetEnabled(false);
        CheckListBox1->Clear();
    }

    // The selected groups' lines, gathered in group order and file order and
    // added to the sorted main list at once (the same order as adding them
    // one by one).
    platform::SharedLines lines;
    TStrings* scratch = ListBox1->Items();
    // One group alone goes straight into the sorted main list: a large one
    // is then put in order where it is read, aside.
    const bool alone = SelectedGroupCount() == 1;
    try {
        for (int i = 0; i < ListBox2->Items()->Count(); ++i) {
            if (!ListBox2->Selected(i)) continue;
            SetCurrentGroup(i);
            if (!showGroups) continue;
            if (alone) {
                LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
                continue;
            }
            LoadLinesIfPresent(scratch, CurrentGroupFile);
            lines.Append(scratch->TakeShared());
        }
    } catch (...) {
        // A group that cannot be read stops the switch: its error is shown
        // once, and the group shown before stays current, alone, so neither
        // the next keystroke nor a save touches the unreadable one.
        scratch->Clear();
        SetCurrentGroup(lastRead);
        try {
            ReturnToCurrentGroupAlone();
        } catch (...) {
            // That one cannot be read now either: nothing is shown and
            // nothing is selected, and the record commands reload it before
            // they save anything.
            ListBox2->ClearSelection();
            CheckListBox1->Clear();
            Panel5->SetCaption("0");
            Panel19->SetCaption("0");
        }
        throw;
    }
    scratch->Clear();
    if (showGroups && !alone) CheckListBox1->Items()->AddShared(std::move(lines));

    ShowCounters();

    SaveGroupNumber();

    UpdateTitle();
}

void TForm1::ShowCounters() {
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
    Panel6->SetCaption(platform::IntToStr(MarkedCount));
    Panel19->SetCaption(platform::IntToStr(SelectedGroupCount()));
    Panel11->SetCaption(platform::IntToStr(ListBox2->Items()->Count()));
}

void TForm1::ReturnToCurrentGroupAlone() {
    KeepUnsavedRecords();
    SelectOnlyGroup(CurrentGroup);
    CheckListBox1->Clear();
    SetCurrentGroup(CurrentGroup);
    LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
}

void TForm1::SaveGroupNumber() {
    // One line, as the hidden list ListBox6 writes it.
    Data.WriteText(GroupIndexFile, platform::IntToStr(CurrentGroup + 1) + "\r\n");
}

void TForm1::ListBox2Click(TObject*) { ShowSelectedGroups(); }

void TForm1::ListBox2KeyUp(TObject*, WORD&, TShiftState Shift) {
    if (Shift.Contains(ssCtrl) || ImportMode) return;
    Edit1->SetFocus();
    Edit1->SelectAll();
}
