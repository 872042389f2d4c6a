#include "app/form1.h"

#include "app/program.h"
#include "platform/parallel.h"
#include "search/snapshots.h"
#include "storage/data_files.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner, "Form1"), SearchFiles(std::make_unique<search::Snapshots>()) {
    CreateControls();
    WireEvents();
    StartUp();
    SearchFiles->Read = [this](const AnsiString& path) { return Data.Read(path); };
    SearchFiles->ReadShared = [this](const AnsiString& path) {
        storage::DataFolder::Shared read = Data.ReadShared(path);
        return search::Snapshots::SharedContent{std::move(read.bytes), std::move(read.own), read.stamp};
    };
    SearchFiles->WatchFolder(DataDir);
    Edit1->SetFocus();
    FormCreate(this);
}

void TForm1::AfterFirstPaint() {
    SetWindowIcon();
    // The volumes: listing them asks every mounted file system, a network
    // one included, for its state.
    DriveComboBox1->SetDrives(platform::MountedVolumes(), platform::DriveOf(platform::GetCurrentDir()));
    RememberDriveDirectories();
    // The search's threads started, and the group files read for it
    // meanwhile, so that the first key typed finds them ready.
    platform::ParallelFor(platform::ParallelThreads(), [](size_t) {});
    std::vector<AnsiString> files;
    for (int i = 0; i < ListBox2->Items()->Count(); ++i) files.push_back(GroupFileName(i));
    SearchFiles->ReadAside(std::move(files));
}

TForm1::~TForm1() {
    // AppMinimize belongs to this form.
    if (Application) Application->OnMinimize = nullptr;
    // A read aside still going on reads through Data, which goes first.
    SearchFiles.reset();
}

// There is one table for each handler signature. A handler may serve several events: Edit1 and
// Edit2 share Edit1Change, and CheckListBox1 uses one handler for a toggled box and a chosen line.
void TForm1::WireEvents() {
    // Which handler serves which event of which control, as the form has it.
    const std::pair<TNotifyEvent*, void (TForm1::*)(TObject*)> notify[] = {
        {&Button1->OnClick, &TForm1::Button1Click},
        {&Edit1->OnChange, &TForm1::Edit1Change},
        {&Edit2->OnChange, &TForm1::Edit1Change},
        {&ListBox2->OnClick, &TForm1::ListBox2Click},
        {&Button4->OnClick, &TForm1::Button4Click},
        {&CheckBox1->OnClick, &TForm1::CheckBox1Click},
        {&CheckBox2->OnClick, &TForm1::CheckBox2Click},
        {&CheckListBox1->OnClickCheck, &TForm1::CheckListBox1ClickCheck},
        {&CheckListBox1->OnClick, &TForm1::CheckListBox1ClickCheck},
        {&CheckListBox1->OnDblClick, &TForm1::CheckListBox1DblClick},
        {&SpeedButton7->OnClick, &TForm1::SpeedButton7Click},
        {&SpeedButton6->OnClick, &TForm1::SpeedButton6Click},
        {&SpeedButton4->OnClick, &TForm1::SpeedButton4Click},
        {&SpeedButton2->OnClick, &TForm1::SpeedButton2Click},
        {&SpeedButton1->OnClick, &TForm1::SpeedButton1Click},
        {&Button6->OnClick, &TForm1::Button6Click},
        {&Button7->OnClick, &TForm1::Button7Click},
        {&Button2->OnClick, &TForm1::Button2Click},
        {&SpeedButton3->OnClick, &TForm1::SpeedButton3Click},
        {&SpeedButton5->OnClick, &TForm1::SpeedButton5Click},
        {&SpeedButton8->OnClick, &TForm1::SpeedButton8Click},
        {&ListBox2->OnDblClick, &TForm1::ListBox2DblClick},
        {&Timer1->OnTimer, &TForm1::Timer1Timer},
        {&SpeedButton10->OnClick, &TForm1::SpeedButton10Click},
        {&FileListBox1->OnClick, &TForm1::FileListBox1Click},
        {&SpeedButton11->OnClick, &TForm1::SpeedButton11Click},
        {&DirectoryListBox1->OnChange, &TForm1::DirectoryListBox1Change},
        {&DriveComboBox1->OnChange, &TForm1::DriveComboBox1Change},
        {&ComboBox1->OnChange, &TForm1::ComboBox1Change},
        {&OnHide, &TForm1::FormHide},
        {&OnDestroy, &TForm1::FormDestroy},
        {&MenuItem1->OnClick, &TForm1::MenuItem1Click},
        {&MenuItem2->OnClick, &TForm1::MenuItem2Click},
        {&SpeedButton9->OnClick, &TForm1::SpeedButton9Click},
        {&Panel27->OnClick, &TForm1::Panel27Click},
        {&Panel26->OnDblClick, &TForm1::Panel26DblClick},
        {&Panel18->OnDblClick, &TForm1::Panel18DblClick},
    };
    // The handler is copied into h because the loop's binding ends with each round, and a
    // structured binding cannot be captured by its plain name before C++20.
    for (const auto& [event, handler] : notify) *event = [this, h = handler](TObject* s) { (this->*h)(s); };
    const std::pair<TKeyEvent*, void (TForm1::*)(TObject*, WORD&, TShiftState)> keys[] = {
        {&Edit2->OnKeyDown, &TForm1::Edit2KeyDown},
        {&ListBox2->OnKeyUp, &TForm1::ListBox2KeyUp},
        {&CheckListBox1->OnKeyUp, &TForm1::CheckListBox1KeyUp},
        {&ListBox3->OnKeyUp, &TForm1::ListBox3KeyUp},
        {&Edit1->OnKeyDown, &TForm1::Edit1KeyDown},
        {&Edit3->OnKeyDown, &TForm1::Edit3KeyDown},
    };
    // The key is passed on by reference, so a handler that changes it changes the caller's value
    // as well.
    for (const auto& [event, handler] : keys)
        *event = [this, h = handler](TObject* s, WORD& k, TShiftState sh) { (this->*h)(s, k, sh); };
    const std::pair<TMouseMoveEvent*, void (TForm1::*)(TObject*, TShiftState, int, int)> moves[] = {
        {&CheckListBox1->OnMouseMove, &TForm1::CheckListBox1MouseMove},
        {&ListBox3->OnMouseMove, &TForm1::ListBox3MouseMove},
        {&OnMouseMove, &TForm1::FormMouseMove},
        {&Button2->OnMouseMove, &TForm1::Button2MouseMove},
        {&Panel27->OnMouseMove, &TForm1::Panel27MouseMove},
        {&Panel20->OnMouseMove, &TForm1::Panel20MouseMove},
    };
    for (const auto& [event, handler] : moves)
        *event = [this, h = handler](TObject* s, TShiftState sh, int x, int y) { (this->*h)(s, sh, x, y); };
    // Edit3's change runs the search until an edit begins.
    BindEdit3ToSearch();
}

AnsiString TForm1::GroupFileName(int group) const { return storage::GroupFilePath(DataDir, group); }

// CurrentGroup is checked against the list first; with no such entry the name is empty and the
// title becomes " - " followed by ProgramTitle.
void TForm1::UpdateTitle() {
    const TStrings* groups = ListBox2->Items();
    const AnsiString name =
        CurrentGroup >= 0 && CurrentGroup < groups->Count() ? (*groups)[CurrentGroup] : AnsiString();
    Application->SetTitle(name + " - " + ProgramTitle);
}
