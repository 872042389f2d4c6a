#pragma once
// The main window: every control of the form by its name, the state that the
// handlers share, and the handlers. The handlers are defined in the folder of
// the subsystem they belong to (records/, groups/, storage/, shell/).
#include "platform/application.h"
#include "platform/browse.h"
#include "platform/components.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/lists.h"
#include "platform/shell.h"
#include "storage/data_folder.h"

#include <map>
#include <memory>

namespace search {
class Snapshots;
}

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* Owner);
    ~TForm1() override;

    // ---- top row: record entry, maker's mark, options, help
    TEdit* Edit1;
    TEdit* Edit2;
    TPanel* Panel32;
    TButton* Button1;
    TPanel* Panel7;
    TPanel* Panel8;
    TPanel* Panel9;
    TCheckBox* CheckBox1;
    TCheckBox* CheckBox2;
    TSpeedButton* SpeedButton9;
    TPanel* Panel10;
    // ---- lists
    TCheckListBox* CheckListBox1;
    TSpeedButton* SpeedButton10;
    TListBox* ListBox2;
    // ---- bottom rows: counters, edit line, commands
    TPanel* Panel5;
    TPanel* Panel1;
    TPanel* Panel6;
    TPanel* Panel15;
    TPanel* Panel4;
    TPanel* Panel2;
    TEdit* Edit3;
    TButton* Button2;
    TSpeedButton* SpeedButton7;
    TSpeedButton* SpeedButton6;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton4;
    TSpeedButton* SpeedButton3;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton8;
    TPanel* Panel11;
    TPanel* Panel18;
    TPanel* Panel19;
    TListBox* ListBox3;
    TPanel* Panel3;
    TButton* Button4;
    // ---- confirm panel
    TPanel* Panel12;
    TPanel* Panel13;
    TPanel* Panel14;
    TButton* Button6;
    TButton* Button7;
    // ---- help and about panel
    TPanel* Panel20;
    TGroupBox* GroupBox1;
    TStaticText* StaticText1;
    TStaticText* StaticText3;
    TStaticText* StaticText2;
    TStaticText* StaticText4;
    TStaticText* StaticText5;
    TStaticText* StaticText6;
    TStaticText* StaticText7;
    TStaticText* StaticText8;
    TStaticText* StaticText9;
    TStaticText* StaticText10;
    TStaticText* StaticText11;
    TPanel* Panel28;
    TImage* Image3;
    TPanel* Panel29;
    TPanel* Panel30;
    TPanel* Panel31;
    TPanel* Panel23;
    TPanel* Panel26;
    TPanel* Panel25;
    TPanel* Panel21;
    TPanel* Panel22;
    TPanel* Panel27;
    // ---- print preview
    TRichEdit* RichEdit1;
    TPanel* Panel16;
    TPanel* Panel17;
    // ---- import browser
    TSpeedButton* SpeedButton11;
    TPanel* Panel33;
    TDriveComboBox* DriveComboBox1;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;
    TComboBox* ComboBox1;
    // ---- holder of the notification-area picture
    TImage* Image1;
    // ---- hidden working controls
    TListBox* ListBox1;
    TListBox* ListBox4;
    TListBox* ListBox6;
    TEdit* Edit4;
    // ---- components without a window
    TTimer* Timer1;
    TPrinterSetupDialog* PrinterSetupDialog1;
    TPrintDialog* PrintDialog1;
    TPopupMenu* PopupMenu2;
    TMenuItem* MenuItem1;
    TMenuItem* MenuItem2;

    // ---- form state shared by the handlers
    int CurrentGroup = 0;
    int MarkedCount = 0;
    int FoundCount = 0;
    // The bottom strip's height animation.
    enum class Strip { Idle, Growing, Shrinking, Grown };
    Strip StripState = Strip::Idle;
    bool SearchMode = true;
    bool GroupRenameActive = false; // while editing: a group name, not a record line
    int EditIndex = 0;
    bool ResetConfirmText = false; // the confirm panel's first line gets its default back
    bool ImportMode = false;
    bool FirstRunRename = false;
    int DedicationTicks = 0;
    bool HiddenToTray = false; // hidden, with the icon in the notification area
    // The line as it stood when its edit began: a commit writes only over
    // that line.
    AnsiString EditedLine;
    // The group files as the search last read them (search/snapshots.h).
    std::unique_ptr<search::Snapshots> SearchFiles;
    // Paths: the data directory and its files, in the file system's bytes.
    AnsiString DataDir;
    AnsiString SettingsFile;
    AnsiString GroupIndexFile;
    AnsiString AliasFile;
    AnsiString LegacyFile;
    AnsiString FirstGroupFile;
    AnsiString CurrentGroupFile;
    // Every file of DATA is opened, read, written, renamed and removed
    // through it.
    storage::DataFolder Data;

    // A file to import larger than this is read on a thread of its own.
    static constexpr long long LargeImportFile = 1 << 20; // bytes
    // A group file larger than this is read and put in order, and a list
    // of more lines written, on a thread of its own (RunAsideWithData): the
    // window goes on painting, the pointer shows that it is busy, and the
    // user's input, the record commands with it, waits until it is done.
    static constexpr long long LargeGroupFile = 8 << 20; // bytes
    static constexpr int LargeGroupLines = 150000;
    // Set while such work runs: the tick leaves DATA and the lists alone.
    bool WorkingAside = false;
    // Runs `work`, which uses only Data, on that thread; what Data tells the
    // user meanwhile is shown once it is done.
    void RunAsideWithData(const std::function<void()>& work);

    // The number of groups selected in the group list: read from the
    // selection itself, so it can never disagree with it.
    int SelectedGroupCount() const;
    std::vector<int> SelectedGroups() const; // ascending
    int LastSelectedGroup() const;           // -1: none selected
    // The current group and its file, always together.
    void SetCurrentGroup(int group);
    // The group alone selected, and its count shown.
    void SelectOnlyGroup(int group);
    // The checked lines' count, and its panel.
    void SetMarkedCount(int marked);

    // A save of the main list or of the group names that failed leaves the
    // list showing lines its file lacks. The next save of that file writes
    // them; until then the file is named here.
    AnsiString UnsavedRecordsFile;
    bool UnsavedGroupNames = false;

    // Ticks until the data folder is looked at again for what a file-sync
    // engine brought (about a second of the desktop timer's ticks).
    int SyncCheckTicks = 0;
    static constexpr int SyncCheckEvery = 100;

    // ---- shared operations
    void UpdateTitle();
    void ShowSelectedGroups();
    // Leaves a multi-group view, or a view with no group selected, for the
    // current group alone; record commands start with it.
    void ReturnToCurrentGroupAlone();
    AnsiString GroupFileName(int group) const; // DataDir + "velpar" + (group + 1) + ".txt"
    // Loads a file of DATA into a list; a file that does not exist gives no
    // lines (a group whose file is missing has no records yet).
    // `remember` false: read for a listing only, the main list is not what
    // the file holds now.
    void LoadLinesIfPresent(TStrings* list, const AnsiString& path, bool remember = true);
    // Writes a group file or ALIAS; a group file another program changed
    // meanwhile gets the change merged in, and the list shows the result.
    // A failure of the main list or of the group list marks it unsaved.
    void SaveLines(TStrings* list, const AnsiString& path);
    // Before the main list is replaced (another group, a reload) or the
    // program ends: lines its file lacks are written now if the file is
    // still the one read, else the user is told they are not stored.
    void KeepUnsavedRecords();
    void KeepUnsavedGroupNames();
    // Before a save, and now and then from the tick: what another computer
    // changed through a file-sync engine is merged in (storage/sync.cpp).
    // The group names changed: the current group is found again by its
    // name, and the save goes to its file; false, said, when it is gone.
    bool FollowOtherComputers();
    bool GroupFileArrived();
    // The views follow what MergeSyncedCopies changed, where no edit,
    // marks or import stand in the way.
    // `seen`: the current group's file as the list holds it, from before
    // the merge.
    void ShowSyncedChanges(const storage::DataFolder::SyncChanges& changes, const storage::DataFolder::Seen& seen);
    void MergeSynced(); // the engine's files merged, and shown where they can be
    // The file is no longer what this program last read or wrote: another
    // program changed it. A file never read counts as unchanged.
    bool ChangedElsewhere(const AnsiString& path) const { return Data.ChangedElsewhere(path); }
    // The marking buttons follow MarkedCount and the number of lines.
    void ApplyMarkButtonRule();
    int CountCheckedLines() const;
    // The current group's file read again into the main list (another
    // program changed it), unchecked, with its counters.
    void ReloadCurrentGroup();
    void BeginGroupRename();
    void ReturnToSearch();
    // A record edit in progress ends unwritten (the main list changes under it).
    void EndRecordEdit();
    void LeaveImportMode();

    // ---- handlers: each with its control's caption or role, and its file
    void Button1Click(TObject* Sender); // "&Pridaj"; records/record_entry.cpp
    void Edit1Change(TObject* Sender);  // typing in the key or text field; records/record_entry.cpp
    void Edit2KeyDown(TObject* Sender, WORD& Key, TShiftState Shift); // the text field's keys; shell/shortcuts.cpp
    void ListBox2Click(TObject* Sender); // group list: a click or an arrow key; groups/group_list.cpp
    void ListBox2KeyUp(TObject* Sender, WORD& Key,
                       TShiftState Shift);         // group list: a key let go; groups/group_list.cpp
    void Button4Click(TObject* Sender);            // "&Koniec", also Escape; storage/exit_button.cpp
    void CheckBox1Click(TObject* Sender);          // "Vždy navrchu"; shell/window_options.cpp
    void CheckBox2Click(TObject* Sender);          // "Minimalizovať do Tray"; shell/window_options.cpp
    void CheckListBox1ClickCheck(TObject* Sender); // main list: a box toggled or a line chosen; records/marking.cpp
    void CheckListBox1KeyUp(TObject* Sender, WORD& Key,
                            TShiftState Shift);  // main list: a key let go; records/marking.cpp
    void CheckListBox1DblClick(TObject* Sender); // main list: a double click edits the line; records/edit_line.cpp
    void SpeedButton7Click(TObject* Sender);     // "Ozač všetky"; records/marking.cpp
    void SpeedButton6Click(TObject* Sender);     // "Odznač všetky"; records/marking.cpp
    void SpeedButton4Click(TObject* Sender);     // "Vymaž označené"; records/marking.cpp
    void SpeedButton2Click(TObject* Sender);     // "Vytvor novú skupinu"; groups/group_files.cpp
    void SpeedButton1Click(TObject* Sender);     // "Vymaž skupinu"; groups/group_files.cpp
    void Button6Click(TObject* Sender);          // "Án&o " on the confirm panel; groups/group_files.cpp
    void Button7Click(TObject* Sender);          // "&Nie" on the confirm panel; groups/group_files.cpp
    void Button2Click(TObject* Sender);          // "&O.K." and the search; records/edit_line.cpp
    void Edit3Change(TObject* Sender);           // the edit line changed while editing; records/edit_line.cpp
    void ListBox2DblClick(TObject* Sender);      // group list: a double click renames; records/edit_line.cpp
    void Timer1Timer(TObject* Sender);           // the tick; tick/tick.cpp
    void ListBox3KeyUp(TObject* Sender, WORD& Key, TShiftState Shift); // results: a key let go; search/search.cpp
    void SpeedButton3Click(TObject* Sender); // "Tlačiť všetko"; printing/print_commands.cpp
    void SpeedButton5Click(TObject* Sender); // "Tlačiť aktuálnu skupinu"; printing/print_commands.cpp
    void SpeedButton8Click(TObject* Sender); // "Tlačiť nájdené položky"; printing/print_commands.cpp
    void ListBox3MouseMove(TObject* Sender, TShiftState Shift, int X,
                           int Y); // results: the mouse over them; tick/tick.cpp
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X,
                       int Y); // the mouse over the form's free area; tick/tick.cpp
    void CheckListBox1MouseMove(TObject* Sender, TShiftState Shift, int X,
                                int Y); // main list: the mouse over it; tick/tick.cpp
    void Button2MouseMove(TObject* Sender, TShiftState Shift, int X,
                          int Y);                  // "&O.K.": the mouse over it; tick/tick.cpp
    void SpeedButton10Click(TObject* Sender);      // "Import dát"; import/import_mode.cpp
    void FileListBox1Click(TObject* Sender);       // import browser: a file chosen; import/import_mode.cpp
    void SpeedButton11Click(TObject* Sender);      // "Importuj"; import/import_mode.cpp
    void DirectoryListBox1Change(TObject* Sender); // import browser: a folder opened; import/import_mode.cpp
    void DriveComboBox1Change(TObject* Sender);    // import browser: a drive chosen; import/import_mode.cpp
    void ComboBox1Change(TObject* Sender);         // import browser: the file mask; import/import_mode.cpp
    void FormCreate(TObject* Sender);              // the form made; shell/tray.cpp
    void AppMinimize(TObject* Sender);             // the window minimised; shell/tray.cpp
    void FormHide(TObject* Sender);                // the window hidden; shell/tray.cpp
    void FormDestroy(TObject* Sender);             // the program ends; shell/tray.cpp
    void Dispatch(TMessage& Message) override;
    void TrayMessage(TMessage& Message); // the notification-area icon's callback; shell/tray.cpp
    void RestoreFromTray();              // back from the notification area; shell/tray.cpp
    // Another start of the program on this DATA asked for this window.
    void ShowForAnotherStart();                  // a second start asks for the window; shell/tray.cpp
    void MenuItem1Click(TObject* Sender);        // "Obnoviť" in the icon menu; shell/tray.cpp
    void MenuItem2Click(TObject* Sender);        // "Koniec" in the icon menu; shell/tray.cpp
    bool TrayIcon(DWORD Operation);              // the icon added, changed or removed; shell/tray.cpp
    platform::IconHandle TrayIconHandle() const; // Image1's picture
    AnsiString TrayTip() const;                  // the application's title
    void SpeedButton9Click(TObject* Sender);     // "Pomoc" (the question mark); shell/help.cpp
    void Panel27Click(TObject* Sender);          // "OK" on the help panel; shell/help.cpp
    void Panel27MouseMove(TObject* Sender, TShiftState Shift, int X,
                          int Y); // "OK" on the help panel: the mouse over it; shell/help.cpp
    void Panel20MouseMove(TObject* Sender, TShiftState Shift, int X,
                          int Y);                                     // help panel: the mouse over it; shell/help.cpp
    void Panel26DblClick(TObject* Sender);                            // the year: the dedication; shell/help.cpp
    void Panel18DblClick(TObject* Sender);                            // "/": the dedication re-armed; shell/help.cpp
    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift); // the key field's shortcuts; shell/shortcuts.cpp
    void Edit3KeyDown(TObject* Sender, WORD& Key, TShiftState Shift); // the edit line's shortcuts; shell/shortcuts.cpp

    // Set by the program's entry before it makes the form: what the first
    // paint does not need (the window's icon, the list of volumes, the
    // search's reading of the group files) waits for AfterFirstPaint, which
    // the entry runs once the window has painted. Tests make the form whole.
    static inline bool DeferToFirstPaint = false;
    void AfterFirstPaint(); // app/form1.cpp

