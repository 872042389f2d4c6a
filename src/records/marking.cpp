// Checking lines of the main list, checking and unchecking all, deleting the
// checked lines; the confirm panel after a group's last line is deleted.
#include "app/form1.h"

#include <set>

void TForm1::ApplyMarkButtonRule() {
    const int lines = CheckListBox1->Items()->Count();
    SpeedButton4->SetEnabled(MarkedCount > 0);
    SpeedButton6->SetEnabled(MarkedCount > 0);
    SpeedButton7->SetEnabled(MarkedCount == 0 || MarkedCount < lines);
}

void TForm1::ReloadCurrentGroup() {
    LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
    SetMarkedCount(0);
    ApplyMarkButtonRule();
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
}

int TForm1::CountCheckedLines() const {
    const TStrings* lines = CheckListBox1->Items();
    int n = 0;
    for (int i = 0; i < lines->Count(); ++i)
        if (lines->Checked(i)) ++n;
    return n;
}

// Both the check of a box and a click on a line run this.
void TForm1::CheckListBox1ClickCheck(TObject*) {
    // Nothing counted yet; the panel's first line is not reset.
    SetMarkedCount(0);
    ResetConfirmText = false;
    // The last selected group becomes current (unchanged if none is).
    const std::vector<int> selected = SelectedGroups();
    SetCurrentGroup(selected.empty() ? CurrentGroup : selected.back());
    // A merged view (or an empty one) gives way to the current group alone.
    if (selected.size() != 1 && !ImportMode) ReturnToCurrentGroupAlone();
    // The selected-group count shown.
    Panel19->SetCaption(platform::IntToStr(SelectedGroupCount()));
    // The marks counted; the buttons and the panel follow them.
    SetMarkedCount(CountCheckedLines());
    ApplyMarkButtonRule();
    // Import mode: the marks are what the import takes.
    if (ImportMode) {
        if (MarkedCount == 0) {
            SpeedButton11->SetEnabled(false);
            Panel33->Hide();
        } else {
            Panel33->Show();
            Panel33->SetFontColor(clYellow);
            Panel33->SetCaption("Importuj");
            SpeedButton11->SetEnabled(true);
        }
    }
    // Enter adds no record until typing makes "Pridaj" the default again.
    Button1->SetDefault(false);
}

void TForm1::SpeedButton7Click(TObject*) {
    if (ImportMode) {
        // The file's lines stay as they are; all of them are to be imported.
        Panel33->SetFontColor(clYellow);
        Panel33->SetCaption("Importuj");
        SpeedButton11->SetEnabled(true);
        Panel33->Show();
    } else {
        // The edit line's line number would no longer be the line it edits.
        EndRecordEdit();
        // The last selected group alone, reloaded every time.
        ResetConfirmText = false;
        if (const int last = LastSelectedGroup(); last >= 0) SetCurrentGroup(last);
        ReturnToCurrentGroupAlone(); // reloaded every time, also with one group selected
    }
    // Every line checked.
    TStrings* lines = CheckListBox1->Items();
    lines->SetAllChecked(true);
    // "Vymaž označené" can delete them; the focus back to the key field.
    SpeedButton4->SetEnabled(true);
    if (!ImportMode) {
        Button1->SetDefault(false);
        Edit1->SetFocus();
    }
    // "Ozač všetky" has nothing left to do, "Odznač všetky" has.
    SpeedButton7->SetEnabled(false);
    SpeedButton6->SetEnabled(true);
    // The counts shown.
    SetMarkedCount(lines->Count());
    Panel5->SetCaption(platform::IntToStr(lines->Count()));
}

void TForm1::SpeedButton6Click(TObject*) {
    // Every line unchecked, with no reload.
    CheckListBox1->Items()->SetAllChecked(false);
    // Nothing to delete; Enter adds again.
    SpeedButton4->SetEnabled(false);
    if (ImportMode) {
        SpeedButton11->SetEnabled(false);
        Panel33->Hide();
    } else {
        Button1->SetDefault(true);
        Edit1->SetFocus();
    }
    // The count and the buttons follow.
    SetMarkedCount(0);
    SpeedButton7->SetEnabled(true);
    SpeedButton6->SetEnabled(false);
}

void TForm1::SpeedButton4Click(TObject*) {
    EndRecordEdit();
    // Another computer's changes first; a group gone elsewhere loses nothing.
    if (!FollowOtherComputers()) return;
    // The search text goes (an empty search finds nothing).
    Edit3->SetText("");
    // The selected group (the last one) is the current group.
    SpeedButton7->SetEnabled(false);
    const int last = LastSelectedGroup();
    SetCurrentGroup(last >= 0 ? last : CurrentGroup);
    // The unchecked lines, in list order.
    TStrings* lines = CheckListBox1->Items();
    platform::SharedLines kept = lines->Unchecked();
    if (ChangedElsewhere(CurrentGroupFile)) {
        // Changed by another program since it was read: the checked lines
        // that are still in the file go, and whatever else it holds stays.
        const std::vector<AnsiString> marked = lines->CheckedLines();
        std::multiset<AnsiString, std::less<>> checked(marked.begin(), marked.end());
        LoadLinesIfPresent(ListBox1->Items(), CurrentGroupFile);
        platform::SharedLines now = ListBox1->Items()->TakeShared();
        kept = {};
        kept.owners = std::move(now.owners);
        for (const std::string_view l : now.lines) {
            if (const auto it = checked.find(l); it != checked.end())
                checked.erase(it);
            else
                kept.lines.push_back(l);
        }
        // Those it no longer holds stay deleted, should another computer's
        // version bring them back.
        Data.NoteDeleted(CurrentGroupFile, std::vector<AnsiString>(checked.begin(), checked.end()));
    }
    // "Ozač všetky" back.
    SpeedButton7->SetEnabled(true);
    // Back in the sorted list at once; in order already, they stay so.
    lines->Clear();
    lines->AddShared(std::move(kept));
    ListBox1->Clear();
    // The count shown, the group file rewritten.
    Panel5->SetCaption(platform::IntToStr(lines->Count()));
    SaveLines(lines, CurrentGroupFile);
    // Nothing checked now; Enter adds again.
    SpeedButton4->SetEnabled(false);
    Button1->SetDefault(true);
    Edit1->SetFocus();
    SetMarkedCount(0);
    SpeedButton6->SetEnabled(false);
    // The group is empty: ask whether to delete it too.
    if (lines->Count() > 0) return;
    OpenConfirmPanel(platform::Cp1250("V zozname sa už nenachádzajú žiadne záznamy."));
    // The focus is not given to the panel's buttons; with the fields
    // disabled it rests on the form, where Enter and Escape reach the
    // panel's default and cancel buttons (not whatever control Qt would
    // pass the focus on to, "&Koniec" among them).
    FocusForm();
}

// While the confirm panel asks, the entry fields, both lists and "Vytvor
// novú skupinu" rest: a group made meanwhile would be the one "Án&o " deletes.
void TForm1::SetConfirmState(bool asking) {
    for (TControl* c : std::initializer_list<TControl*>{Edit1, Edit2, Button1, CheckListBox1, ListBox2, SpeedButton2})
        c->SetEnabled(!asking);
}

void TForm1::CheckListBox1KeyUp(TObject*, WORD&, TShiftState Shift) {
    if (Shift.Contains(ssShift) || ImportMode) return;
    Edit1->SetFocus();
    Edit1->SelectAll();
}
