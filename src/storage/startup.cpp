// The start-up sequence: run once by the form's constructor, before the
// window is first shown. It prepares the data directory, loads the group list
// and the current group, and applies the window options.
#include "app/form1.h"
#include "search/snapshots.h"
#include "storage/data_files.h"
#include "storage/read_ahead.h"

#include <algorithm>
#include <utility>

void TForm1::LoadLinesIfPresent(TStrings* list, const AnsiString& path, bool remember) {
    // Lines the list shows that a failed save left out of their file are
    // not dropped unsaid.
    if (list == CheckListBox1->Items()) KeepUnsavedRecords();
    if (list == ListBox2->Items()) KeepUnsavedGroupNames();
    if (platform::FileSize(path) <= LargeGroupFile) {
        list->AssignShared(Data.LoadShared(path, remember));
        return;
    }
    platform::SharedLines lines;
    const bool sorted = list->Sorted();
    // The main list's count says that its lines are on the way.
    const bool records = list == CheckListBox1->Items();
    if (records) Panel5->SetCaption(platform::Cp1250("…"));
    try {
        RunAsideWithData([&] {
            lines = Data.LoadShared(path, remember);
            if (sorted) platform::SortLines(lines.lines);
        });
    } catch (...) {
        if (records) Panel5->SetCaption(platform::IntToStr(list->Count()));
        throw;
    }
    list->AssignInOrder(std::move(lines));
    if (records) Panel5->SetCaption(platform::IntToStr(list->Count()));
}

void TForm1::RunAsideWithData(const std::function<void()>& work) {
    // A message is a window: held, and shown on this thread afterwards.
    std::vector<AnsiString> told;
    auto notify = std::exchange(Data.Notify, [&told](const AnsiString& m) { told.push_back(m); });
    WorkingAside = true;
    try {
        platform::RunAside(work);
    } catch (...) {
        WorkingAside = false;
        Data.Notify = std::move(notify);
        for (const AnsiString& m : told) Data.Notify(m);
        throw;
    }
    WorkingAside = false;
    Data.Notify = std::move(notify);
    for (const AnsiString& m : told) Data.Notify(m);
}