private:
    void CreateControls();           // app/form1_layout.cpp
    void SetWindowIcon();            // app/form1_layout.cpp
    void StartUp();                  // storage/startup.cpp
    void RememberDriveDirectories(); // storage/startup.cpp
    void WireEvents();
    void BindEdit3ToSearch();
    void BindEdit3ToEdit();
    void CommitEdit();
    // Before a commit: the file as another program left it, with the edited
    // line found again; false (said, nothing written) when it is gone.
    bool ApplyToCurrentFile(TStrings* target);
    void Search(); // the search branch of Button2Click
    void PreparePreview();
    void PrintPreview();
    void SaveGroupNumber();            // CurrentGroup + 1 into NASTAV1.ANO
    void SaveWindowOptions();          // the two check boxes into NASTAV.ANO; raises EFileError
    bool SettingWindowOptions = false; // start-up sets the boxes one by one: saved once after
    // Lines, checked lines, selected groups and groups into their panels.
    void ShowCounters();
    // The confirm panel "Chceš zmazať skupinu(y)?", with `text` above the
    // question (none: the question alone); the fields and lists rest.
    void OpenConfirmPanel(const AnsiString& text);
    void SetConfirmState(bool asking);
    void CloseConfirmPanel();
    // Deletes the groups at `positions` (ascending) with their files and
    // renumbers the files after them; all or nothing (the data folder's).
    void DeleteGroupFiles(const std::vector<int>& positions);
    // The file chosen in the import browser: its directory, "//", its name.
    AnsiString ChosenImportFile() const;
    void LoadChosenFile();                                 // into the main list, replacing its lines
    int CurrentDriveEntry() const;                         // the drive box's entry, or -1
    void EntryFieldShortcuts(WORD Key, TShiftState Shift); // Edit1's and Edit2's Ctrl and Shift rows
};

extern TForm1* Form1;
