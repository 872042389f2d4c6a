// Edit fields, check boxes and what screen readers are told.
#include "platform/controls.h"
#include "platform_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

namespace {

class EditTest : public PlatformTest {
protected:
    TEdit* edit = nullptr;
    int changes = 0;
    void SetUp() override {
        PlatformTest::SetUp();
        edit = Place<TEdit>(form, "edit", 10, 10, 200, 21);
        edit->OnChange = [this](TObject*) { ++changes; };
        ShowForm();
        edit->SetFocus();
    }
    QLineEdit* line() const { return edit->LineEdit(); }
    // What a paste or a drop does: insert at the cursor, replacing a selection.
    void Paste(const QString& text) const { line()->insert(text); }
    std::string shown() const { return line()->text().toStdString(); }
};

TEST_F(EditTest, OnChangeRunsOnlyWhenTheTextReallyChanges) {
    edit->SetText("abc");
    EXPECT_EQ(changes, 1);
    edit->SetText("abc");
    EXPECT_EQ(changes, 1) << "the same text again";
    Press(Qt::Key_End);
    Press(Qt::Key_D, Qt::NoModifier, "d");
    EXPECT_EQ(changes, 2);
    Paste(QString::fromUtf8("\u65E5")); // no Windows-1250 byte: refused
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(edit->Text(), "abcd");
}

// The limit holds for typing; text set by program stays whole and is
// edited from there.
TEST_F(EditTest, MaxLengthLimitsTypingOnly) {
    edit->SetMaxLength(73);
    const AnsiString ninety(90, 'x');
    edit->SetText(ninety);
    EXPECT_EQ(edit->Text(), ninety);
    EXPECT_EQ(shown(), ninety) << "shown whole";

    line()->setCursorPosition(90);
    Press(Qt::Key_Backspace);
    EXPECT_EQ(edit->Text().size(), 89u) << "one Backspace takes one character";
    Press(Qt::Key_Y, Qt::NoModifier, "y");
    EXPECT_EQ(edit->Text(), AnsiString(89, 'x')) << "no typing beyond the limit";

    edit->SetMaxLength(14);
    EXPECT_EQ(edit->Text().size(), 89u) << "a new limit cuts nothing";
    EXPECT_EQ(shown().size(), 89u);

    edit->SetText("");
    edit->SetMaxLength(5);
    for (char c : std::string("abcdefg")) Press(Qt::Key(Qt::Key_A + (c - 'a')), Qt::NoModifier, QString(QChar(c)));
    EXPECT_EQ(edit->Text(), "abcde");
    edit->SetText("ab");
    line()->setCursorPosition(1);
    Paste("12345");
    EXPECT_EQ(edit->Text(), "a123b") << "a paste keeps what fits";
}

// A paste keeps the text on one line and in the code page: line breaks
// become spaces, NUL goes, a character the code page lacks becomes its
// nearest letter or goes; never is the whole paste refused.
TEST_F(EditTest, APasteKeepsWhatTheFieldCanHold) {
    struct Case {
        const char* before;
        int cursor;
        QString paste;
        const char* want;
        int cursorAfter;
    } cases[] = {
        {"", 0, "first line\nsecond line", "first line second line", 22},
        {"", 0, "a\r\nb", "a b", 3},
        {"", 0, "a\rb\n", "a b ", 4},
        {"", 0, QString("a") + QChar(0) + "b", "ab", 2},
        {"XY", 1, "1\n2", "X1 2Y", 4},
        {"XY", 1, QString::fromUtf8("Zürich, Øresund"), "XZürich, OresundY", 16},
        {"XY", 2, QString::fromUtf8("😀 ok 👍"), "XY ok ", 6},
        {"kľúč", 4, QString::fromUtf8("\n中"), "kľúč ", 5},
        {"", 0, QString::fromUtf8("😀"), "", 0},
    };
    for (const Case& c : cases) {
        edit->SetText(platform::Cp1250(c.before));
        line()->setCursorPosition(c.cursor);
        Paste(c.paste);
        EXPECT_EQ(edit->Text(), platform::Cp1250(c.want)) << c.want;
        EXPECT_EQ(shown(), c.want);
        EXPECT_EQ(line()->cursorPosition(), c.cursorAfter) << c.want;
    }

    // Ctrl+V from the clipboard, up to the limit.
    edit->SetText("");
    edit->SetMaxLength(6);
    QApplication::clipboard()->setText(QString::fromUtf8("Ø😀resund"));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown(), "Oresun");
}

// A look set while a control is hidden is there when it shows, on the
// controls standing on a panel as well; one set while it shows, at once.
TEST_F(PlatformTest, ALookSetWhileHiddenIsThereWhenTheControlShows) {
    ShowForm();
    auto* panel = Place<TPanel>(form, "panel", 10, 10, 150, 60);
    panel->Hide();
    auto* on = Place<TPanel>(panel, "on", 5, 5, 60, 20);
    TFont bold;
    bold.Bold = true;
    for (TPanel* p : {panel, on}) {
        p->SetColor(clBlack);
        p->SetFont(bold);
        p->SetBevelOuter(TBevel::Lowered);
    }
    auto widget = [this](const char* name) { return form->Widget()->findChild<QLabel*>(name); };
    panel->Show();
    for (const char* name : {"panel", "on"}) {
        QLabel* l = widget(name);
        ASSERT_NE(l, nullptr) << name;
        EXPECT_TRUE(l->isVisible()) << name;
        EXPECT_EQ(l->palette().color(QPalette::Window), QColor(Qt::black)) << name;
        EXPECT_TRUE(l->font().bold()) << name;
        EXPECT_EQ(l->frameShadow(), QFrame::Sunken) << name;
    }
    on->SetColor(clWhite);
    EXPECT_EQ(widget("on")->palette().color(QPalette::Window), QColor(Qt::white)) << "shown: at once";
}

TEST_F(PlatformTest, CheckBoxClickRunsForUserClicksAndRealChangesByProgram) {
    auto* box = Place<TCheckBox>(form, "box", 10, 10, 17, 14);
    box->OnClick = Logs("click");
    ShowForm();
    box->SetChecked(false);
    EXPECT_TRUE(Log.empty()) << "already unchecked";
    box->SetChecked(true);
    EXPECT_EQ(Log.size(), 1u);
    ClickAt({18, 16});
    EXPECT_EQ(Log.size(), 2u);
    EXPECT_FALSE(box->Checked());
}

TEST_F(PlatformTest, ControlsWithoutACaptionAreNamedByTheirHint) {
    auto* glyph = Place<TSpeedButton>(form, "glyph", 10, 10, 17, 17);
    glyph->SetHint("Vyma\x9e ozna\xe8\x65n\xe9"); // Windows-1250
    auto* box = Place<TCheckBox>(form, "box", 40, 10, 17, 14);
    box->SetHint("V\x9e\x64y navrchu");
    auto* button = Place<TButton>(form, "button", 80, 10, 60, 25);
    button->SetHint("a hint");
    button->SetCaption("&Pridaj");
    EXPECT_EQ(glyph->Widget()->accessibleName(), QString::fromUtf8("Vymaž označené"));
    EXPECT_EQ(box->Widget()->accessibleName(), QString::fromUtf8("Vždy navrchu"));
    EXPECT_EQ(button->Widget()->accessibleName(), QString()) << "a caption names itself";
}

} // namespace