void TForm1::SaveLines(TStrings* list, const AnsiString& path) {
    const bool records = list == CheckListBox1->Items();
    const bool names = list == ListBox2->Items();
    try {
        std::optional<std::vector<AnsiString>> merged;
        const auto save = [&] { merged = Data.SaveLineViews(path, list->Views()); };
        if (list->Count() > LargeGroupLines)
            RunAsideWithData(save);
        else
            save();
        SearchFiles->Forget(path);
        if (merged)
            list->Assign(std::move(*merged));
        else
            // The list holds the bytes just written, shared with what is
            // known of the file, instead of the ones read before.
            list->Rebase(Data.Held(path));
    } catch (...) {
        if (records) UnsavedRecordsFile = path;
        if (names) UnsavedGroupNames = true;
        throw;
    }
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

void TForm1::RememberDriveDirectories() {
    // One remembered directory per drive; the current drive's is the
    // working directory.
    TStrings* dirs = ListBox4->Items();
    dirs->Clear();
    for (int i = 0; i < DriveComboBox1->ItemCount(); ++i) dirs->Add(DriveComboBox1->Item(i));
    if (const int i = CurrentDriveEntry(); i >= 0) dirs->Put(i, platform::GetCurrentDir());
}

void TForm1::StartUp() {
    TStrings* groups = ListBox2->Items();

    // No results yet.
    Panel3->SetCaption("0");

    RememberDriveDirectories();
    const AnsiString workingDir = platform::GetCurrentDir();

    // The data folder and its files.
    DataDir = storage::DataDirOf(workingDir);
    Data.Open(DataDir);
    Data.Notify = [](const AnsiString& message) { Application->ShowMessage(message); };
    SettingsFile = Data.Settings();
    GroupIndexFile = Data.GroupIndex();
    AliasFile = Data.Alias();
    LegacyFile = Data.Legacy();
    FirstGroupFile = Data.FirstGroup();

    // The first group until NASTAV1.ANO says otherwise.
    SetCurrentGroup(0);

    // Whatever a save or a deletion cut short left behind is put right
    // before anything is read.
    Data.SetStateFolder(storage::DataFolder::StateFolderFor(DataDir));
    Data.RecoverInterruptedWork();
    // What a file-sync engine brought meanwhile from another computer.
    Data.MergeSyncedCopies();

    // The older single-file layout becomes group 1, unless group 1 is
    // already there (then velpar.txt stays and ALIAS is left alone, so
    // repeated starts do not grow it).
    if (Data.CanRead(LegacyFile) && !Data.Exists(FirstGroupFile)) {
        Data.Rename(LegacyFile, FirstGroupFile);
        if (!Data.CanRead(AliasFile)) Data.CreateEmpty(AliasFile);
        LoadLinesIfPresent(groups, AliasFile);
        groups->Add("Velpar1");
        SaveLines(groups, AliasFile);
    }

    // First run: no group 1 and no group names. A group list whose first
    // group's file is missing is not a first run: that group opens empty.
    LoadLinesIfPresent(groups, AliasFile);
    if (!Data.CanRead(FirstGroupFile) && groups->Count() == 0) {
        Data.CreateFolder();
        Data.CreateEmpty(FirstGroupFile);
        groups->Add("Velpar1");
        SaveLines(groups, AliasFile);
        FirstRunRename = true;
    } else if (groups->Count() == 0) {
        // Group files without names (ALIAS lost or emptied): every file from
        // velpar1.txt on, as far as they follow one another, gets its default
        // name back, so no group is hidden and none is later written over.
        int files = 0;
        while (Data.Exists(GroupFileName(files))) ++files;
        groups->Assign(storage::DefaultGroupNames(std::max(files, 1)));
        try {
            SaveLines(groups, AliasFile);
        } catch (const platform::EFileChanged&) {
            // ALIAS came meanwhile: a file-sync engine puts a version that
            // won a conflict in place in two steps. Its names hold.
            LoadLinesIfPresent(groups, AliasFile);
            if (groups->Count() > 0)
                UnsavedGroupNames = false;
            else
                groups->Assign(storage::DefaultGroupNames(std::max(files, 1)));
        }
    }

    // The current group: a number below 1 or without digits opens the
    // first group, one above the group count the last.
    if (!Data.CanRead(GroupIndexFile)) {
        Data.TryWriteText(GroupIndexFile, "1");
    } else {
        const long long number = storage::ParseGroupNumber(Data.FirstLine(GroupIndexFile));
        SetCurrentGroup(storage::CurrentGroupFor(number, groups->Count()));
    }

    // (CurrentGroupFile follows the current group.)

    // The group list and the current group's lines.
    // The names stay as read above: the current group was chosen by them,
    // and a file-sync engine may bring a shorter ALIAS at any moment.
    ListBox6->Clear();
    ListBox1->Clear();
    // Read ahead while the program started, where it is still this file as
    // it was then.
    std::optional<platform::SharedLines> lines;
    bool inOrder = false;
    if (std::optional<storage::DataFolder::Loaded> ahead = storage::ReadAhead::Take(CurrentGroupFile))
        lines = Data.LoadReadAhead(CurrentGroupFile, true, std::move(*ahead), inOrder);
    if (!lines)
        LoadLinesIfPresent(CheckListBox1->Items(), CurrentGroupFile);
    else if (inOrder)
        CheckListBox1->Items()->AssignInOrder(std::move(*lines));
    else
        CheckListBox1->Items()->AssignShared(std::move(*lines));

    // The counters.
    Panel5->SetCaption(platform::IntToStr(CheckListBox1->Items()->Count()));
    Panel6->SetCaption(platform::IntToStr(MarkedCount));
    Panel11->SetCaption(platform::IntToStr(groups->Count()));

    // Window options. A box set to a new state runs its click handler,
    // which applies the style and rewrites NASTAV.ANO.
    if (!Data.CanRead(SettingsFile)) {
        Data.TryWriteText(SettingsFile, "1 1");
        SetFormStyle(fsStayOnTop);
    } else {
        const storage::WindowOptions o = storage::ParseWindowOptions(Data.FirstLine(SettingsFile));
        SetFormStyle(o.stayOnTop ? fsStayOnTop : fsNormal);
        // Both boxes set first, their clicks saving nothing, then the file
        // written once, and only where it does not hold the options already.
        // Where NASTAV.ANO cannot be rewritten the options still apply and
        // start-up goes on.
        {
            struct Holding {
                bool& flag;
                explicit Holding(bool& f) : flag(f) { flag = true; }
                ~Holding() { flag = false; }
            } holding(SettingWindowOptions);
            CheckBox1->SetChecked(o.stayOnTop);
            CheckBox2->SetChecked(o.minimiseToTray);
        }
        try {
            SaveWindowOptions();
        } catch (const EFileError&) {
        }
    }

    // The current group selected alone.
    SelectOnlyGroup(CurrentGroup);

    // The title.
    UpdateTitle();
}
