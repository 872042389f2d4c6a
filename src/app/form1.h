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

    // ---- handlers
    void Button1Click(TObject* Sender);
    void Edit1Change(TObject* Sender);
    void Edit2KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ListBox2Click(TObject* Sender);
    void ListBox2KeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void Button4Click(TObject* Sender);
    void CheckBox1Click(TObject* Sender);
    void CheckBox2Click(TObject* Sender);
    void CheckListBox1ClickCheck(TObject* Sender);
    void CheckListBox1KeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void CheckListBox1DblClick(TObject* Sender);
    void SpeedButton7Click(TObject* Sender);
    void SpeedButton6Click(TObject* Sender);
    void SpeedButton4Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void Button6Click(TObject* Sender);
    void Button7Click(TObject* Sender);
    void Button2Click(TObject* Sender);
    void Edit3Change(TObject* Sender);
    void ListBox2DblClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void ListBox3KeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
    void SpeedButton3Click(TObject* Sender);
    void SpeedButton5Click(TObject* Sender);
    void SpeedButton8Click(TObject* Sender);
    void ListBox3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void CheckListBox1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Button2MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void SpeedButton10Click(TObject* Sender);
    void FileListBox1Click(TObject* Sender);
    void SpeedButton11Click(TObject* Sender);
    void DirectoryListBox1Change(TObject* Sender);
    void DriveComboBox1Change(TObject* Sender);
    void ComboBox1Change(TObject* Sender);
    void FormCreate(TObject* Sender);
    void AppMinimize(TObject* Sender);
    void FormHide(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void Dispatch(TMessage& Message) override;
    void TrayMessage(TMessage& Message);
    void RestoreFromTray();
    // Another start of the program on this DATA asked for this window.
    void ShowForAnotherStart();
    void MenuItem1Click(TObject* Sender);
    void MenuItem2Click(TObject* Sender);
    bool TrayIcon(DWORD Operation); // NIM_ADD, NIM_MODIFY or NIM_DELETE
    HICON TrayIconHandle() const;   // Image1's picture
    AnsiString TrayTip() const;     // the application's title
    void SpeedButton9Click(TObject* Sender);
    void Panel27Click(TObject* Sender);
    void Panel27MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Panel20MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Panel26DblClick(TObject* Sender);
    void Panel18DblClick(TObject* Sender);
    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void Edit3KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

private:
    void CreateControls(); // app/form1_layout.cpp
    void StartUp();        // storage/startup.cpp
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
    void SaveGroupNumber();   // CurrentGroup + 1 into NASTAV1.ANO
    void SaveWindowOptions(); // the two check boxes into NASTAV.ANO; raises EFileError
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
