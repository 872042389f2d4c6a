// Several computers on one DATA through a file-sync engine: what the other
// computers changed is merged in before every save and now and then while
// the program waits, and a save follows its group where another computer
// renumbered the groups.
#include "app/form1.h"
#include "storage/line_merge.h"

bool TForm1::FollowOtherComputers() {
    const AnsiString was = CurrentGroupFile;
    const storage::DataFolder::Seen seen = Data.SeenOf(was);
    const storage::DataFolder::SyncChanges changes = Data.MergeSyncedCopies();
    if (!changes.groupNames && !ChangedElsewhere(AliasFile)) {
        ShowSyncedChanges(changes, seen);
        return GroupFileArrived();
    }
    // What the list holds stays the base of the save into the file the
    // group has now.
    Data.RestoreSeen(was, seen);
    // The names changed under this machine: a deletion elsewhere renumbers
    // the files, so the current group is found again by its name (and its
    // neighbours where names repeat).
    const std::vector<AnsiString> before = ListBox2->Items()->Lines();
    const AnsiString name = CurrentGroup >= 0 && CurrentGroup < static_cast<int>(before.size())
                                ? before[static_cast<size_t>(CurrentGroup)]
                                : "";
    LoadLinesIfPresent(ListBox2->Items(), AliasFile);
    const int now = storage::FindGroupAgain(before, CurrentGroup, ListBox2->Items()->Lines());
    Panel11->SetCaption(platform::IntToStr(ListBox2->Items()->Count()));
    if (now < 0) {
        const int shown = std::max(0, std::min(CurrentGroup, ListBox2->Items()->Count() - 1));
        SetCurrentGroup(shown);
        SelectOnlyGroup(shown);
        if (!ImportMode) ReturnToCurrentGroupAlone();
        UpdateTitle();
        Application->ShowMessage(platform::Cp1250("Skupinu „") + name +
                                 platform::Cp1250("“ medzitým zmazal alebo premenoval iný počítač. Zmena sa neuložila; "
                                                  "zoznam skupín ukazuje skupiny, ako sú teraz."));
        return false;
    }
    SetCurrentGroup(now);
    SelectOnlyGroup(now);
    // The group's lines as this machine last read them are the base of the
    // save into the file the group has now, which is then taken as changed.
    Data.Moved(was, CurrentGroupFile);
    UpdateTitle();
    ShowSyncedChanges(changes, Data.SeenOf(CurrentGroupFile));
    return GroupFileArrived();
}

void TForm1::MergeSynced() {
    const storage::DataFolder::Seen seen = Data.SeenOf(CurrentGroupFile);
    ShowSyncedChanges(Data.MergeSyncedCopies(), seen);
}

bool TForm1::GroupFileArrived() {
    // While another computer renumbers the groups, the engine brings the
    // files and ALIAS one by one: for a moment the current group's number
    // can hold another group's lines. A save then would file the change
    // with them.
    if (SelectedGroupCount() != 1 || Data.HoldsItsGroup(CurrentGroupFile)) return true;
    TStrings* groups = ListBox2->Items();
    const AnsiString name =
        CurrentGroup >= 0 && CurrentGroup < groups->Count() ? groups->Strings(CurrentGroup) : AnsiString();
    Application->ShowMessage(platform::Cp1250("Skupinu „") + name +
                             platform::Cp1250("“ práve presúva iný počítač a jej súbor ešte neprišiel celý. "
                                              "Zmena sa neuložila; zopakuj ju o chvíľu."));
    return false;
}

void TForm1::ShowSyncedChanges(const storage::DataFolder::SyncChanges& changes, const storage::DataFolder::Seen& seen) {
    // Whatever a merge took for read of the current group's file (also a
    // merge that found it holding the same lines already), the list still
    // holds what it was read from: that stays the base of its next save,
    // which merges the two, unless it is shown again below.
    Data.RestoreSeen(CurrentGroupFile, seen);
    if (!changes.Any() || ImportMode) return;
    const bool merged = changes.groupFiles.count(CurrentGroupFile) > 0;
    if (changes.groupNames && SearchMode && !Panel12->Visible()) {
        const int current = CurrentGroup;
        LoadLinesIfPresent(ListBox2->Items(), AliasFile);
        SelectOnlyGroup(std::min(current, ListBox2->Items()->Count() - 1));
        Panel11->SetCaption(platform::IntToStr(ListBox2->Items()->Count()));
    }
    // The current group's file merged: shown again, unless marks or an edit
    // would be lost by it (the next save merges then).
    if (merged && SearchMode && MarkedCount == 0 && SelectedGroupCount() == 1 && UnsavedRecordsFile.empty() &&
        !Panel12->Visible())
        ReloadCurrentGroup();
}
