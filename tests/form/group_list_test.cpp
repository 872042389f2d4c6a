// The group list: switching and merging groups by mouse and keyboard.
#include "form/form_fixture.h"

#include <QAbstractItemView>
#include <QFile>
#include <QTest>

class Groups : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"G1", {"one"}},
                     {"G2", {"b two", "a two"}},
                     {"G3", {"three"}},
                     {"G4", {"four"}},
                     {"G5", {"five", "Alpha five"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    QWidget* groupView() const { return f()->ListBox2->Widget(); }
};

TEST_F(Groups, PlainClickShowsThatGroupSorted) {
    Start();
    ClickGroup(1);
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a two", "b two"}));
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_EQ(f()->Panel5->Caption(), "2");
    EXPECT_EQ(f()->Panel11->Caption(), "5");
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "2\r\n");
    EXPECT_EQ(Application->Title(), "G2 - Brevalo v. 1.4w");
    EXPECT_EQ(f()->CurrentGroup, 1);
    EXPECT_FALSE(f()->ListBox2->Selected(0));
    // Clicking the shown group again is a click too.
    WriteData("NASTAV1.ANO", "x");
    ClickGroup(1);
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "2\r\n");
}

TEST_F(Groups, CurrentGroupIsTheHighestSelectedNotTheLastClicked) {
    Start();
    ClickGroup(4);
    ClickGroup(1, Qt::ControlModifier);
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a two", "Alpha five", "b two", "five"}));
    EXPECT_EQ(f()->Panel19->Caption(), "2");
    EXPECT_EQ(f()->Panel5->Caption(), "4");
    EXPECT_EQ(f()->CurrentGroup, 4);
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "5\r\n");
    EXPECT_EQ(Application->Title(), "G5 - Brevalo v. 1.4w");
}

TEST_F(Groups, ShiftClickSelectsARange) {
    Start();
    ClickGroup(1);
    ClickGroup(3, Qt::ShiftModifier);
    EXPECT_EQ(f()->Panel19->Caption(), "3");
    EXPECT_EQ(f()->CurrentGroup, 3);
    EXPECT_EQ(Lines(f()->CheckListBox1).size(), 4u);
}

TEST_F(Groups, CtrlClickOnTheOnlySelectedGroupLeavesNone) {
    Start();
    ClickGroup(2);
    ClickGroup(2, Qt::ControlModifier);
    EXPECT_TRUE(Lines(f()->CheckListBox1).empty());
    EXPECT_EQ(f()->Panel19->Caption(), "0");
    EXPECT_EQ(f()->Panel5->Caption(), "0");
    EXPECT_EQ(f()->CurrentGroup, 2);
    EXPECT_EQ(Application->Title(), "G3 - Brevalo v. 1.4w");
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "3\r\n");
    EXPECT_EQ(ReadData("velpar3.txt"), "three\r\n");
}

TEST_F(Groups, ArrowKeysSwitchAndKeyReleaseReturnsToTheKey) {
    Start();
    f()->Edit1->SetText("key");
    f()->ListBox2->SetFocus();
    KeyPress(groupView(), Qt::Key_Down);
    EXPECT_EQ(f()->CurrentGroup, 1);
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_TRUE(HasFocus(f()->ListBox2));
    KeyRelease(groupView(), Qt::Key_Down);
    EXPECT_TRUE(HasFocus(f()->Edit1));
    EXPECT_EQ(f()->Edit1->LineEdit()->selectedText(), "key");

    // With Ctrl held the focus stays until Ctrl itself is let go.
    f()->ListBox2->SetFocus();
    KeyPress(groupView(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(f()->ListBox2));
    KeyPress(groupView(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(f()->ListBox2));
    KeyRelease(groupView(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(f()->ListBox2));
    KeyRelease(groupView(), Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(HasFocus(f()->Edit1));
}

TEST_F(Groups, TwoGroupsOfOneNameKeepTheirOwnFiles) {
    WriteGroups({{"Same", {"first"}}, {"Same", {"second"}}});
    Start();
    ClickGroup(1);
    EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{"second"});
    ClickGroup(0);
    EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{"first"});
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "1\r\n");
}

TEST_F(Groups, SelectingByProgramRaisesNoClick) {
    Start();
    f()->ListBox2->SetSelected(3, true);
    f()->ListBox2->ClearSelection();
    f()->ListBox2->SetSelected(2, true);
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "1") << "no switch ran";
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->CurrentGroup, 0);
}

