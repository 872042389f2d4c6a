// The form's controls: places, sizes, captions, hints, fonts, colours and
// the states they start in.
#include "app/colours.h"
#include "app/form1.h"
#include "app/program.h"
#include "platform/pictures.h"

#include <QtGlobal>

// The pictures live in the program's resources, linked in from a library.
static void initResources() { Q_INIT_RESOURCE(brevalo); }

namespace {

using namespace colours;

TFont font(const char* name, int height, bool bold, TColor color) {
    TFont f;
    f.Name = name;
    f.Height = height;
    f.Bold = bold;
    f.Color = color;
    return f;
}

// Filled during static initialisation, before main creates the TApplication. The form, the edit
// fields and the buttons share it.
const TFont FormFont = font("MS Sans Serif", -11, false, clWindowText);

// T needs a constructor taking the parent and a name, and a SetBounds. Left and top count from the
// parent's corner: Panel17 at 1, 1 lies just inside Panel16, wherever that stands. The caller gets
// a bare pointer, which ~TForm1 does not delete.
template <class T> T* place(TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* c = new T(parent, name);
    c->SetBounds(left, top, width, height);
    return c;
}

// The literals in this source are UTF-8, while the controls get their text in code page 1250. The
// helpers below convert captions and speed button hints themselves, so their callers pass the
// plain literal; a direct SetHint with accented letters needs this call.
AnsiString sk(const char* utf8) { return platform::Cp1250(utf8); }

// A panel with a caption on a coloured ground.
TPanel* panel(TWinControl* parent, const char* name, int l, int t, int w, int h, const char* caption, TBevel bevel,
              TColor color, const TFont& f) {
    TPanel* p = place<TPanel>(parent, name, l, t, w, h);
    p->SetBevelOuter(bevel);
    // Passing clBtnFace means that the panel keeps the ground it was made with, as for Panel10;
    // another colour is set explicitly.
    if (color != clBtnFace) p->SetColor(color);
    p->SetFont(f);
    p->SetCaption(sk(caption));
    return p;
}

// These buttons carry a picture and no caption, so the hint is the only text that tells the user
// what one does. The glyph is a resource path, which needs the resources registered first.
TSpeedButton* speedButton(TWinControl* parent, const char* name, int l, int t, int w, int h, const char* hint,
                          const char* glyph) {
    TSpeedButton* b = place<TSpeedButton>(parent, name, l, t, w, h);
    b->SetHint(sk(hint));
    b->SetGlyph(glyph);
    return b;
}

// maxLength is the limit on typed text; the teal ground marks the fields made here, and Edit4, a
// hidden working field, is made without it.
TEdit* edit(TWinControl* parent, const char* name, int l, int t, int w, int h, int maxLength) {
    TEdit* e = place<TEdit>(parent, name, l, t, w, h);
    e->SetColor(Teal);
    e->SetFont(FormFont);
    e->SetMaxLength(maxLength);
    return e;
}

// An & in the caption marks the next letter as the access key: "&Pridaj" answers to Alt+P.
TButton* button(TWinControl* parent, const char* name, int l, int t, int w, int h, const char* caption) {
    TButton* b = place<TButton>(parent, name, l, t, w, h);
    b->SetFont(FormFont);
    b->SetCaption(sk(caption));
    return b;
}

// The height is fixed at 17 and the text is not wrapped here, so a longer line of help needs
// another StaticText, as with StaticText9 to StaticText11.
TStaticText* helpText(TWinControl* parent, const char* name, int l, int t, int w, const char* caption) {
    TStaticText* s = place<TStaticText>(parent, name, l, t, w, 17);
    s->SetFont(font("MS Sans Serif", -11, false, Orange));
    s->SetCaption(sk(caption));
    return s;
}

} // namespace

void TForm1::SetWindowIcon() { SetIcon({":/icons/app16.xpm", ":/icons/app32.xpm"}); }

