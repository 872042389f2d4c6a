// The edit line (Edit3, "&O.K.", "Hľadaj" / "Edituj"): searching, editing a
// record line, renaming a group.
#include "app/form1.h"

namespace {
constexpr int RecordLineLimit = 73; // the longest record line
constexpr int GroupNameLimit = 14;  // the longest group name that can be typed
} // namespace

void TForm1::BindEdit3ToSearch() {
    Edit3->OnChange = [this](TObject* s) { Button2Click(s); };
}

void TForm1::BindEdit3ToEdit() {
    Edit3->OnChange = [this](TObject* s) { Edit3Change(s); };
}

void TForm1::CheckListBox1DblClick(TObject*) {
    // Not in import mode.
    if (ImportMode) return;
    // An edit needs a line to edit.
    const int line = CheckListBox1->ItemIndex();
    if (line < 0 || line >= CheckListBox1->Items()->Count()) return;
    // A line far longer than a record (written by another program) is shown
    // cut and cannot be edited here: the edit line would show it cut too, and
    // a commit would write the cut text over it.
    if (const size_t length = CheckListBox1->Items()->View(line).size(); length > platform::ShownLineLimit) {
        Application->ShowMessage(platform::Cp1250("Tento riadok má ") +
                                 platform::IntToStr(static_cast<long long>(length)) +
                                 platform::Cp1250(" znakov, priveľa na úpravu v programe. V súbore zostáva, ako je."));
        return;
    }
    // The edit line edits: its changes run Edit3Change, not the search.
    Button2->SetEnabled(true);
    BindEdit3ToEdit();
    Button1->SetDefault(false);
    GroupRenameActive = false;
    // The focus in the edit line; "Edituj" in place of "Hľadaj".
    Edit3->SetFocus();
    SearchMode = false;
    Panel2->Hide();
    Panel4->Show();
    // The whole line, selected.
    Edit3->SetText(CheckListBox1->Items()->Strings(line));
    Edit3->SelectAll();
    EditIndex = line;
    EditedLine = CheckListBox1->Items()->Strings(line);
}

void TForm1::BeginGroupRename() {
    // A rename needs a group to rename.
    const int group = LastSelectedGroup();
    if (group < 0) return;
    // The renamed group is the one shown, alone: a merged view would
    // otherwise stay up under a single current group, and the next record
    // saved would write every group's lines into its file.
    if (SelectedGroupCount() != 1) {
        SetCurrentGroup(group);
        ReturnToCurrentGroupAlone();
    }
    // "Edituj" in place of "Hľadaj".
    SearchMode = false;
    Panel2->Hide();
    Panel4->Show();
    // The count follows the marks the list still shows (a reloaded
    // view has none).
    SetMarkedCount(CountCheckedLines());
    ApplyMarkButtonRule();
    GroupRenameActive = true;
    ResetConfirmText = true;
    // Enter commits; a group name takes at most 14 characters.
    Button1->SetDefault(false);
    Edit3->SetMaxLength(GroupNameLimit);
    Edit3->SetFocus();
    BindEdit3ToEdit();
    Button2->SetEnabled(true);
    // The group's name, selected; the group is the current one.
    Edit3->SetText(ListBox2->Items()->Strings(group));
    Edit3->SelectAll();
    EditIndex = group;
    SetCurrentGroup(group);
    EditedLine = ListBox2->Items()->Strings(group);
    // One group selected.
    Panel19->SetCaption(platform::IntToStr(SelectedGroupCount()));
}

void TForm1::Edit3Change(TObject*) {
    Button1->SetDefault(false);
    Button2->SetDefault(true);
}

void TForm1::Button2Click(TObject*) {
    // Both roles begin so.
    ListBox3->Clear();
    Panel3->SetCaption("0");
    SpeedButton8->SetEnabled(false);
    if (SearchMode)
        Search();
    else
        CommitEdit();
    UpdateTitle();
}

