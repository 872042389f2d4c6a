// Checking lines, checking and unchecking all, deleting the checked lines.
#include "form/form_fixture.h"

#include <QApplication>

namespace {

// Drives the form as a user would, with toggles, clicks and keys, and compares what it shows with
// what the data files hold. Before each test three groups are written, with the first as the
// current one; a test may replace them, but must do so before Start() for the form to open with
// them. Checks exist only on screen, and the commands act on them: checking all reloads the group
// from its file, while deleting writes the remaining lines back. Several tests guard one rule: a
// list that is empty, merged or just changed must never be saved over the wrong records.
class Marking : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"A", {"a1", "a2", "a3", "a4", "a5"}}, {"B", {"b1", "b2"}}, {"C", {"c1"}}});
        // The current group's number, counted from 1, so this is A in velpar1.txt. CurrentGroup
        // and the rows of ListBox2 count from 0.
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    // SpeedButton4, SpeedButton6, SpeedButton7.
    std::vector<bool> buttons() const {
        // In this order: delete the checked lines, uncheck all, check all. The first two need at
        // least one check, the third at least one unchecked line.
        return {f()->SpeedButton4->Enabled(), f()->SpeedButton6->Enabled(), f()->SpeedButton7->Enabled()};
    }
};

TEST_F(Marking, CheckingFollowsTheButtonRule) {
    // Three lines instead of five, so that three toggles reach the state where all are checked.
    WriteGroups({{"A", {"x", "y", "z"}}});
    Start();
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, true}));
    ToggleLine(0);
    EXPECT_EQ(f()->Panel6->Caption(), "1");
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(f()->Button1->Default()) << "Enter adds nothing after a check";
    ToggleLine(1);
    ToggleLine(2);
    EXPECT_EQ(f()->Panel6->Caption(), "3");
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, false})) << "all checked: nothing more to check";
    EXPECT_EQ(ReadData("velpar1.txt"), "x\r\ny\r\nz\r\n") << "marks are never written";
}

TEST_F(Marking, SpaceTogglesAndTheReleaseReturnsToTheKeyUnlessShiftIsHeld) {
    Start();
    ToggleLine(1);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_TRUE(HasFocus(f()->Edit1));
    ToggleLine(2, Qt::ShiftModifier);
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true, true, false, false}));
    EXPECT_TRUE(HasFocus(f()->CheckListBox1)) << "Shift held: the focus stays";
    // The focus returns on the release of Shift itself, so several lines can be toggled in a row
    // while it is held.
    KeyRelease(f()->CheckListBox1->Widget(), Qt::Key_Shift);
    EXPECT_TRUE(HasFocus(f()->Edit1));
}

TEST_F(Marking, ClickInAMergedViewKeepsTheLastSelectedGroupAlone) {
    Start();
    // Ctrl adds B to the selected A; Panel19 counts the selected groups.
    ClickGroup(1, Qt::ControlModifier);
    ASSERT_EQ(f()->Panel19->Caption(), "2");
    // The row clicked does not decide which group stays: B does, as the one selected last.
    ClickLine(f()->CheckListBox1, 0);
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"b1", "b2"}));
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->CurrentGroup, 1);
    EXPECT_FALSE(f()->ListBox2->Selected(0));
}

// No group selected: the view is empty, and a click must not turn it into
// "group shown alone", or the next record would be saved over the group.
TEST_F(Marking, ClickInAnEmptyViewReloadsTheCurrentGroup) {
    Start();
    ClickGroup(0, Qt::ControlModifier); // the only selected group: none left
    ASSERT_EQ(f()->Panel19->Caption(), "0");
    // The handler is called directly because an empty list has no line to click.
    f()->CheckListBox1ClickCheck(nullptr);
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 5);
    TypeInto(f()->Edit1, "k");
    TypeInto(f()->Edit2, "t");
    f()->Button1->Click();
    // Five reloaded records and the new one. Had the view stayed empty, the add would have left
    // one.
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 6) << "the group's records are kept";
}

