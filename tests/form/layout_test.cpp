// The form as it stands at start: every control by its name, where it is,
// how big, what it says and whether it shows.
#include "form/form_fixture.h"
#include "platform/input.h"

#include <QAccessible>
#include <QComboBox>
#include <QFont>
#include <QFontInfo>
#include <QWidget>

namespace {

// One expected row per control. The strings are literals, so the pointers stay valid for the whole
// run.
struct Placed {
    const char* name;
    // Compared with QWidget::geometry(), so the position is relative to the parent widget, not the
    // window. That is why rows such as Panel13 at 16,8 can lie far from where they appear on
    // screen.
    int x, y, w, h;
    // The control's own flag, not whether it can be seen. A child of a hidden panel still has true
    // here: Panel28 is false while Image3 is true.
    bool visible;
    // Both nullptr and "" make the test skip the text check; the row then covers place and
    // visibility only.
    const char* text; // caption, or the hint where the control has no caption
};

// Rectangles may overlap on purpose of the layout. Panel2 and Panel4 share 182,198,41,17 with just
// one of them shown, and neighbouring panels share a one-pixel edge: Panel7 spans 412 to 444 and
// Panel8 begins at 444.
const Placed kControls[] = {
    {"Edit1", 0, 4, 72, 21, true, "max. 15"},
    {"Edit2", 79, 4, 242, 21, true, "max. 54"},
    {"Panel32", 328, 4, 24, 21, true, "Počet označených."},
    {"Button1", 356, 4, 49, 21, true, "&Pridaj"},
    {"Panel7", 412, 4, 33, 21, true, "Qel"},
    {"Panel8", 444, 4, 64, 21, true, "Software"},
    {"Panel9", 507, 4, 65, 21, true, "28.1.2004"},
    {"CheckBox1", 577, 4, 17, 14, true, "Vždy navrchu"},
    {"CheckBox2", 577, 14, 17, 14, true, "Minimalizovať do Tray"},
    {"SpeedButton9", 594, 4, 25, 25, true, "Pomoc"},
    {"Panel10", 626, 4, 64, 25, true, "Skupiny"},
    {"CheckListBox1", 0, 32, 540, 159, true, ""},
    {"SpeedButton10", 538, 32, 17, 17, true, "Import dát"},
    {"ListBox2", 554, 32, 136, 159, true, ""},
    {"Panel5", 0, 190, 41, 25, true, "Počet záznamov."},
    {"Panel1", 40, 190, 17, 25, true, "/"},
    {"Panel6", 56, 190, 40, 25, true, "Počet označených."},
    {"Panel15", 103, 190, 73, 25, true, ""},
    {"Panel2", 182, 198, 41, 17, true, "Hľadaj"},
    {"Panel4", 182, 198, 41, 17, false, "Edituj"},
    {"Edit3", 230, 198, 167, 21, true, ""},
    {"Button2", 412, 198, 41, 21, true, "&O.K."},
    {"SpeedButton7", 467, 190, 17, 17, true, "Ozač všetky"},
    {"SpeedButton6", 483, 190, 17, 17, true, "Odznač všetky"},
    {"SpeedButton5", 499, 190, 17, 17, true, "Tlačiť aktuálnu skupinu"},
    {"SpeedButton4", 515, 190, 17, 17, true, "Vymaž označené"},
    {"SpeedButton3", 538, 190, 17, 17, true, "Tlačiť všetko"},
    {"SpeedButton2", 561, 190, 17, 17, true, "Vytvor novú skupinu"},
    {"SpeedButton1", 578, 190, 17, 17, true, "Vymaž skupinu"},
    {"SpeedButton8", 578, 206, 17, 17, true, "Tlačiť nájdené položky"},
    {"Panel11", 610, 190, 33, 25, true, "Počet skupín."},
    {"Panel18", 642, 190, 17, 25, true, "/"},
    {"Panel19", 657, 190, 33, 25, true, "Počet označených."},
    {"ListBox3", 0, 221, 603, 35, true, "Výsledky hľadania"},
    {"Panel3", 610, 221, 33, 35, true, ""},
    {"Button4", 648, 221, 42, 35, true, "&Koniec"},
    {"Panel12", 142, 63, 319, 121, false, ""},
    {"Panel13", 16, 8, 286, 33, true, "V zozname sa už nenachádzajú žiadne záznamy."},
    {"Panel14", 63, 40, 192, 25, true, "Chceš zmazať skupinu(y)?"},
    {"Button6", 87, 79, 57, 25, true, "Án&o "},
    {"Button7", 175, 79, 55, 25, true, "&Nie"},
    {"Panel20", 0, 32, 537, 158, false, ""},
    {"GroupBox1", 8, 8, 405, 138, true, " Klávesové skratky "},
    {"StaticText1", 8, 23, 162, 17, true, "CTRL+RIGHT - prepne na hľadaj"},
    {"StaticText3", 8, 40, 190, 17, true, "CTRL+LEFT - späť z hľadaj na  písanie"},
    {"StaticText2", 8, 56, 182, 17, true, "CTRL+HORE (DOLE) - zmena skupín"},
    {"StaticText4", 8, 71, 184, 17, true, "CTRL+PÍSMENO - vyhľadanie skupín"},
    {"StaticText5", 8, 87, 165, 17, true, "SHIFT+RIGHT - prepne na hľadaj"},
    {"StaticText6", 8, 103, 193, 17, true, "SHIFT+LEFT - späť z hľadaj na  písanie"},
    {"StaticText7", 8, 119, 192, 17, true, "SHIFT+HORE (DOLE) - zmena položiek"},
    {"StaticText8", 230, 23, 142, 17, true, "CTRL+RIGHT - minimalizácia"},
    {"StaticText9", 230, 40, 163, 17, true, "CTRL+HOME (END) - prezeranie "},
    {"StaticText10", 335, 56, 66, 17, true, "vyhľadaných"},
    {"StaticText11", 335, 71, 43, 17, true, "položiek"},
    {"Panel28", 0, 0, 405, 144, false, ""},
    {"Image3", 214, 16, 131, 105, true, ""},
    {"Panel29", 48, 24, 88, 33, true, nullptr},
    {"Panel30", 63, 64, 58, 24, true, nullptr},
    {"Panel31", 40, 95, 97, 34, true, nullptr},
    {"Panel23", 426, 8, 104, 24, true, "Brevalo 1.4w"},
    {"Panel26", 452, 56, 56, 21, true, "2004"},
    {"Panel25", 426, 79, 104, 21, true, nullptr},
    {"Panel21", 436, 95, 32, 21, true, "Qel"},
    {"Panel22", 467, 95, 49, 21, true, "Software"},
    {"Panel27", 444, 119, 64, 21, true, "OK"},
    {"RichEdit1", 0, 32, 537, 159, false, ""},
    {"Panel16", 437, 130, 96, 57, false, ""},
    {"Panel17", 1, 1, 94, 17, true, "Počet A4"},
    {"SpeedButton11", 192, 190, 121, 32, false, "Importuj označené do označenej skupiny."},
    {"Panel33", 324, 196, 125, 21, false, "Importovať?"},
    {"DriveComboBox1", 0, 221, 113, 19, false, ""},
    {"DirectoryListBox1", 120, 221, 281, 33, false, ""},
    {"FileListBox1", 408, 221, 121, 33, false, ""},
    {"ComboBox1", 544, 221, 57, 21, false, ""},
};

} // namespace