void TForm1::CommitEdit() {
    TStrings* target = GroupRenameActive ? ListBox2->Items() : CheckListBox1->Items();
    // The line must still be the one the edit began with: a list changed in
    // the meantime (by a command that does not take the focus) would have
    // another record there. Such an edit ends unwritten.
    if (EditIndex < 0 || EditIndex >= target->Count() || target->View(EditIndex) != EditedLine) {
        ReturnToSearch();
        Edit1->SetFocus();
        return;
    }
    const AnsiString text = Edit3->Text();
    // Another computer's changes first. A record's group gone elsewhere
    // gets nothing; a renamed group is checked below.
    if (GroupRenameActive) {
        MergeSynced();
    } else if (!FollowOtherComputers()) {
        ReturnToSearch();
        Edit1->SetFocus();
        return;
    }
    // Changed by another program since it was read: the edit applies to the
    // file as it is now if its line is still there, else nothing is written.
    if (!ApplyToCurrentFile(target)) return;
    // A save that fails leaves the list with the new text and the edit
    // open: Enter again tries the same save once more.
    const auto save = [&](const AnsiString& file) {
        target->Put(EditIndex, text);
        EditedLine = text;
        SaveLines(target, file);
    };
    if (GroupRenameActive) {
        // A group name: the group list into ALIAS.
        save(AliasFile);
    } else {
        // In the old line's place, unchecked; the next load sorts it.
        save(CurrentGroupFile);
    }
    // The edit line searches again (a rename's length back to
    // a record line's).
    ReturnToSearch();
    // The marks counted again; the buttons follow them.
    SetMarkedCount(CountCheckedLines());
    ApplyMarkButtonRule();
    // Back to the key field.
    Edit1->SetFocus();
    // The current group selected again; the title follows.
    if (CurrentGroup >= 0 && CurrentGroup < ListBox2->Items()->Count()) ListBox2->SetSelected(CurrentGroup, true);
}

void TForm1::ReturnToSearch() {
    // Emptied while still bound to the edit: no search runs.
    Edit3->SetText("");
    // Its changes search again.
    BindEdit3ToSearch();
    // Enter adds again; "&O.K." rests.
    Button2->SetEnabled(false);
    Button1->SetDefault(true);
    // "Hľadaj" in place of "Edituj".
    Panel4->Hide();
    Panel2->Show();
    SearchMode = true;
    // A group name's length back to a record line's.
    if (GroupRenameActive) {
        Edit3->SetMaxLength(RecordLineLimit);
        GroupRenameActive = false;
    }
}

void TForm1::EndRecordEdit() {
    if (!SearchMode && !GroupRenameActive) ReturnToSearch();
}

void TForm1::ListBox2DblClick(TObject*) {
    if (!ImportMode) BeginGroupRename();
}

bool TForm1::ApplyToCurrentFile(TStrings* target) {
    const bool rename = GroupRenameActive;
    const AnsiString file = rename ? AliasFile : CurrentGroupFile;
    if (!ChangedElsewhere(file)) return true;
    int found = -1;
    if (rename) {
        LoadLinesIfPresent(target, file);
        // A group is its place in the list: only the same place is renamed.
        if (EditIndex < target->Count() && target->Strings(EditIndex) == EditedLine) found = EditIndex;
        if (CurrentGroup >= 0 && CurrentGroup < target->Count()) ListBox2->SetSelected(CurrentGroup, true);
    } else {
        ReloadCurrentGroup();
        for (int i = 0; i < target->Count() && found < 0; ++i)
            if (target->View(i) == EditedLine) found = i;
    }
    if (found >= 0) {
        EditIndex = found;
        return true;
    }
    ReturnToSearch();
    Edit1->SetFocus();
    Application->ShowMessage(platform::Cp1250(
        rename ? "Zoznam skupín medzitým zmenil iný program a táto skupina v ňom už nie je na svojom mieste. "
                 "Premenovanie sa neuložilo."
               : "Záznam, ktorý si upravoval, medzitým zmenil alebo zmazal iný program. Úprava sa neuložila; "
                 "zoznam ukazuje súbor, ako je teraz."));
    return false;
}
