// The group list: its selection decides what the main list shows.
#include "app/form1.h"

void TForm1::ShowSelectedGroups() {
    MarkedCount = 0;
    ResetConfirmText = 1;
    SpeedButton7->SetEnabled(true);
    SpeedButton5->SetEnabled(true);
    SpeedButton1->SetEnabled(true);
    SpeedButton4->SetEnabled(false);
    SpeedButton6->SetEnabled(false);
    CheckListBox1->Clear();
    SelectedGroupCount = 0;

    // The selected groups' lines, gathered in group order and file order and
    // added to the sorted main list at once (the same order as adding them
    // one by one). A group that cannot be read stops the switch with the
    // lines gathered so far in the list.
    std::vector<AnsiString> lines;
    TStrings* scratch = ListBox1->Items();
    try {
        for (int i = 0; i < ListBox2->Items()->Count(); ++i) {
            if (!ListBox2->Selected(i)) continue;
            ++SelectedGroupCount;
            CurrentGroup = i;
            CurrentGroupFile = GroupFileName(i);
            LoadLinesIfPresent(scratch, CurrentGroupFile);
            std::vector<AnsiString> group = scratch->TakeLines();
            if (lines.empty())
                lines = std::move(group);
            else
                lines.insert(lines.end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
        }
    } catch (...) {
        scratch->Clear();
        CheckListBox1->Items()->AddStrings(std::move(lines));
        // What the list holds now is no group's whole content: the record
        // commands reload the current group before they save anything.
        SelectedGroupCount = 0;
        throw;
    }
    scratch->Clear();
    CheckListBox1->Items()->AddStrings(std::move(lines));

    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
    Panel6->SetCaption(platform::IntToStr(MarkedCount));
    Panel19->SetCaption(platform::IntToStr(SelectedGroupCount));
    Panel11->SetCaption(platform::IntToStr(ListBox2->Items()->Count()));

    TStrings* number = ListBox6->Items();
    number->Clear();
    number->Add(platform::IntToStr(CurrentGroup + 1));
    number->SaveToFile(GroupIndexFile);

    UpdateTitle();
}

void TForm1::ReturnToCurrentGroupAlone() {
    ListBox2->ClearSelection();
    ListBox2->SetSelected(CurrentGroup, true);
    CheckListBox1->Clear();
    CurrentGroupFile = GroupFileName(CurrentGroup);
    LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
    SelectedGroupCount = 1;
    Panel19->SetCaption("1");
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
}

void TForm1::ListBox2Click(TObject*) { ShowSelectedGroups(); }

void TForm1::ListBox2KeyUp(TObject*, WORD&, TShiftState Shift) {
    if (Shift.Contains(ssCtrl) || ImportMode == 1) return;
    Edit1->SetFocus();
    Edit1->SelectAll();
}