// Walks the table and stops at the first control that cannot be found, since the later checks
// dereference it. Wrong places, visibility or texts are only recorded, so one run reports all of
// them, each tagged with the control's name.
TEST_F(FormTest, EveryControlStandsWhereTheFormPutsIt) {
    Start();
    for (const Placed& c : kControls) {
        // findChild searches the whole tree below the form by object name, so controls nested in
        // panels are found without naming their parents.
        auto* w = f()->Widget()->findChild<QWidget*>(c.name);
        ASSERT_TRUE(w) << c.name;
        EXPECT_EQ(w->geometry(), QRect(c.x, c.y, c.w, c.h)) << c.name;
        // isHidden() reports the widget's own state, whereas isVisible() would be false for each
        // child of a hidden panel and contradict the table.
        EXPECT_EQ(!w->isHidden(), c.visible) << c.name;
        // The null test has to come first, because the second test reads the first character.
        if (!c.text || !*c.text) continue;
        // The text is the caption where the control has one, else its hint,
        // which is also what a screen reader hears as its description.
        auto* control = platform::ControlOf(w);
        ASSERT_TRUE(control) << c.name;
        // The control holds its text as an AnsiString, so the literal goes through cp before the
        // comparison. The accessible description is a QString, and there the same literal is read
        // as UTF-8; this source must therefore stay UTF-8.
        const AnsiString want = cp(c.text);
        EXPECT_TRUE(control->Caption() == want || control->Hint() == want) << c.name;
        // A text matched by the caption alone says nothing about the description, so the
        // description is checked only when the hint is what matched.
        if (control->Hint() == want) {
            EXPECT_EQ(w->accessibleDescription(), QString::fromUtf8(c.text)) << c.name;
        }
    }
}

