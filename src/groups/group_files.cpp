// Creating groups ("Vytvor novú skupinu") and deleting them ("Vymaž skupinu"
// and the confirm panel's "Án&o " / "&Nie"), with the group files kept
// numbered densely.
#include "app/form1.h"
#include "groups/renumber.h"
#include "storage/data_files.h"

void TForm1::SpeedButton2Click(TObject*) {
    // In import mode the new group is the import target; the main list
    // keeps the file being imported with its marks.
    const bool importing = ImportMode;
    MergeSynced();
    // First the name: a name that cannot be stored is taken back out of the list,
    // and the marks, the counters and the buttons stay as they were.
    // Group names changed by another program are taken as they are now.
    TStrings* groups = ListBox2->Items();
    if (ChangedElsewhere(AliasFile)) LoadLinesIfPresent(groups, AliasFile);
    const int n = groups->Count() + 1;
    const bool namesUnsaved = UnsavedGroupNames;
    groups->Add(storage::DefaultGroupNames(n).back());
    try {
        SaveLines(groups, AliasFile);
    } catch (...) {
        groups->Delete(n - 1);
        UnsavedGroupNames = namesUnsaved;
        throw;
    }
    // No marks in the new group's view; nothing to print in it yet.
    SpeedButton5->SetEnabled(false);
    if (!importing) {
        SetMarkedCount(0);
        SpeedButton6->SetEnabled(false);
        SpeedButton7->SetEnabled(true);
    }
    // The new group alone is selected from here on. A file of that name
    // left from before keeps its lines.
    SetCurrentGroup(n - 1);
    SelectOnlyGroup(CurrentGroup);
    Data.CreateEmpty(CurrentGroupFile);
    // The new (empty) group shown; the record fields emptied.
    if (!importing) {
        LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
        Edit1->SetText("");
        Edit2->SetText("");
        Edit1->SetFocus();
    }
    // The group list again from ALIAS (every selection dropped).
    LoadLinesIfPresent(groups, AliasFile);
    // The counters.
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
    Panel11->SetCaption(platform::IntToStr(groups->Count()));
    // The new group selected alone.
    SelectOnlyGroup(CurrentGroup);
    // Its name offered for renaming.
    if (!importing) BeginGroupRename();
}

void TForm1::SpeedButton1Click(TObject*) {
    // The search text goes.
    Edit3->SetText("");
    // Nothing selected, nothing to ask: every button stays as it was.
    if (SelectedGroupCount() == 0) return;
    // The speed buttons and the result list rest while the panel asks.
    for (TControl* c :
         std::initializer_list<TControl*>{SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5,
                                          SpeedButton6, SpeedButton7, SpeedButton8, ListBox3})
        c->SetEnabled(false);
    // With records left, the panel says so above the question.
    OpenConfirmPanel(CheckListBox1->Items()->Count() == 0 ? AnsiString()
                                                          : platform::Cp1250("V zozname sa ešte nachádzajú záznamy."));
    // "Án&o " has the focus.
    Button6->SetFocus();
}

void TForm1::OpenConfirmPanel(const AnsiString& text) {
    Panel12->Show();
    if (text.empty()) {
        Panel13->Hide();
    } else {
        Panel13->Show();
        Panel13->SetCaption(text);
    }
    // Enter answers yes, Escape no.
    Button1->SetDefault(false);
    Button6->SetDefault(true);
    Button4->SetCancel(false);
    Button7->SetCancel(true);
    SetConfirmState(true);
}

void TForm1::CloseConfirmPanel() {
    Panel13->Show();
    if (ResetConfirmText) {
        Panel13->SetCaption(platform::Cp1250("V zozname sa už nenachádzajú žiadne záznamy."));
        ResetConfirmText = false;
    }
    SetConfirmState(false);
    for (TControl* c : std::initializer_list<TControl*>{SpeedButton1, SpeedButton3, SpeedButton5, SpeedButton8,
                                                        ListBox3, SpeedButton2})
        c->SetEnabled(true);
    Button6->SetDefault(false);
    Button1->SetDefault(true);
    Button7->SetCancel(false);
    Button4->SetCancel(true);
}

