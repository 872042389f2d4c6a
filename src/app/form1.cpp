#include "app/form1.h"

#include "app/program.h"
#include "search/snapshots.h"
#include "storage/data_files.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(TComponent* Owner) : TForm(Owner, "Form1"), SearchFiles(std::make_unique<search::Snapshots>()) {
    CreateControls();
    WireEvents();
    StartUp();
    SearchFiles->Read = [this](const AnsiString& path) { return Data.Read(path); };
    SearchFiles->WatchFolder(DataDir);
    Edit1->SetFocus();
    FormCreate(this);
}

TForm1::~TForm1() {
    // AppMinimize belongs to this form.
    if (Application) Application->OnMinimize = nullptr;
}

void TForm1::WireEvents() {
    using namespace std::placeholders;
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit2->OnChange = [this](TObject* s) { Edit1Change(s); };
    Edit2->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit2KeyDown(s, k, sh); };
    ListBox2->OnClick = [this](TObject* s) { ListBox2Click(s); };
    ListBox2->OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { ListBox2KeyUp(s, k, sh); };
    Button4->OnClick = [this](TObject* s) { Button4Click(s); };
    CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
    CheckBox2->OnClick = [this](TObject* s) { CheckBox2Click(s); };
    CheckListBox1->OnClickCheck = [this](TObject* s) { CheckListBox1ClickCheck(s); };
    CheckListBox1->OnClick = [this](TObject* s) { CheckListBox1ClickCheck(s); };
    CheckListBox1->OnDblClick = [this](TObject* s) { CheckListBox1DblClick(s); };
    CheckListBox1->OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { CheckListBox1KeyUp(s, k, sh); };
    SpeedButton7->OnClick = [this](TObject* s) { SpeedButton7Click(s); };
    SpeedButton6->OnClick = [this](TObject* s) { SpeedButton6Click(s); };
    SpeedButton4->OnClick = [this](TObject* s) { SpeedButton4Click(s); };
    SpeedButton2->OnClick = [this](TObject* s) { SpeedButton2Click(s); };
    SpeedButton1->OnClick = [this](TObject* s) { SpeedButton1Click(s); };
    Button6->OnClick = [this](TObject* s) { Button6Click(s); };
    Button7->OnClick = [this](TObject* s) { Button7Click(s); };
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };
    SpeedButton3->OnClick = [this](TObject* s) { SpeedButton3Click(s); };
    SpeedButton5->OnClick = [this](TObject* s) { SpeedButton5Click(s); };
    SpeedButton8->OnClick = [this](TObject* s) { SpeedButton8Click(s); };
    BindEdit3ToSearch();
    ListBox2->OnDblClick = [this](TObject* s) { ListBox2DblClick(s); };
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
    ListBox3->OnKeyUp = [this](TObject* s, WORD& k, TShiftState sh) { ListBox3KeyUp(s, k, sh); };
    ListBox3->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { ListBox3MouseMove(s, sh, x, y); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    CheckListBox1->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
        CheckListBox1MouseMove(s, sh, x, y);
    };
    Button2->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Button2MouseMove(s, sh, x, y); };
    SpeedButton10->OnClick = [this](TObject* s) { SpeedButton10Click(s); };
    FileListBox1->OnClick = [this](TObject* s) { FileListBox1Click(s); };
    SpeedButton11->OnClick = [this](TObject* s) { SpeedButton11Click(s); };
    DirectoryListBox1->OnChange = [this](TObject* s) { DirectoryListBox1Change(s); };
    DriveComboBox1->OnChange = [this](TObject* s) { DriveComboBox1Change(s); };
    ComboBox1->OnChange = [this](TObject* s) { ComboBox1Change(s); };
    OnHide = [this](TObject* s) { FormHide(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
    MenuItem1->OnClick = [this](TObject* s) { MenuItem1Click(s); };
    MenuItem2->OnClick = [this](TObject* s) { MenuItem2Click(s); };
    SpeedButton9->OnClick = [this](TObject* s) { SpeedButton9Click(s); };
    Panel27->OnClick = [this](TObject* s) { Panel27Click(s); };
    Panel27->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel27MouseMove(s, sh, x, y); };
    Panel20->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { Panel20MouseMove(s, sh, x, y); };
    Panel26->OnDblClick = [this](TObject* s) { Panel26DblClick(s); };
    Panel18->OnDblClick = [this](TObject* s) { Panel18DblClick(s); };
    Edit1->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit1KeyDown(s, k, sh); };
    Edit3->OnKeyDown = [this](TObject* s, WORD& k, TShiftState sh) { Edit3KeyDown(s, k, sh); };
}

AnsiString TForm1::GroupFileName(int group) const { return storage::GroupFilePath(DataDir, group); }

void TForm1::UpdateTitle() {
    const TStrings* groups = ListBox2->Items();
    const AnsiString name =
        CurrentGroup >= 0 && CurrentGroup < groups->Count() ? (*groups)[CurrentGroup] : AnsiString();
    Application->SetTitle(name + " - " + ProgramTitle);
}