TEST_F(Marking, CheckAllReloadsTheGroupThenChecksEveryLine) {
    Start();
    WriteData("velpar1.txt", "a3\r\na1\r\na2\r\n"); // changed since it was loaded, out of order
    f()->SpeedButton7->Click();
    // Checking the five lines already loaded would fail here: the view must hold the file's three,
    // sorted.
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a1", "a2", "a3"}));
    EXPECT_EQ(Checks(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(f()->Panel5->Caption(), "3");
    EXPECT_EQ(f()->Panel6->Caption(), "3");
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(HasFocus(f()->Edit1));

    f()->SpeedButton6->Click();
    EXPECT_EQ(Checks(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, true}));
    // With no check left, Enter adds a record again.
    EXPECT_TRUE(f()->Button1->Default());
}

TEST_F(Marking, DeletingTheCheckedLinesRewritesTheGroup) {
    Start();
    // Rows 1 and 3 are a2 and a4. Once a2 is removed a4 moves up to row 2, so a deletion that
    // ignored the shift would take a5 instead.
    ToggleLine(1);
    ToggleLine(3);
    f()->SpeedButton4->Click();
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a1", "a3", "a5"}));
    EXPECT_EQ(ReadData("velpar1.txt"), "a1\r\na3\r\na5\r\n");
    EXPECT_EQ(f()->Panel5->Caption(), "3");
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(f()->Panel12->Visible()) << "lines are left: no question";
}

TEST_F(Marking, DeletingTheLastLinesAsksWhetherToDeleteTheGroup) {
    Start();
    f()->SpeedButton7->Click();
    f()->SpeedButton4->Click();
    EXPECT_EQ(ReadData("velpar1.txt"), "") << "written before the question";
    EXPECT_TRUE(f()->Panel12->Visible());
    EXPECT_TRUE(f()->Panel13->Visible());
    EXPECT_EQ(f()->Panel13->Caption(), cp("V zozname sa už nenachádzajú žiadne záznamy."));
    EXPECT_EQ(f()->Panel14->Caption(), cp("Chceš zmazať skupinu(y)?"));
    // While the question is open, the controls behind it must not change the group it asks about.
    for (TWinControl* c : {static_cast<TWinControl*>(f()->Edit1), static_cast<TWinControl*>(f()->Edit2),
                           static_cast<TWinControl*>(f()->Button1), static_cast<TWinControl*>(f()->CheckListBox1),
                           static_cast<TWinControl*>(f()->ListBox2)})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    EXPECT_TRUE(f()->Button6->Default());
    EXPECT_TRUE(f()->Button7->Cancel());
    // Escape must answer the question, so Button4 gives up its Cancel role to Button7.
    EXPECT_FALSE(f()->Button4->Cancel());
    EXPECT_FALSE(f()->Button6->Focused() || f()->Button7->Focused() || f()->Button4->Focused())
        << "the focus is not moved to a button";

    // Enter, where the focus now is, answers "Án&o ": the group goes, the
    // program stays.
    KeyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f()->Widget(), Qt::Key_Return);
    EXPECT_FALSE(f()->Panel12->Visible());
    EXPECT_EQ(ReadData("ALIAS"), "B\r\nC\r\n");
    EXPECT_TRUE(f()->Widget()->isVisible());
}

// A record being edited when the list changes under it ends unwritten, so
// the commit cannot land on another record.
TEST_F(Marking, AListChangeEndsARecordEditUnwritten) {
    for (const char* command : {"delete checked", "check all"}) {
        Start();
        // The check gives the delete command a line to remove; without one its button is disabled.
        ToggleLine(0);
        // Row 2 is a3. After a1 is deleted that row holds a4, which a commit by row number would
        // overwrite.
        DoubleClickLine(f()->CheckListBox1, 2);
        ASSERT_FALSE(f()->SearchMode) << command;
        TypeInto(f()->Edit3, "changed");
        if (std::string(command) == "delete checked")
            f()->SpeedButton4->Click();
        else
            f()->SpeedButton7->Click();
        EXPECT_TRUE(f()->SearchMode) << command;
        EXPECT_EQ(f()->Edit3->Text(), "") << command;
        f()->Button2->Click();
        EXPECT_EQ(ReadData("velpar1.txt").find("changed"), std::string::npos) << command;
        // The first round removes a1 from the file, so the second needs the groups written anew
        // before its Start().
        Stop();
        WriteGroups({{"A", {"a1", "a2", "a3", "a4", "a5"}}, {"B", {"b1", "b2"}}, {"C", {"c1"}}});
    }
}

} // namespace
