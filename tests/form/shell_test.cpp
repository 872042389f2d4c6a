// Keyboard shortcuts, minimising to the notification area and the help and
// about panel.
#include "form/form_fixture.h"
#include "platform/shell.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

namespace {

// Two groups with short records. The tests send key and mouse events to the real widgets and look
// at the focus, the files and a notification area provided for tests, which a test switches on or
// off with UseTestNotificationArea.
class Shell : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{cp("Práca"), {"a1", "a2"}}, {"B", {"b1"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "0 1");
    }
    void TearDown() override {
        // The form goes first, while the notification area it may have an icon in is still there.
        // The area outlives a single test, so it is then reset for the next one.
        FormTest::TearDown();
        platform::ResetNotificationArea();
    }
    // The mouse moved to a point of a control, delivered to the widget under it.
    void MoveMouseTo(TControl* c, QPoint p) {
        QWidget* window = f()->Widget();
        // The point is given in the control's coordinates, but the widget that gets the event is
        // looked up in the window's, since a child may cover the control at that point.
        const QPoint at = c->Widget()->mapTo(window, p);
        QWidget* w = window->childAt(at);
        // childAt returns null where no child lies, and the event then goes to the window itself.
        if (!w) w = window;
        const QPoint local = w->mapFrom(window, at);
        QMouseEvent e(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // Which of the fields and lists has the focus.
    std::string Focused() const {
        // Gives the name of the one that has the focus, or "?" if it is on none of these six, so a
        // failed comparison still says something.
        for (TWinControl* c : std::initializer_list<TWinControl*>{f()->Edit1, f()->Edit2, f()->Edit3, f()->ListBox2,
                                                                  f()->CheckListBox1, f()->ListBox3})
            if (c->Focused()) return c->Name();
        return "?";
    }
};

TEST_F(Shell, KeysInTheFieldsMoveTheFocus) {
    Start();
    struct Case {
        const char* field;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* focused;
    };
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // Rows at the edge of a range are there on purpose: Ctrl+B and Ctrl+F11 go to the group list,
    // while Ctrl+A and Ctrl+F12 stay put. With two modifiers the last matching rule wins:
    // Ctrl+Shift+Up in Edit1 matches the group list for Ctrl and then the record list for Shift,
    // so it ends in CheckListBox1.
    const Case cases[] = {
        {"Edit1", Qt::Key_Right, ctrl, "Edit3"},
        {"Edit2", Qt::Key_Right, ctrl, "Edit3"},
        {"Edit1", Qt::Key_Right, shift, "Edit3"},
        {"Edit1", Qt::Key_Up, ctrl, "ListBox2"},
        {"Edit2", Qt::Key_Down, ctrl, "ListBox2"},
        {"Edit3", Qt::Key_Down, ctrl, "ListBox2"},
        {"Edit1", Qt::Key_B, ctrl, "ListBox2"},
        {"Edit1", Qt::Key_Z, ctrl, "ListBox2"},
        {"Edit1", Qt::Key_A, ctrl, "Edit1"}, // the letter range starts at B
        {"Edit2", Qt::Key_F5, ctrl, "ListBox2"},
        {"Edit2", Qt::Key_F11, ctrl, "ListBox2"},
        {"Edit2", Qt::Key_F12, ctrl, "Edit2"},
        {"Edit1", Qt::Key_5, ctrl, "Edit1"},                            // the digit row
        {"Edit1", Qt::Key_5, ctrl | Qt::KeypadModifier, "ListBox2"},    // the keypad
        {"Edit1", Qt::Key_Plus, ctrl | Qt::KeypadModifier, "ListBox2"}, // its operators
        {"Edit3", Qt::Key_B, ctrl, "ListBox2"},
        {"Edit1", Qt::Key_Home, ctrl, "ListBox3"},
        {"Edit3", Qt::Key_End, ctrl, "ListBox3"},
        {"Edit1", Qt::Key_Down, shift, "CheckListBox1"},
        {"Edit2", Qt::Key_Up, shift, "CheckListBox1"},
        {"Edit3", Qt::Key_Down, shift, "CheckListBox1"},
        {"Edit3", Qt::Key_Left, ctrl, "Edit1"},
        {"Edit3", Qt::Key_Left, alt, "Edit1"},
        {"Edit3", Qt::Key_Left, shift, "Edit3"}, // no shortcut: the selection grows
        {"Edit3", Qt::Key_Right, shift, "Edit3"},
        {"Edit1", Qt::Key_Left, ctrl, "Edit1"},
        {"Edit2", Qt::Key_Home, Qt::NoModifier, "Edit2"},
        // Several modifiers: each matching row in the field's order.
        {"Edit1", Qt::Key_Up, ctrl | shift, "CheckListBox1"},
        {"Edit3", Qt::Key_Down, ctrl | shift, "CheckListBox1"},
        {"Edit2", Qt::Key_Right, ctrl | shift, "Edit3"},
        {"Edit3", Qt::Key_Left, ctrl | alt, "Edit1"},
    };
    for (const Case& c : cases) {
        TEdit* field = std::string(c.field) == "Edit1"   ? f()->Edit1
                       : std::string(c.field) == "Edit2" ? f()->Edit2
                                                         : f()->Edit3;
        // The case before may have left the focus anywhere, so it is set anew.
        field->SetFocus();
        // A press without its release: letting go of the modifier can move the focus back to
        // Edit1, so the focus is read while the keys are still down.
        KeyPress(field->Widget(), c.key, c.mods);
        EXPECT_EQ(Focused(), c.focused) << c.field << " key " << std::hex << c.key << " mods " << c.mods;
        // Let go of the modifiers where the focus is now.
        if (QWidget* w = QApplication::focusWidget()) KeyRelease(w, c.key, Qt::NoModifier);
    }
}

TEST_F(Shell, AShortcutStillActsInItsField) {
    Start();
    TypeInto(f()->Edit3, "hlad");
    TypeInto(f()->Edit1, "abc");
    // With the cursor at the start, Shift+Right selects exactly the "a".
    f()->Edit1->LineEdit()->setCursorPosition(0);
    KeyPress(f()->Edit1->Widget(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Focused(), "Edit3");
    EXPECT_EQ(f()->Edit3->LineEdit()->selectedText(), "hlad") << "the edit line's text selected";
    EXPECT_EQ(f()->Edit1->LineEdit()->selectedText(), "a") << "and Shift+Right still selected in the key";
}

// Ctrl+C and Ctrl+X lie in the letter range: the focus goes to the group
// list, and the field still copies or cuts the selection the key found.
TEST_F(Shell, CopyAndCutStillWorkWhereTheFocusMovesAway) {
    Start();
    struct Case {
        const char* field;
        Qt::Key key;
        const char* clipboard; // UTF-8
        const char* left;      // the field's text afterwards, UTF-8
    };
    // A copy leaves the text and a cut empties it, in each of the three fields. The accented words
    // also check the way from Windows-1250 to the clipboard's Unicode.
    const Case cases[] = {
        {"Edit1", Qt::Key_C, "kľúč", "kľúč"},     {"Edit1", Qt::Key_X, "kľúč", ""},
        {"Edit2", Qt::Key_C, "text", "text"},     {"Edit2", Qt::Key_X, "text", ""},
        {"Edit3", Qt::Key_C, "hľadaj", "hľadaj"}, {"Edit3", Qt::Key_X, "hľadaj", ""},
    };
    for (const Case& c : cases) {
        TEdit* field = std::string(c.field) == "Edit1"   ? f()->Edit1
                       : std::string(c.field) == "Edit2" ? f()->Edit2
                                                         : f()->Edit3;
        // A known text, so that a copy that did not happen cannot pass on what the case before
        // left there.
        QApplication::clipboard()->setText("before");
        field->SetText(cp(c.clipboard));
        field->SetFocus();
        field->SelectAll();
        KeyPress(field->Widget(), c.key, Qt::ControlModifier);
        EXPECT_EQ(Focused(), "ListBox2") << c.field << " Ctrl+" << char(c.key);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.clipboard) << c.field << " Ctrl+" << char(c.key);
        EXPECT_EQ(field->Text(), cp(c.left)) << c.field << " Ctrl+" << char(c.key);
        // The selection is dropped after the copy, not before it, or there would have been nothing
        // to copy.
        EXPECT_FALSE(field->LineEdit()->hasSelectedText()) << "a field without the focus shows no selection";
        // The release goes to the group list because the focus is there now; a real keyboard would
        // deliver it there as well.
        KeyRelease(f()->ListBox2->Widget(), Qt::Key_Control, Qt::NoModifier);
        EXPECT_EQ(Focused(), "Edit1") << "letting go of Ctrl returns to the key";
        field->SetText("");
    }

    // Part of a text: only that part.
    f()->Edit2->SetText("abcdef");
    f()->Edit2->SetFocus();
    // A negative length selects backwards from position 4, so characters 1 to 3 are selected and
    // the cursor ends at 1.
    f()->Edit2->LineEdit()->setSelection(4, -3); // "bcd", the cursor before it
    KeyPress(f()->Edit2->Widget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "bcd");
    EXPECT_EQ(f()->Edit2->Text(), "aef");
    KeyRelease(f()->ListBox2->Widget(), Qt::Key_Control, Qt::NoModifier);

    // In the edit line the jump still ends a record edit unwritten; what was
    // cut is on the clipboard.
    const std::string before = ReadData("velpar1.txt");
    DoubleClickLine(f()->CheckListBox1, 0);
    ASSERT_FALSE(f()->SearchMode);
    // Three things follow from one key: the text is cut, the focus moves to the group list, and
    // losing the focus ends the edit. The cut has to come first, because ending the edit empties
    // the field.
    KeyPress(f()->Edit3->Widget(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "a1");
    // The edit is ended on the timer, not within the key event, so SearchMode is checked after a
    // tick.
    Tick();
    EXPECT_TRUE(f()->SearchMode) << "the edit ended";
    EXPECT_EQ(f()->Edit3->Text(), "");
    // The emptied field must not be taken as the record's new text.
    EXPECT_EQ(ReadData("velpar1.txt"), before);
    KeyRelease(f()->ListBox2->Widget(), Qt::Key_Control, Qt::NoModifier);
}

TEST_F(Shell, ShortcutKeysEditNothing) {
    Start();
    TypeInto(f()->Edit1, "kluc");
    // Some of these are editing keys of a Qt line edit on some platforms, such as Ctrl+K for
    // deleting to the end of the line. They must not reach it here.
    for (Qt::Key k : {Qt::Key_U, Qt::Key_K, Qt::Key_D, Qt::Key_H, Qt::Key_W}) {
        f()->Edit1->SetFocus();
        // With text on both sides of the cursor, a deletion in either direction would show.
        f()->Edit1->LineEdit()->setCursorPosition(2);
        KeyClick(f()->Edit1->Widget(), k, Qt::ControlModifier);
        EXPECT_EQ(f()->Edit1->Text(), "kluc") << "Ctrl+" << char(k);
    }
    // An Alt+letter that presses no button types nothing ("&O.K." is off).
    KeyPress(f()->Edit1->Widget(), Qt::Key_O, Qt::AltModifier);
    KeyPress(f()->Edit1->Widget(), Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(f()->Edit1->Text(), "kluc");
}

TEST_F(Shell, BackspaceInAnEmptyTextFieldGoesBackToTheKey) {
    Start();
    TypeInto(f()->Edit2, "x");
    // What counts is whether the field was empty before the key: this one finds "x" and only
    // deletes it, the next finds nothing and moves on.
    KeyClick(f()->Edit2->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(f()->Edit2->Text(), "");
    EXPECT_EQ(Focused(), "Edit2") << "the first Backspace deletes";
    KeyClick(f()->Edit2->Widget(), Qt::Key_Backspace);
    EXPECT_EQ(Focused(), "Edit1");
}

TEST_F(Shell, HoldingCtrlVisitsTheResultsUntilItIsLetGo) {
    Start();
    f()->Edit1->SetFocus();
    KeyPress(f()->Edit1->Widget(), Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(Focused(), "ListBox3");
    // The release of End arrives with Ctrl still held, so the focus must stay in the results.
    KeyRelease(f()->ListBox3->Widget(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(Focused(), "ListBox3");
    KeyRelease(f()->ListBox3->Widget(), Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(Focused(), "Edit1");
}

TEST_F(Shell, EnterEscapeAndAcceleratorsFollowTheDefaultAndCancelButtons) {
    Start();
    // Record entry: Enter adds.
    TypeInto(f()->Edit1, "k");
    TypeInto(f()->Edit2, "t");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("velpar1.txt"), " k               - t\r\na1\r\na2\r\n");
    // The edit line edits: Enter and Alt+O commit.
    DoubleClickLine(f()->CheckListBox1, 0);
    ASSERT_FALSE(f()->SearchMode);
    f()->Edit3->SetText("a9");
    // Alt+O presses the commit button, whose accelerator works while a record is being edited and
    // is off otherwise.
    KeyClick(f()->Edit3->Widget(), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(f()->SearchMode);
    // An edited line keeps its place; sorted, "a9" would have come last.
    EXPECT_EQ(ReadData("velpar1.txt"), "a9\r\na1\r\na2\r\n") << "in the edited line's place";
    // The confirm panel asks: Escape is "&Nie", Alt+O "Án&o ".
    f()->SpeedButton1->Click();
    ASSERT_TRUE(f()->Panel12->Visible());
    // The key goes to the confirming button, yet Escape must still act as the panel's cancel
    // button and not press the one it was sent to.
    KeyClick(f()->Button6->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(f()->Panel12->Visible());
    EXPECT_TRUE(f()->Visible()) << "Escape answered the panel";
    EXPECT_EQ(f()->ListBox2->Items()->Count(), 2);
    f()->SpeedButton1->Click();
    // The same Alt+O as in the edit above now belongs to "Án&o ", since the panel is open.
    KeyClick(f()->Button6->Widget(), Qt::Key_O, Qt::AltModifier);
    EXPECT_EQ(f()->ListBox2->Items()->Count(), 1) << "the group deleted";
}

TEST_F(Shell, MinimisingWithTheOptionHidesToTheNotificationArea) {
    platform::UseTestNotificationArea(true);
    Start();
    // The option comes from the second number in NASTAV.ANO, set to 1 in SetUp.
    ASSERT_TRUE(f()->CheckBox2->Checked());
    f()->Edit1->SetFocus();
    // Ctrl+Right is the move to the edit line, so it is ruled out first; Alt+Right is the key that
    // minimises.
    KeyPress(f()->Edit1->Widget(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_TRUE(f()->Visible()) << "Ctrl+Right does not minimise";
    f()->Edit1->SetFocus();
    KeyPress(f()->Edit1->Widget(), Qt::Key_Right, Qt::AltModifier);
    // The window is hidden from the event queue, not within the key press, so the events have to
    // run before the check.
    QApplication::processEvents();
    EXPECT_FALSE(f()->Visible());
    auto icons = platform::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].id, 1006u);
    EXPECT_EQ(icons[0].window, f());
    EXPECT_STREQ(icons[0].icon, f()->Image1->PictureResource());
    // The tip begins with the name of the current group.
    EXPECT_EQ(icons[0].tip, cp("Práca") + " - Brevalo v. 1.4w");

    platform::ClickTrayIcon(f(), 1006, WM_LBUTTONUP);
    EXPECT_TRUE(f()->Visible());
    EXPECT_FALSE(f()->IsMinimized());
    EXPECT_TRUE(platform::TrayIcons().empty()) << "a left click restores and removes the icon";

    // Again, and the right button's menu.
    f()->Edit3->SetFocus();
    KeyPress(f()->Edit3->Widget(), Qt::Key_Right, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_FALSE(f()->Visible());
    platform::ClickTrayIcon(f(), 1006, WM_RBUTTONUP);
    QMenu* menu = f()->PopupMenu2->Menu();
    EXPECT_TRUE(menu->isVisible());
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf8("Obnoviť"));
    EXPECT_EQ(menu->actions()[1]->text(), "Koniec");
    // The menu is told which component it was opened for.
    EXPECT_EQ(f()->PopupMenu2->PopupComponent, f());
    EXPECT_FALSE(f()->Visible()) << "the menu only asks";
    // Triggering the Qt action must reach the same restore as the left click.
    menu->actions()[0]->trigger();
    EXPECT_TRUE(f()->Visible());
    EXPECT_TRUE(platform::TrayIcons().empty());

    f()->Edit1->SetFocus();
    KeyPress(f()->Edit1->Widget(), Qt::Key_Right, Qt::AltModifier);
    QApplication::processEvents();
    platform::ClickTrayIcon(f(), 1006, WM_RBUTTONUP);
    menu->hide();
    // Here the menu item is clicked through the program's own object, not through the Qt action as
    // above.
    f()->PopupMenu2->Items(1)->Click(); // "Koniec"
    Stop();
    EXPECT_TRUE(platform::TrayIcons().empty()) << "the end removes the icon";
}

// Un-minimising a window hidden to the notification area makes an X window
// manager iconify it once more from its old hints; that report, which comes
// before the window is active again, must not hide it a second time. Once
// the window is active, a minimising by the window manager counts again.
TEST_F(Shell, ARestoreFromTheNotificationAreaHoldsAgainstALateMinimisedReport) {
    platform::UseTestNotificationArea(true);
    Start();
    QWidget* window = f()->Widget();
    f()->Edit2->SetFocus();
    KeyPress(f()->Edit2->Widget(), Qt::Key_Right, Qt::AltModifier);
    QApplication::processEvents();
    ASSERT_FALSE(f()->Visible());

    platform::ClickTrayIcon(f(), 1006, WM_LBUTTONUP);
    // This sets the state as a report from the window system would, without asking that system for
    // anything. It comes right after the click, before the events have run, so the restore has to
    // be holding already.
    window->overrideWindowState(Qt::WindowMinimized); // the manager's late report
    QApplication::processEvents();
    EXPECT_TRUE(f()->Visible()) << "one click restores";
    EXPECT_TRUE(platform::TrayIcons().empty()) << "no new icon";
    // Then its normal state, and it activates the window as asked (the
    // offscreen platform activates nothing by itself).
    window->overrideWindowState(Qt::WindowNoState);
    // Activation is what ends the hold, so the minimising further down is obeyed again.
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    EXPECT_TRUE(HasFocus(f()->Edit2)) << "the focus where it was";

    window->overrideWindowState(Qt::WindowMinimized); // minimised by the title bar
    QApplication::processEvents();
    EXPECT_FALSE(f()->Visible());
    EXPECT_EQ(platform::TrayIcons().size(), 1u);

    // The same through "Obnoviť" and a second start.
    f()->MenuItem1Click(f()->MenuItem1);
    // The window was not activated after this restore, so the hold is on and the report is
    // ignored.
    window->overrideWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(f()->Visible()) << "Obnoviť";
    // The hold is against reports from the window manager; the program's own request still hides
    // the window.
    Application->Minimize();
    QApplication::processEvents();
    ASSERT_FALSE(f()->Visible());
    // A second start of the program shows the hidden window of the first, and this way of
    // restoring needs the hold too.
    f()->ShowForAnotherStart();
    window->overrideWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_TRUE(f()->Visible()) << "a second start";
    EXPECT_TRUE(platform::TrayIcons().empty());

    // Restored before the minimising was done: nothing is hidden.
    Application->Minimize();
    // Both calls come before the events run. The hiding left in the queue must notice that the
    // window has been restored, or it would vanish with no one having asked for it.
    Application->Restore();
    QApplication::processEvents();
    EXPECT_TRUE(f()->Visible());
    EXPECT_TRUE(platform::TrayIcons().empty());
}

TEST_F(Shell, MinimisingWithoutTheOptionOrWithoutANotificationAreaStaysOnTheTaskBar) {
    // The option is still on here; what is missing is a place for the icon, and a window hidden
    // without one could not be brought back.
    platform::UseTestNotificationArea(false);
    Start();
    f()->Edit1->SetFocus();
    KeyPress(f()->Edit1->Widget(), Qt::Key_Right, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(f()->Visible()) << "no notification area: the window stays reachable";
    EXPECT_TRUE(f()->IsMinimized());
    EXPECT_TRUE(platform::TrayIcons().empty());
    // The second half has to begin with a window that is not minimised.
    Application->Restore();

    platform::UseTestNotificationArea(true);
    QTest::mouseClick(f()->CheckBox2->Widget(), Qt::LeftButton);
    ASSERT_FALSE(f()->CheckBox2->Checked());
    // The click on the option is saved at once, not at the end of the program; it is the second
    // number that changes.
    EXPECT_EQ(ReadData("NASTAV.ANO"), "0 0");
    f()->Edit1->SetFocus();
    KeyPress(f()->Edit1->Widget(), Qt::Key_Right, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_TRUE(f()->Visible());
    EXPECT_TRUE(f()->IsMinimized());
    EXPECT_TRUE(platform::TrayIcons().empty());
}

TEST_F(Shell, AWindowHiddenToTheNotificationAreaComesBackWhenTheAreaGoes) {
    platform::UseTestNotificationArea(true);
    Start();
    Application->Minimize();
    QApplication::processEvents();
    ASSERT_FALSE(f()->Visible());
    // The timer looks whether the notification area still exists. With the area there a tick must
    // change nothing.
    Tick();
    EXPECT_FALSE(f()->Visible()) << "the area is there";
    platform::UseTestNotificationArea(false); // its host ended
    // The icon is gone with the area, so this tick has to show the window again, and not
    // minimised.
    Tick();
    EXPECT_TRUE(f()->Visible());
    EXPECT_FALSE(f()->IsMinimized());
}

TEST_F(Shell, TheTipIsCutTo63Characters) {
    // With " - Brevalo v. 1.4w", which has 18 characters, the whole tip would have 78. Cut to 63,
    // it keeps the 60 letters and " - ".
    const std::string name(60, 'n');
    WriteGroups({{name, {"a"}}});
    platform::UseTestNotificationArea(true);
    Start();
    Application->Minimize();
    QApplication::processEvents();
    EXPECT_FALSE(f()->Visible());
    ASSERT_EQ(platform::TrayIcons().size(), 1u);
    EXPECT_EQ(platform::TrayIcons()[0].tip, (name + " - Brevalo v. 1.4w").substr(0, 63));
}

TEST_F(Shell, TheHelpPanelAndItsOk) {
    Start();
    const TColor orange = RGB(255, 128, 0), violet = RGB(128, 96, 255);
    f()->SpeedButton9->Click();
    // A second click, which would close the panel if the button toggled it.
    f()->SpeedButton9->Click();
    EXPECT_TRUE(f()->Panel20->Visible()) << "Pomoc does not toggle";
    MoveMouseOver(f()->Panel27);
    EXPECT_EQ(f()->Panel27->Color(), orange);
    // Hovering swaps the two colours: the text takes the violet that the surface had.
    EXPECT_EQ(f()->Panel27->Font().Color, violet);
    MoveMouseOver(f()->GroupBox1);
    EXPECT_EQ(f()->Panel27->Color(), orange) << "only the panel's bare surface puts it back";
    // This needs a point where no child covers the panel, because a move over a child does not
    // reach the panel itself.
    MoveMouseTo(f()->Panel20, {420, 150}); // below the about block
    EXPECT_EQ(f()->Panel27->Color(), violet);
    EXPECT_EQ(f()->Panel27->Font().Color, orange);
    // Panel27 is made orange again first, so that the check after the click shows that OK itself
    // restores the colours.
    MoveMouseOver(f()->Panel27);
    QTest::mouseClick(f()->Panel27->Widget(), Qt::LeftButton);
    EXPECT_FALSE(f()->Panel20->Visible());
    EXPECT_EQ(f()->Panel27->Color(), violet) << "OK puts its colours back";
}

TEST_F(Shell, TheDedicationShowsFor101TicksOncePerArming) {
    Start();
    f()->SpeedButton9->Click();
    QTest::mouseDClick(f()->Panel26->Widget(), Qt::LeftButton);
    ASSERT_TRUE(f()->Panel28->Visible());
    // One tick short of the end; the panel is still shown at a count of 100.
    Ticks(100);
    EXPECT_TRUE(f()->Panel28->Visible());
    EXPECT_EQ(f()->DedicationTicks, 100);
    // A double click while the panel shows must not start the count again, or the next tick would
    // not hide it.
    QTest::mouseDClick(f()->Panel26->Widget(), Qt::LeftButton); // at 100: nothing
    Tick();
    EXPECT_FALSE(f()->Panel28->Visible()) << "hidden at the 101st tick";
    QTest::mouseDClick(f()->Panel26->Widget(), Qt::LeftButton);
    EXPECT_FALSE(f()->Panel28->Visible()) << "once until re-armed";
    // Panel18 arms it again by setting the count back to 0; Panel26 alone cannot show it a second
    // time.
    QTest::mouseDClick(f()->Panel18->Widget(), Qt::LeftButton);
    EXPECT_EQ(f()->DedicationTicks, 0);
    QTest::mouseDClick(f()->Panel26->Widget(), Qt::LeftButton);
    EXPECT_TRUE(f()->Panel28->Visible());
    // The count goes on with the help closed.
    QTest::mouseClick(f()->Panel27->Widget(), Qt::LeftButton);
    // The panel was shown again just above, so the count runs from 0 and 101 ticks use it up while
    // the help is closed.
    Ticks(101);
    f()->SpeedButton9->Click();
    EXPECT_FALSE(f()->Panel28->Visible());
}

} // namespace
