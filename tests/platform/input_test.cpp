// Where key and mouse events go: to one control, in the form library's order.
#include "platform/components.h"
#include "platform/controls.h"
#include "platform_fixture.h"

namespace {

// An outer panel holding an inner panel, a button, a disabled button and an
// edit inside the outer panel; every control logs its mouse moves, clicks,
// double clicks and keys by name.
class InputTest : public PlatformTest {
protected:
    TPanel* outer = nullptr;
    TPanel* inner = nullptr;
    TButton* button = nullptr;
    TButton* disabled = nullptr;
    TEdit* edit = nullptr;

    void SetUp() override {
        PlatformTest::SetUp();
        outer = Place<TPanel>(form, "outer", 10, 10, 120, 120);
        inner = Place<TPanel>(outer, "inner", 10, 10, 40, 40);
        edit = Place<TEdit>(outer, "edit", 10, 80, 100, 21);
        button = Place<TButton>(form, "button", 150, 10, 60, 25);
        disabled = Place<TButton>(form, "disabled", 150, 50, 60, 25);
        disabled->SetEnabled(false);
        for (TControl* c : std::vector<TControl*>{form, outer, inner, edit, button, disabled}) {
            const std::string n = c->Name();
            c->OnMouseMove = [this, n](TObject*, TShiftState, int, int) { Log.push_back("move " + n); };
            c->OnClick = Logs("click " + n);
            c->OnDblClick = Logs("dblclick " + n);
            if (auto* w = dynamic_cast<TWinControl*>(c)) {
                w->OnKeyDown = [this, n](TObject*, WORD&, TShiftState) { Log.push_back("down " + n); };
                w->OnKeyUp = [this, n](TObject*, WORD&, TShiftState) { Log.push_back("up " + n); };
            }
        }
        ShowForm();
    }
};

TEST_F(InputTest, MouseMoveReachesOnlyTheControlUnderThePointer) {
    struct Case {
        QPoint at;
        const char* want;
    } cases[] = {
        {{30, 30}, "move inner"},      // inside the inner panel, inside the outer one
        {{100, 40}, "move outer"},     // the outer panel's own surface
        {{60, 95}, "move edit"},       // an edit on a panel
        {{170, 20}, "move button"},    // a button on the form
        {{170, 60}, "move TestForm"},  // a disabled button passes the mouse to its parent
        {{280, 180}, "move TestForm"}, // the form's free area
    };
    for (const Case& c : cases) {
        Log.clear();
        MoveTo(c.at);
        EXPECT_EQ(Log, std::vector<std::string>{c.want}) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(InputTest, ClicksAndDoubleClicksReachOnlyTheControlClicked) {
    ClickAt({30, 30});
    EXPECT_EQ(Log, std::vector<std::string>{"click inner"});
    Log.clear();
    Mouse(form, QEvent::MouseButtonDblClick, {30, 30}, Qt::LeftButton);
    Mouse(form, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton);
    EXPECT_EQ(Log, (std::vector<std::string>{"dblclick inner", "click inner"}));
    Log.clear();
    // Pressed on the inner panel, released outside it: no click.
    Mouse(form, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
    QWidget* w = inner->Widget();
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(90, 30), w->mapToGlobal(QPointF(90, 30)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    EXPECT_TRUE(Log.empty()) << Log.front();
}

TEST_F(InputTest, KeysReachOnlyTheFocusedControl) {
    edit->SetFocus();
    // Ctrl alone is a key the edit does not take: Qt hands it on to the
    // panel and the form, which must not hear of it.
    Press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(Log, (std::vector<std::string>{"down edit", "up edit"}));
}

TEST_F(InputTest, KeyDownRunsBeforeTheWidgetAndAZeroKeySwallowsIt) {
    edit->SetFocus();
    edit->OnKeyDown = [](TObject*, WORD& key, TShiftState) {
        if (key == 'X') key = 0;
    };
    Press(Qt::Key_A, Qt::NoModifier, "a");
    Press(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(edit->Text(), "a");
}

// Enter and Escape: the default and cancel buttons, unless the focused
// control takes the key; a button that cannot be pressed does nothing.
class DialogKeyTest : public PlatformTest {
public:
    TButton* ok = nullptr;
    TButton* cancel = nullptr;
    TButton* other = nullptr;
    TEdit* edit = nullptr;
    TRichEdit* text = nullptr;

    void SetUp() override {
        PlatformTest::SetUp();
        edit = Place<TEdit>(form, "edit", 10, 10, 100, 21);
        text = Place<TRichEdit>(form, "text", 10, 40, 100, 60);
        ok = Place<TButton>(form, "ok", 150, 10, 60, 25);
        cancel = Place<TButton>(form, "cancel", 150, 40, 60, 25);
        other = Place<TButton>(form, "other", 150, 70, 60, 25);
        ok->SetDefault(true);
        cancel->SetCancel(true);
        ok->OnClick = Logs("ok");
        cancel->OnClick = Logs("cancel");
        other->OnClick = Logs("other");
        edit->OnKeyDown = [this](TObject*, WORD& k, TShiftState) { Log.push_back("down " + std::to_string(k)); };
        ShowForm();
    }
};

TEST_F(DialogKeyTest, EnterAndEscapeGoWhereTheFormLibrarySends) {
    struct Case {
        const char* what;
        std::function<void(DialogKeyTest&)> prepare;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"Enter in an edit presses the default button",
         [](DialogKeyTest& t) { t.edit->SetFocus(); },
         Qt::Key_Return,
         Qt::NoModifier,
         {"ok"}},
        {"keypad Enter too", [](DialogKeyTest& t) { t.edit->SetFocus(); }, Qt::Key_Enter, Qt::KeypadModifier, {"ok"}},
        {"Escape presses the cancel button",
         [](DialogKeyTest& t) { t.edit->SetFocus(); },
         Qt::Key_Escape,
         Qt::NoModifier,
         {"cancel"}},
        {"a disabled default button: the key goes to the control",
         [](DialogKeyTest& t) {
             t.ok->SetEnabled(false);
             t.edit->SetFocus();
         },
         Qt::Key_Return,
         Qt::NoModifier,
         {"down 13"}},
        {"a hidden cancel button likewise",
         [](DialogKeyTest& t) {
             t.cancel->Hide();
             t.edit->SetFocus();
         },
         Qt::Key_Escape,
         Qt::NoModifier,
         {"down 27"}},
        {"with Shift held it is a plain key",
         [](DialogKeyTest& t) { t.edit->SetFocus(); },
         Qt::Key_Return,
         Qt::ShiftModifier,
         {"down 13"}},
        {"a focused button is the one Enter presses",
         [](DialogKeyTest& t) { t.other->SetFocus(); },
         Qt::Key_Return,
         Qt::NoModifier,
         {"other"}},
        {"a multi-line text keeps Enter",
         [](DialogKeyTest& t) { t.text->SetFocus(); },
         Qt::Key_Return,
         Qt::NoModifier,
         {}},
        {"but not Escape", [](DialogKeyTest& t) { t.text->SetFocus(); }, Qt::Key_Escape, Qt::NoModifier, {"cancel"}},
    };
    for (const Case& c : cases) {
        ok->SetEnabled(true);
        cancel->Show();
        c.prepare(*this);
        Log.clear();
        Press(c.key, c.mods);
        EXPECT_EQ(Log, c.want) << c.what;
    }
}

TEST_F(DialogKeyTest, AltLetterPressesTheButtonWhoseCaptionMarksIt) {
    ok->SetCaption("&Pridaj");
    cancel->SetCaption("&Koniec");
    other->SetCaption("Tom && &Jerry");
    edit->SetFocus();
    Press(Qt::Key_P, Qt::AltModifier);
    Press(Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(Log, (std::vector<std::string>{"down 80", "ok", "down 74", "other"}));
    EXPECT_EQ(edit->Text(), "") << "the letter is not typed";

    Log.clear();
    ok->SetEnabled(false);
    cancel->Hide();
    Press(Qt::Key_P, Qt::AltModifier);
    Press(Qt::Key_K, Qt::AltModifier);
    Press(Qt::Key_T, Qt::AltModifier); // "&&" is a plain ampersand
    EXPECT_EQ(Log, (std::vector<std::string>{"down 80", "down 75", "down 84"})) << "no button pressed";
}

} // namespace
