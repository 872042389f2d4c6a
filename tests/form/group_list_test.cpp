// The group list: switching and merging groups by mouse and keyboard.
#include "form/form_fixture.h"

#include <QAbstractItemView>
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