void TForm1::Button6Click(TObject*) {
    MergeSynced();
    // Group names changed by another program since they were read: which
    // groups were meant is no longer sure, so none is deleted.
    if (ChangedElsewhere(AliasFile)) {
        Button7Click(nullptr);
        LoadLinesIfPresent(ListBox2->Items(), AliasFile);
        // The current group, selected and shown as the names are now.
        SetCurrentGroup(std::max(0, std::min(CurrentGroup, ListBox2->Items()->Count() - 1)));
        if (CurrentGroup < ListBox2->Items()->Count()) ListBox2->SetSelected(CurrentGroup, true);
        ListBox2Click(nullptr);
        Application->ShowMessage(platform::Cp1250(
            "Zoznam skupín medzitým zmenil iný program. Skupiny sa nezmazali; zoznam ukazuje skupiny, ako sú teraz."));
        return;
    }
    // First the files: a deletion that cannot be completed changes
    // nothing, and the panel still asks.
    std::vector<int> positions;
    for (int i = 0; i < ListBox2->Items()->Count(); ++i)
        if (ListBox2->Selected(i)) positions.push_back(i);
    const int groupCount = ListBox2->Items()->Count();
    // While another computer's renumbering is still arriving, a number may
    // hold another group's lines: deleting or moving it would take them.
    for (int g = positions.empty() ? groupCount : positions.front(); g < groupCount; ++g) {
        if (Data.HoldsItsGroup(GroupFileName(g))) continue;
        Button7Click(nullptr);
        Application->ShowMessage(platform::Cp1250("Skupiny práve presúva iný počítač a ich súbory ešte neprišli celé. "
                                                  "Skupiny sa nezmazali; zopakuj to o chvíľu."));
        return;
    }
    // Records a failed save left unwritten are written before the files are
    // renumbered under them, unless their group is one of those deleted.
    for (const int p : positions)
        if (UnsavedRecordsFile == GroupFileName(p)) UnsavedRecordsFile.clear();
    KeepUnsavedRecords();
    DeleteGroupFiles(positions);
    const int shown = groups::GroupShownAfter(groupCount, positions);
    SetCurrentGroup(shown < 0 ? 0 : shown);
    if (shown < 0) FirstRunRename = true;
    // The panel closes: fields, lists and buttons back.
    SpeedButton7->SetEnabled(false);
    CloseConfirmPanel();
    // The group shown next, loaded, unmarked.
    CheckListBox1->Clear();
    LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
    if (CheckListBox1->Items()->Count() > 0) SpeedButton7->SetEnabled(true);
    SetMarkedCount(0);
    // The group count; the panel hidden.
    Panel11->SetCaption(platform::IntToStr(ListBox2->Items()->Count()));
    Panel12->Hide();
    Edit1->SetFocus();
    // The group shown next selected alone; the title follows.
    SelectOnlyGroup(CurrentGroup);
    UpdateTitle();
    // An edit in progress ends.
    if (!SearchMode) ReturnToSearch();
}

void TForm1::Button7Click(TObject*) {
    // The panel closes: fields, lists and buttons back.
    SpeedButton7->SetEnabled(true);
    CloseConfirmPanel();
    // The panel hidden; the focus back to the key field.
    Panel12->Hide();
    Edit1->SetFocus();
    // An edit in progress ends.
    if (!SearchMode) ReturnToSearch();
}

void TForm1::DeleteGroupFiles(const std::vector<int>& positions) {
    TStrings* groups = ListBox2->Items();
    std::vector<AnsiString> names;
    for (int i = 0, p = 0; i < groups->Count(); ++i) {
        if (p < static_cast<int>(positions.size()) && positions[static_cast<size_t>(p)] == i) {
            ++p;
            continue;
        }
        names.push_back(groups->Strings(i));
    }
    // No group left: an empty "Velpar1" takes their place.
    const bool createFirst = names.empty();
    if (createFirst) names = storage::DefaultGroupNames(1);
    Data.DeleteGroups(groups->Count(), positions, names, createFirst);
    groups->Assign(std::move(names));
    // The names as ALIAS now holds them, a rename that failed before among them.
    UnsavedGroupNames = false;
}