namespace {

// Fonts and colours as the form gives them (colours as the form's integers).
struct Look {
    const char* name;
    const char* font;
    // Negative as in Windows fonts: the size of the characters in pixels without the extra
    // leading. CheckListBox1 has -12 here, and the start-state test finds it drawn at pixel size
    // 12.
    int height;
    bool bold;
    TColor fontColor;
    TColor color;
};

// TColor keeps red in the lowest byte, then green, then blue, the reverse of the usual web order.
// kOrange is 33023 = 0x0080FF, which gives red 255, green 128, blue 0.
constexpr TColor kLime = 65280, kYellow = 65535, kOrange = 33023, kLightBlue = 16744576, kTeal = 12499478;

// Font names are those the form asks for, not the substitutes that are drawn.
const Look kLooks[] = {
    {"Edit1", "MS Sans Serif", -11, false, clWindowText, kTeal},
    {"Edit2", "MS Sans Serif", -11, false, clWindowText, kTeal},
    {"Edit3", "MS Sans Serif", -11, false, clWindowText, kTeal},
    {"Panel32", "Courier New CE", -13, true, kOrange, clBlack},
    {"Panel7", "MS Sans Serif", -13, true, kLime, clBlack},
    {"Panel8", "MS Sans Serif", -13, true, kYellow, clBlack},
    {"Panel9", "Courier New CE", -11, false, kOrange, clBlack},
    {"Panel10", "MS Sans Serif", -16, false, clWindowText, clBtnFace},
    {"CheckListBox1", "Courier New CE", -12, false, kLime, clBlack},
    {"ListBox2", "Courier New CE", -12, true, kLightBlue, clBlack},
    {"Panel5", "Courier New CE", -13, true, kLime, clBlack},
    {"Panel1", "MS Sans Serif", -11, false, kYellow, clBlack},
    {"Panel6", "Courier New CE", -13, true, kOrange, clBlack},
    {"Panel15", "Times New Roman CE", -13, true, kLightBlue, clBlack},
    {"Panel11", "Times New Roman CE", -13, true, kLightBlue, clBlack},
    {"Panel18", "MS Sans Serif", -13, false, kYellow, clBlack},
    {"Panel19", "Courier New CE", -13, true, kOrange, clBlack},
    {"ListBox3", "Courier New CE", -12, false, kYellow, clBlack},
    {"Panel3", "MS Sans Serif", -13, true, kYellow, clBlack},
};

} // namespace

TEST_F(FormTest, FontsColoursAndBevelsAreTheForms) {
    Start();
    for (const Look& l : kLooks) {
        auto* control = platform::ControlOf(f()->Widget()->findChild<QWidget*>(l.name));
        ASSERT_TRUE(control) << l.name;
        // Read from the control, not from its widget: the widget's QFont may carry a substitute
        // family, while this keeps the form's own name.
        const TFont& font = control->Font();
        EXPECT_EQ(font.Name, l.font) << l.name;
        EXPECT_EQ(font.Height, l.height) << l.name;
        EXPECT_EQ(font.Bold, l.bold) << l.name;
        EXPECT_EQ(font.Color, l.fontColor) << l.name;
        EXPECT_EQ(control->Color(), l.color) << l.name;
    }
    // Panels are raised unless the form says otherwise.
    for (TPanel* p : {f()->Panel7, f()->Panel8, f()->Panel9, f()->Panel2, f()->Panel4})
        EXPECT_EQ(p->BevelOuter(), TBevel::None) << p->Name();
    for (TPanel* p : {f()->Panel10, f()->Panel5, f()->Panel1, f()->Panel19, f()->Panel3})
        EXPECT_EQ(p->BevelOuter(), TBevel::Raised) << p->Name();
}

TEST_F(FormTest, MaskBoxTakesTypedText) {
    Start();
    // The cast is unchecked, so it relies on ComboBox1 being backed by a QComboBox.
    auto* combo = static_cast<QComboBox*>(f()->ComboBox1->Widget());
    EXPECT_TRUE(combo->isEditable());
    EXPECT_EQ(f()->ComboBox1->Text(), "*.txt");
    EXPECT_EQ(f()->ComboBox1->ItemCount(), 6);
}