// Ctrl held while moving with the arrows keeps the focus in the list, and
// the move switches the group as a plain arrow does. Ctrl+A and Ctrl+Space
// change nothing.
TEST_F(Groups, CtrlArrowsSwitchGroupsAndCtrlLettersSelectNothing) {
    Start();
    f()->ListBox2->SetFocus();
    KeyPress(groupView(), Qt::Key_Down, Qt::ControlModifier);
    KeyPress(groupView(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(f()->CurrentGroup, 2);
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{"three"});
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "3\r\n");
    KeyPress(groupView(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(f()->CurrentGroup, 1);
    EXPECT_FALSE(f()->ListBox2->Selected(2));
    EXPECT_TRUE(HasFocus(f()->ListBox2));

    WriteData("NASTAV1.ANO", "untouched");
    KeyPress(groupView(), Qt::Key_A, Qt::ControlModifier);
    KeyPress(groupView(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    EXPECT_TRUE(f()->ListBox2->Selected(1));
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "untouched");
}

// Only a left click on a line changes the selection, and one click is one
// switch.
TEST_F(Groups, MouseGesturesAndTheSwitchesTheyMake) {
    struct Gesture {
        const char* name;
        Qt::MouseButton button;
        int line; // -1: the empty space below the last line
        int switches;
        std::vector<int> selected;
    };
    const Gesture gestures[] = {
        {"left click below the last line", Qt::LeftButton, -1, 0, {1, 4}},
        {"right click on a line", Qt::RightButton, 2, 0, {1, 4}},
        {"middle click on a line", Qt::MiddleButton, 2, 0, {1, 4}},
        {"left click on a line of the selection", Qt::LeftButton, 1, 1, {1}},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        Start();
        ClickGroup(1);
        ClickGroup(4, Qt::ControlModifier);
        int switches = 0;
        auto show = f()->ListBox2->OnClick;
        f()->ListBox2->OnClick = [&](TObject* s) {
            ++switches;
            show(s);
        };
        auto* view = static_cast<QAbstractItemView*>(groupView());
        const QPoint at = g.line >= 0 ? view->visualRect(view->model()->index(g.line, 0)).center()
                                      : QPoint(10, view->viewport()->height() - 3);
        QTest::mouseClick(view->viewport(), g.button, Qt::NoModifier, at);
        EXPECT_EQ(switches, g.switches);
        std::vector<int> selected;
        for (int i = 0; i < f()->ListBox2->Items()->Count(); ++i)
            if (f()->ListBox2->Selected(i)) selected.push_back(i);
        EXPECT_EQ(selected, g.selected);
        EXPECT_EQ(f()->Panel19->Caption(), platform::IntToStr(static_cast<int>(g.selected.size())));
    }
}

// A group that cannot be read stops the switch with a message; the view it
// leaves is no group's whole content, so adding a record reloads the group
// before saving instead of replacing its file with the one new line.
// A group that cannot be read: its error is shown once, the group shown
// before stays current and alone, and nothing is written to the other.
TEST_F(Groups, UnreadableGroupIsReportedOnceAndTheLastReadGroupStays) {
    Start();
    ClickGroup(0);
    ASSERT_TRUE(QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar3.txt")));
    ASSERT_TRUE(QDir(QString::fromStdString(WorkDir() + "/DATA")).mkdir("velpar3.txt"));
    ClickGroup(2);
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(f()->CurrentGroup, 0);
    EXPECT_EQ(f()->SelectedGroupCount(), 1);
    EXPECT_TRUE(f()->ListBox2->Selected(0));
    EXPECT_FALSE(f()->ListBox2->Selected(2));
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"one"}));
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->Panel5->Caption(), "1");
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "1\r\n");
    EXPECT_EQ(Application->Title(), "G1 - Brevalo v. 1.4w");

    TypeInto(f()->Edit1, "kluc");
    EXPECT_EQ(Messages.size(), 1u) << "keystrokes do not repeat the error";
    TypeInto(f()->Edit2, "t");
    f()->Button1->Click();
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(ReadData("velpar1.txt"), " kluc            - t\r\none\r\n");
}