void TForm1::CreateControls() {
    initResources();
    platform::DecodePicturesAside();
    SetCaption(ProgramTitle);
    SetClientSize(691, 256);
    SetPosition(1, 324);
    SetFont(FormFont);
    if (!DeferToFirstPaint) SetWindowIcon();

    // ---- top row
    Edit1 = edit(this, "Edit1", 0, 4, 72, 21, 15);
    Edit1->SetHint("max. 15");
    Edit2 = edit(this, "Edit2", 79, 4, 242, 21, 54);
    Edit2->SetHint("max. 54");
    Panel32 =
        panel(this, "Panel32", 328, 4, 24, 21, "", TBevel::Raised, clBlack, font("Courier New CE", -13, true, Orange));
    Panel32->SetHint(sk("Počet označených."));
    Button1 = button(this, "Button1", 356, 4, 49, 21, "&Pridaj");
    Button1->SetDefault(true);
    Panel7 =
        panel(this, "Panel7", 412, 4, 33, 21, "Qel", TBevel::None, clBlack, font("MS Sans Serif", -13, true, clLime));
    Panel8 = panel(this, "Panel8", 444, 4, 64, 21, "Software", TBevel::None, clBlack,
                   font("MS Sans Serif", -13, true, clYellow));
    Panel9 = panel(this, "Panel9", 507, 4, 65, 21, "28.1.2004", TBevel::None, clBlack,
                   font("Courier New CE", -11, false, Orange));
    CheckBox1 = place<TCheckBox>(this, "CheckBox1", 577, 4, 17, 14);
    CheckBox1->SetHint(sk("Vždy navrchu"));
    CheckBox1->SetChecked(true);
    CheckBox2 = place<TCheckBox>(this, "CheckBox2", 577, 14, 17, 14);
    CheckBox2->SetHint(sk("Minimalizovať do Tray"));
    CheckBox2->SetChecked(true);
    SpeedButton9 = speedButton(this, "SpeedButton9", 594, 4, 25, 25, "Pomoc", ":/glyphs/help.xpm");
    Panel10 = panel(this, "Panel10", 626, 4, 64, 25, "Skupiny", TBevel::Raised, clBtnFace,
                    font("MS Sans Serif", -16, false, clWindowText));

    // ---- the lists
    CheckListBox1 = place<TCheckListBox>(this, "CheckListBox1", 0, 32, 540, 159);
    CheckListBox1->SetColor(clBlack);
    CheckListBox1->SetFont(font("Courier New CE", -12, false, clLime));
    CheckListBox1->SetItemHeight(15);
    CheckListBox1->SetSorted(true);
    SpeedButton10 = speedButton(this, "SpeedButton10", 538, 32, 17, 17, "Import dát", ":/glyphs/import.xpm");
    ListBox2 = place<TListBox>(this, "ListBox2", 554, 32, 136, 159);
    ListBox2->SetColor(clBlack);
    ListBox2->SetFont(font("Courier New CE", -12, true, LightBlue));
    ListBox2->SetItemHeight(12);
    ListBox2->SetMultiSelect(true);

    // ---- counters and the edit line
    Panel5 =
        panel(this, "Panel5", 0, 190, 41, 25, "", TBevel::Raised, clBlack, font("Courier New CE", -13, true, clLime));
    Panel5->SetHint(sk("Počet záznamov."));
    Panel1 = panel(this, "Panel1", 40, 190, 17, 25, "/", TBevel::Raised, clBlack,
                   font("MS Sans Serif", -11, false, clYellow));
    Panel6 =
        panel(this, "Panel6", 56, 190, 40, 25, "", TBevel::Raised, clBlack, font("Courier New CE", -13, true, Orange));
    Panel6->SetHint(sk("Počet označených."));
    Panel15 = panel(this, "Panel15", 103, 190, 73, 25, "", TBevel::Raised, clBlack,
                    font("Times New Roman CE", -13, true, LightBlue));
    // "Edituj" lies under "Hľadaj": created first, so "Hľadaj" is the one
    // seen while both are visible.
    Panel4 = panel(this, "Panel4", 182, 198, 41, 17, "Edituj", TBevel::None, clBtnFace, FormFont);
    Panel4->Hide();
    Panel2 = panel(this, "Panel2", 182, 198, 41, 17, "Hľadaj", TBevel::None, clBtnFace, FormFont);
    Edit3 = edit(this, "Edit3", 230, 198, 167, 21, 73);
    Button2 = button(this, "Button2", 412, 198, 41, 21, "&O.K.");
    Button2->SetDefault(true);
    Button2->SetEnabled(false);
    SpeedButton7 = speedButton(this, "SpeedButton7", 467, 190, 17, 17, "Ozač všetky", ":/glyphs/check_all.xpm");
    SpeedButton6 = speedButton(this, "SpeedButton6", 483, 190, 17, 17, "Odznač všetky", ":/glyphs/uncheck_all.xpm");
    SpeedButton6->SetEnabled(false);
    SpeedButton5 =
        speedButton(this, "SpeedButton5", 499, 190, 17, 17, "Tlačiť aktuálnu skupinu", ":/glyphs/print_group.xpm");
    SpeedButton4 = speedButton(this, "SpeedButton4", 515, 190, 17, 17, "Vymaž označené", ":/glyphs/delete_checked.xpm");
    SpeedButton4->SetEnabled(false);
    SpeedButton3 = speedButton(this, "SpeedButton3", 538, 190, 17, 17, "Tlačiť všetko", ":/glyphs/print_all.xpm");
    SpeedButton2 = speedButton(this, "SpeedButton2", 561, 190, 17, 17, "Vytvor novú skupinu", ":/glyphs/new_group.xpm");
    SpeedButton1 = speedButton(this, "SpeedButton1", 578, 190, 17, 17, "Vymaž skupinu", ":/glyphs/delete_group.xpm");
    SpeedButton8 =
        speedButton(this, "SpeedButton8", 578, 206, 17, 17, "Tlačiť nájdené položky", ":/glyphs/print_found.xpm");
    SpeedButton8->SetEnabled(false);
    Panel11 = panel(this, "Panel11", 610, 190, 33, 25, "", TBevel::Raised, clBlack,
                    font("Times New Roman CE", -13, true, LightBlue));
    Panel11->SetHint(sk("Počet skupín."));
    Panel18 = panel(this, "Panel18", 642, 190, 17, 25, "/", TBevel::Raised, clBlack,
                    font("MS Sans Serif", -13, false, clYellow));
    Panel19 = panel(this, "Panel19", 657, 190, 33, 25, "", TBevel::Raised, clBlack,
                    font("Courier New CE", -13, true, Orange));
    Panel19->SetHint(sk("Počet označených."));
    ListBox3 = place<TListBox>(this, "ListBox3", 0, 221, 603, 35);
    ListBox3->SetHint(sk("Výsledky hľadania"));
    ListBox3->SetColor(clBlack);
    ListBox3->SetFont(font("Courier New CE", -12, false, clYellow));
    ListBox3->SetItemHeight(15);
    Panel3 = panel(this, "Panel3", 610, 221, 33, 35, "", TBevel::Raised, clBlack,
                   font("MS Sans Serif", -13, true, clYellow));
    Button4 = button(this, "Button4", 648, 221, 42, 35, "&Koniec");
    Button4->SetCancel(true);

    // ---- import browser (hidden until import mode)
    SpeedButton11 = speedButton(this, "SpeedButton11", 192, 190, 121, 32, "Importuj označené do označenej skupiny.",
                                ":/glyphs/import_marked.xpm");
    SpeedButton11->SetEnabled(false);
    SpeedButton11->Hide();
    Panel33 = panel(this, "Panel33", 324, 196, 125, 21, "Importovať?", TBevel::None, clBlack,
                    font("MS Sans Serif", -13, true, clYellow));
    Panel33->Hide();
    DriveComboBox1 = place<TDriveComboBox>(this, "DriveComboBox1", 0, 221, 113, 19);
    DriveComboBox1->Hide();
    DirectoryListBox1 = place<TDirectoryListBox>(this, "DirectoryListBox1", 120, 221, 281, 33);
    DirectoryListBox1->Hide();
    FileListBox1 = place<TFileListBox>(this, "FileListBox1", 408, 221, 121, 33);
    FileListBox1->SetMask("*.txt");
    FileListBox1->Hide();
    ComboBox1 = place<TComboBox>(this, "ComboBox1", 544, 221, 57, 21);
    ComboBox1->SetEditable(true);
    ComboBox1->SetItems({"*.txt", "*.ano", "*.ma", "*.bat", "*.ini", "*.log"});
    ComboBox1->SetText("*.txt");
    ComboBox1->Hide();

    // ---- print preview (hidden until a print command runs)
    RichEdit1 = place<TRichEdit>(this, "RichEdit1", 0, 32, 537, 159);
    RichEdit1->SetFont(font("Courier New CE", -11, false, clWindowText));
    RichEdit1->Hide();
    Panel16 = panel(this, "Panel16", 437, 130, 96, 57, "", TBevel::Raised, clBlack,
                    font("MS Sans Serif", -16, true, LightBlue));
    Panel16->Hide();
    Panel17 = panel(Panel16, "Panel17", 1, 1, 94, 17, "Počet A4", TBevel::None, clBlack,
                    font("MS Sans Serif", -11, false, clLime));

    // ---- confirm panel (hidden until a deletion asks)
    Panel12 = panel(this, "Panel12", 142, 63, 319, 121, "", TBevel::None, ConfirmGrey, FormFont);
    Panel12->Hide();
    Panel13 = panel(Panel12, "Panel13", 16, 8, 286, 33, "V zozname sa už nenachádzajú žiadne záznamy.", TBevel::None,
                    ConfirmGrey, font("MS Sans Serif", -13, false, LightBlue));
    Panel14 = panel(Panel12, "Panel14", 63, 40, 192, 25, "Chceš zmazať skupinu(y)?", TBevel::None, ConfirmGrey,
                    font("MS Sans Serif", -13, true, clYellow));
    Button6 = button(Panel12, "Button6", 87, 79, 57, 25, "Án&o ");
    Button6->SetDefault(true);
    Button7 = button(Panel12, "Button7", 175, 79, 55, 25, "&Nie");
    Button7->SetCancel(true);

    // ---- help and about panel (hidden until "Pomoc")
    Panel20 = panel(this, "Panel20", 0, 32, 537, 158, "", TBevel::Raised, clBlack, FormFont);
    Panel20->Hide();
    GroupBox1 = place<TGroupBox>(Panel20, "GroupBox1", 8, 8, 405, 138);
    GroupBox1->SetFont(font("MS Sans Serif", -11, true, clYellow));
    GroupBox1->SetCaption(sk(" Klávesové skratky "));
    GroupBox1->SetHint("Help");
    StaticText1 = helpText(GroupBox1, "StaticText1", 8, 23, 162, "CTRL+RIGHT - prepne na hľadaj");
    StaticText3 = helpText(GroupBox1, "StaticText3", 8, 40, 190, "CTRL+LEFT - späť z hľadaj na  písanie");
    StaticText2 = helpText(GroupBox1, "StaticText2", 8, 56, 182, "CTRL+HORE (DOLE) - zmena skupín");
    StaticText4 = helpText(GroupBox1, "StaticText4", 8, 71, 184, "CTRL+PÍSMENO - vyhľadanie skupín");
    StaticText5 = helpText(GroupBox1, "StaticText5", 8, 87, 165, "SHIFT+RIGHT - prepne na hľadaj");
    StaticText6 = helpText(GroupBox1, "StaticText6", 8, 103, 193, "SHIFT+LEFT - späť z hľadaj na  písanie");
    StaticText7 = helpText(GroupBox1, "StaticText7", 8, 119, 192, "SHIFT+HORE (DOLE) - zmena položiek");
    StaticText8 = helpText(GroupBox1, "StaticText8", 230, 23, 142, "CTRL+RIGHT - minimalizácia");
    StaticText9 = helpText(GroupBox1, "StaticText9", 230, 40, 163, "CTRL+HOME (END) - prezeranie ");
    StaticText10 = helpText(GroupBox1, "StaticText10", 335, 56, 66, "vyhľadaných");
    StaticText11 = helpText(GroupBox1, "StaticText11", 335, 71, 43, "položiek");
    Panel28 = panel(GroupBox1, "Panel28", 0, 0, 405, 144, "", TBevel::None, clBlack, FormFont);
    Panel28->Hide();
    Image3 = place<TImage>(Panel28, "Image3", 214, 16, 131, 105);
    Image3->SetStretch(true);
    Image3->SetPicture(":/pictures/dedication.xpm");
    Panel29 = panel(Panel28, "Panel29", 48, 24, 88, 33, "Pre", TBevel::None, clBlack,
                    font("Times New Roman CE", -29, true, LightBlue));
    Panel30 = panel(Panel28, "Panel30", 63, 64, 58, 24, "celú", TBevel::None, clBlack,
                    font("Times New Roman CE", -27, true, Orange));
    Panel31 = panel(Panel28, "Panel31", 40, 95, 97, 34, "rodinu", TBevel::None, clBlack,
                    font("Times New Roman CE", -29, true, clLime));
    Panel23 = panel(Panel20, "Panel23", 426, 8, 104, 24, "Brevalo 1.4w", TBevel::None, clBlack,
                    font("Tahoma", -13, true, Orange));
    Panel26 =
        panel(Panel20, "Panel26", 452, 56, 56, 21, "2004", TBevel::None, clBlack, font("My Pager", -16, true, clLime));
    Panel25 = panel(Panel20, "Panel25", 426, 79, 104, 21, "qel@example.org", TBevel::None, clBlack,
                    font("Tahoma", -12, false, clWhite));
    Panel21 = panel(Panel20, "Panel21", 436, 95, 32, 21, "Qel", TBevel::None, clBlack,
                    font("MS Sans Serif", -8, true, clLime));
    Panel22 = panel(Panel20, "Panel22", 467, 95, 49, 21, "Software", TBevel::None, clBlack,
                    font("MS Sans Serif", -8, true, clYellow));
    Panel27 = panel(Panel20, "Panel27", 444, 119, 64, 21, "OK", TBevel::None, VioletBlue,
                    font("MS Sans Serif", -13, true, Orange));
    Panel27->SetHandPointCursor();

    // ---- holder of the notification-area picture
    Image1 = place<TImage>(this, "Image1", 0, 0, 32, 32);
    Image1->SetPicture(":/icons/tray32.xpm");
    Image1->Hide();

    // ---- hidden working controls
    ListBox1 = place<TListBox>(this, "ListBox1", 0, 0, 10, 10);
    ListBox1->Hide();
    ListBox4 = place<TListBox>(this, "ListBox4", 0, 0, 10, 10);
    ListBox4->Hide();
    ListBox6 = place<TListBox>(this, "ListBox6", 0, 0, 10, 10);
    ListBox6->Hide();
    Edit4 = place<TEdit>(this, "Edit4", 0, 0, 10, 10);
    Edit4->Hide();

    // ---- components without a window
    Timer1 = new TTimer(this, "Timer1");
    Timer1->SetInterval(1);
    PrinterSetupDialog1 = new TPrinterSetupDialog(this, "PrinterSetupDialog1");
    PrintDialog1 = new TPrintDialog(this, "PrintDialog1");
    PopupMenu2 = new TPopupMenu(this, "PopupMenu2");
    MenuItem1 = PopupMenu2->Add("MenuItem1", sk("Obnoviť"));
    MenuItem2 = PopupMenu2->Add("MenuItem2", "Koniec");

    SetTabOrder(
        {Edit1, Edit2, Button1, CheckListBox1, ListBox2, Button4, Edit3, Button2, ListBox3, CheckBox1, CheckBox2});
}