TEST_F(FormTest, StartingStatesOfButtonsAndFonts) {
    Start();
    // The accelerator test depends on this state: Alt+O must do nothing there because Button2
    // starts disabled.
    EXPECT_FALSE(f()->Button2->Enabled());
    EXPECT_FALSE(f()->SpeedButton6->Enabled());
    EXPECT_FALSE(f()->SpeedButton4->Enabled());
    EXPECT_FALSE(f()->SpeedButton8->Enabled());
    EXPECT_FALSE(f()->SpeedButton11->Enabled());
    // The default button answers Enter, and the cancel button below answers Escape.
    EXPECT_TRUE(f()->Button1->Default());
    EXPECT_TRUE(f()->Button4->Cancel());
    EXPECT_EQ(f()->Edit1->MaxLength(), 15);
    EXPECT_EQ(f()->Edit2->MaxLength(), 54);
    // Room for one full record: a leading space, a 15-character key, " - " and a 54-character text
    // make 1 + 15 + 3 + 54 = 73. A change to either limit above changes this one too.
    EXPECT_EQ(f()->Edit3->MaxLength(), 73);
    // The legibility tests assert the same row heights, 15 and 12, so a new height has to be
    // changed in both places.
    EXPECT_EQ(f()->CheckListBox1->ItemHeight(), 15);
    EXPECT_EQ(f()->ListBox2->ItemHeight(), 12);
    EXPECT_TRUE(f()->ListBox2->MultiSelect());
    EXPECT_TRUE(f()->CheckListBox1->Sorted());
    // Fonts by their form names, drawn with the metric-compatible substitutes.
    const QFontInfo mono(f()->CheckListBox1->Widget()->font());
    // QFontInfo tells which font was really resolved, not the one requested, so these checks need
    // the Liberation fonts installed on the machine that runs them.
    EXPECT_EQ(mono.family(), "Liberation Mono");
    EXPECT_EQ(mono.pixelSize(), 12);
    EXPECT_EQ(QFontInfo(f()->Panel15->Widget()->font()).family(), "Liberation Serif");
    EXPECT_EQ(QFontInfo(f()->Edit1->Widget()->font()).family(), "Liberation Sans");
    // A screen reader hears what the user sees, never the control's name.
    auto name = [](TControl* c) { return QAccessible::queryAccessibleInterface(c->Widget())->text(QAccessible::Name); };
    auto description = [](TControl* c) {
        return QAccessible::queryAccessibleInterface(c->Widget())->text(QAccessible::Description);
    };
    EXPECT_EQ(name(f()->Panel10), "Skupiny");
    EXPECT_EQ(name(f()->Panel2), QString::fromUtf8("Hľadaj"));
    EXPECT_EQ(name(f()->StaticText1), QString::fromUtf8("CTRL+RIGHT - prepne na hľadaj"));
    // Edit1 has no caption, so its hint is what reaches the reader, as the description.
    EXPECT_EQ(description(f()->Edit1), "max. 15");
    EXPECT_EQ(description(f()->SpeedButton7), QString::fromUtf8("Ozač všetky"));
}

TEST_F(FormTest, AcceleratorsPressVisibleEnabledButtons) {
    Start();
    // Both fields are filled first so that Alt+P has a record to add; the zero count after Alt+O
    // then shows that the key did nothing, not that the input was empty.
    f()->Edit1->SetText("k");
    f()->Edit2->SetText("t");
    KeyClick(f()->Edit2->Widget(), Qt::Key_O, Qt::AltModifier); // "&O.K." is disabled
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 0);
    // Button1's caption is "&Pridaj". The key goes to an edit field, not to the button, so the
    // accelerator has to work while another control has the keyboard.
    KeyClick(f()->Edit2->Widget(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 1);
    KeyClick(f()->Edit1->Widget(), Qt::Key_N, Qt::AltModifier); // "&Nie" is hidden
    EXPECT_TRUE(f()->Widget()->isVisible());
    // Alt+K presses Button4, "&Koniec", which takes the window away. It has to come last, as the
    // earlier steps need the window showing.
    KeyClick(f()->Edit1->Widget(), Qt::Key_K, Qt::AltModifier);
    EXPECT_FALSE(f()->Widget()->isVisible());
}

// A start-up that cannot prepare its files ends the program: the error
// leaves the constructor, and nothing of the half-made form stays behind.
TEST_F(FormTest, StartUpThatCannotWriteRaises) {
    // The blocker must exist before Start(), which is why it is made here first. A plain file
    // holding the name DATA keeps a directory of that name from being created.
    QFile blocker(QString::fromStdString(WorkDir() + "/DATA"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the directory should be
    blocker.close();
    EXPECT_THROW(Start(), EFileError);
    // The fixture must not be left with a form after the throw, so f() still gives null.
    EXPECT_EQ(f(), nullptr);
}
