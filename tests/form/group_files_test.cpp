// Creating groups, deleting them after the confirm panel's question, and the
// dense renumbering of their files.
#include "common/disk_full.h"
#include "common/privileges.h"
#include "form/form_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <map>

#include <sys/stat.h>

namespace {

// These tests drive the group buttons and the confirm panel, then compare ALIAS, the numbered
// files and the widgets with what should be left. Reset() gives a case its groups, Start() opens
// the form on them, and Delete() selects groups, asks the question and answers it with yes. A
// group's place in the list, its line in ALIAS and the number of its file have to agree after each
// step. Tests that loop over cases call Reset() again, because a deletion changes the files that
// the next case would start from.
class GroupFiles : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Reset();
    }
    // The form stopped and DATA as each case begins.
    void Reset(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups = {
                   {"A", {"a1"}}, {"B", {"b1", "b2"}}, {"C", {"c1"}}, {"D", {}}}) {
        // SetUp() comes here before a form was ever started, so Stop() has to accept that there is
        // none. In later rounds it closes the form before its folder is taken away.
        Stop();
        // The folder itself goes too, so numbered files left by an earlier case can't be taken
        // over by a group made in the next one.
        QDir(QString::fromStdString(WorkDir() + "/DATA")).removeRecursively();
        WriteGroups(groups);
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "1 1");
    }
    // velpar1.txt, velpar2.txt, ... as far as they exist, and what ALIAS says.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        // Counting ends at the first gap: with velpar1.txt and velpar3.txt present, just the first
        // is returned. A test that expects gaps has to look at each number by itself.
        for (int i = 1; DataExists("velpar" + std::to_string(i) + ".txt"); ++i)
            out.push_back(ReadData("velpar" + std::to_string(i) + ".txt"));
        return out;
    }
    std::vector<std::string> dataDir() const {
        std::vector<std::string> out;
        for (const QString& n : QDir(QString::fromStdString(WorkDir() + "/DATA")).entryList(QDir::Files))
            out.push_back(n.toStdString());
        return out;
    }
    void Select(const std::vector<int>& groups) {
        bool first = true;
        for (int g : groups) {
            // The plain click drops whatever was selected before, and the Ctrl clicks add to it:
            // {0, 2} gives A alone, then A and C. A Ctrl click toggles, so an index given twice
            // would end up unselected.
            ClickGroup(g, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
    void Delete(const std::vector<int>& groups) {
        Select(groups);
        f()->SpeedButton1->Click();
        // Return on Button6 answers yes. The panel must have been opened by the click above, or
        // there is no question to answer.
        KeyClick(f()->Button6->Widget(), Qt::Key_Return);
    }
};

TEST_F(GroupFiles, CreatingAddsADefaultNameAndOffersItForRenaming) {
    Start();
    ClickGroup(1);
    f()->SpeedButton2->Click();
    // Four groups exist, so the new one gets number 5, both in its default name and in the name of
    // its file.
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\nC\r\nD\r\nVelpar5\r\n");
    EXPECT_EQ(ReadData("velpar5.txt"), "");
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 0);
    EXPECT_EQ(f()->Panel11->Caption(), "5");
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_TRUE(f()->ListBox2->Selected(4));
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    EXPECT_EQ(f()->Edit3->Text(), "Velpar5");
    EXPECT_EQ(f()->Edit3->LineEdit()->selectedText(), "Velpar5");
    EXPECT_TRUE(HasFocus(f()->Edit3));
    EXPECT_EQ(Application->Title(), "B - Brevalo v. 1.4w") << "the title waits for the name";
    // The file holds the list index plus one. ClickGroup(1) stored 2, and creating the group has
    // not yet replaced it with 5.
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "2\r\n");
}

TEST_F(GroupFiles, CreatingFromAMergedViewWithAKeyTypedShowsTheNewGroupAlone) {
    // No line of ALIAS belongs to this file, as there are four groups. It has the number the next
    // group will get, so creating that group must take the file over without emptying it.
    WriteData("velpar5.txt", "left from before\r\n");
    Start();
    Select({0, 2});
    TypeInto(f()->Edit1, "key");
    f()->SpeedButton2->Click();
    EXPECT_EQ(f()->ListBox2->SelCount(), 1);
    EXPECT_EQ(f()->Edit1->Text(), "");
    EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{"left from before"}) << "a file's lines are kept";
    EXPECT_EQ(ReadData("velpar5.txt"), "left from before\r\n");
}

TEST_F(GroupFiles, DeletingRenumbersTheFilesAndShowsTheNextGroup) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        std::string alias;
        std::vector<std::string> files;
        int shown;
    };
    // The group shown is the one that followed the highest deleted index, or the first if none
    // did. Without B, C moves from velpar3.txt to velpar2.txt and is shown at index 1. Nothing
    // follows D, so index 0 is shown. Without A and C, B and D become numbers 1 and 2, and D,
    // which followed C, is shown.
    const std::vector<Case> cases = {
        {"the middle group B", {1}, "A\r\nC\r\nD\r\n", {"a1\r\n", "c1\r\n", ""}, 1},
        {"the last group D", {3}, "A\r\nB\r\nC\r\n", {"a1\r\n", "b1\r\nb2\r\n", "c1\r\n"}, 0},
        {"A and C, as in the worked example", {0, 2}, "B\r\nD\r\n", {"b1\r\nb2\r\n", ""}, 1},
    };
    for (const Case& c : cases) {
        Reset();
        Start();
        Delete(c.selected);
        EXPECT_EQ(ReadData("ALIAS"), c.alias) << c.what;
        EXPECT_EQ(files(), c.files) << c.what;
        EXPECT_EQ(f()->CurrentGroup, c.shown) << c.what;
        EXPECT_EQ(f()->ListBox2->SelCount(), 1) << c.what;
        EXPECT_TRUE(f()->ListBox2->Selected(c.shown)) << c.what;
        EXPECT_EQ(f()->Panel11->Caption(), std::to_string(f()->ListBox2->Items()->Count())) << c.what;
        EXPECT_FALSE(f()->Panel12->Visible()) << c.what;
        // While the question stands, Return and Escape belong to Button6 and Button7. Once it is
        // answered, they have to be back with Button1 and Button4.
        EXPECT_TRUE(f()->Button1->Default() && f()->Button4->Cancel()) << c.what;
        EXPECT_TRUE(Messages.empty()) << c.what;
    }
}

TEST_F(GroupFiles, DeletingEveryGroupLeavesAnEmptyVelpar1ToRename) {
    // The first round deletes a group that is alone from the start, the second deletes four at
    // once. Both must end in the same state.
    for (const bool oneByOne : {true, false}) {
        if (oneByOne)
            Reset({{"Only", {"x"}}});
        else
            Reset();
        Start();
        if (oneByOne)
            Delete({0});
        else
            Delete({0, 1, 2, 3});
        EXPECT_EQ(ReadData("ALIAS"), "Velpar1\r\n");
        // The whole folder is compared, so an old velpar2.txt or a file set aside during the
        // deletion would show up here.
        EXPECT_EQ(dataDir(), (std::vector<std::string>{"ALIAS", "NASTAV.ANO", "NASTAV1.ANO", "velpar1.txt"}));
        EXPECT_EQ(ReadData("velpar1.txt"), "");
        // The rename is looked for after one timer tick, which leaves the form free to start it
        // from the timer.
        Tick();
        EXPECT_EQ(f()->Edit3->Text(), "Velpar1");
        EXPECT_TRUE(f()->GroupRenameActive);
    }
}

TEST_F(GroupFiles, TheQuestionSaysWhetherRecordsAreLeft) {
    Start();
    ClickGroup(1);
    f()->SpeedButton1->Click();
    EXPECT_TRUE(f()->Panel12->Visible());
    EXPECT_TRUE(f()->Panel13->Visible());
    EXPECT_EQ(f()->Panel13->Caption(), cp("V zozname sa ešte nachádzajú záznamy."));
    EXPECT_TRUE(HasFocus(f()->Button6));
    // With both lists disabled, the selection the question was asked about can't change before the
    // answer comes.
    for (TControl* c : std::initializer_list<TControl*>{f()->SpeedButton1, f()->SpeedButton8, f()->ListBox3, f()->Edit1,
                                                        f()->CheckListBox1, f()->ListBox2})
        EXPECT_FALSE(c->Enabled()) << c->Name();
    // Escape is sent to the focused yes button and still means no, because Button7 is the cancel
    // button while the panel is open.
    KeyClick(f()->Button6->Widget(), Qt::Key_Escape); // "&Nie"
    EXPECT_FALSE(f()->Panel12->Visible());
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\nC\r\nD\r\n");

    ClickGroup(3); // D has no records
    f()->SpeedButton1->Click();
    EXPECT_FALSE(f()->Panel13->Visible());
    f()->Button7->Click();
    EXPECT_TRUE(f()->Panel13->Visible());
    EXPECT_EQ(f()->Panel13->Caption(), cp("V zozname sa už nenachádzajú žiadne záznamy.")) << "after a switch";
}

TEST_F(GroupFiles, NoKeepsTheMarksAndTheEmptiedGroup) {
    Start();
    ClickGroup(1);
    ToggleLine(0);
    f()->SpeedButton1->Click();
    f()->Button7->Click();
    EXPECT_EQ(Checks(), (std::vector<bool>{true, false}));
    EXPECT_EQ(f()->Panel6->Caption(), "1");

    // The last records of the middle group deleted: "Nie" keeps it, empty.
    f()->SpeedButton7->Click();
    // Checking all lines and deleting them empties B, and that alone brings up the question;
    // SpeedButton1 is not pressed for it.
    f()->SpeedButton4->Click();
    ASSERT_TRUE(f()->Panel12->Visible());
    KeyClick(f()->Edit3->Widget(), Qt::Key_Escape);
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\nC\r\nD\r\n");
    // The emptied file stays, because the group keeps its line in ALIAS and its number. Without
    // the file, number 2 would be a gap.
    EXPECT_EQ(ReadData("velpar2.txt"), "");
    // Asked again: "Án&o" deletes it and shows the group that followed.
    f()->SpeedButton7->Click();
    f()->SpeedButton1->Click();
    f()->Button6->Click();
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nC\r\nD\r\n");
    EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{"c1"});
    // SpeedButton7 was pressed on an empty list above, so it must have added no marks that C's
    // view would carry on.
    EXPECT_EQ(f()->Panel6->Caption(), "0");
}

// (A search text in the edit line would be emptied first, and that search
// selects the current group again: then the question is asked for it.)
TEST_F(GroupFiles, AskingWithNoGroupSelectedChangesNoButton) {
    Start();
    // Start() selects group A from the stored number 1, and a Ctrl click on that one selected line
    // takes it away again.
    ClickGroup(0, Qt::ControlModifier);
    ASSERT_EQ(f()->ListBox2->SelCount(), 0);
    // The states are recorded and compared afterwards, so the test does not depend on which of
    // these buttons are enabled with no group selected.
    std::vector<bool> before;
    for (TControl* c : std::initializer_list<TControl*>{f()->SpeedButton1, f()->SpeedButton2, f()->SpeedButton3,
                                                        f()->SpeedButton5, f()->SpeedButton7, f()->ListBox3})
        before.push_back(c->Enabled());
    f()->SpeedButton1->Click();
    EXPECT_FALSE(f()->Panel12->Visible());
    std::vector<bool> after;
    for (TControl* c : std::initializer_list<TControl*>{f()->SpeedButton1, f()->SpeedButton2, f()->SpeedButton3,
                                                        f()->SpeedButton5, f()->SpeedButton7, f()->ListBox3})
        after.push_back(c->Enabled());
    EXPECT_EQ(after, before);
}

TEST_F(GroupFiles, AGroupWithoutItsFileIsDeletedWithoutComplaint) {
    Start();
    // The file disappears behind the running form, which still lists B. Its deletion then has
    // nothing to remove for number 2, yet C and D must still move down to numbers 2 and 3.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar2.txt")));
    Delete({1});
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nC\r\nD\r\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"a1\r\n", "c1\r\n", ""}));
}

// Several groups deleted where one has no file: existence is followed
// through the renumbering, so no deleted group's records stay in a file
// that a remaining or a later group takes over, and nothing is refused.
TEST_F(GroupFiles, DeletingSeveralGroupsWhenOneHasNoFile) {
    struct Case {
        const char* what;
        std::vector<int> deleted;
        std::string alias;
        std::map<int, std::string> files; // velparN.txt that exist afterwards
        std::vector<AnsiString> shown;
    };
    // In the first case B moves to number 1 without a file, so velpar1.txt must be gone: were it
    // left, B would show A's record. In the second, C's velpar3.txt has to become velpar1.txt
    // although number 2 is a gap.
    const Case cases[] = {
        {"A and C: B keeps having no file", {0, 2}, "B\r\n", {}, {}},
        {"A and B: C becomes group 1", {0, 1}, "C\r\n", {{1, "c1\r\n"}}, {"c1"}},
        {"B and C", {1, 2}, "A\r\n", {{1, "a1\r\n"}}, {"a1"}},
    };
    for (const Case& c : cases) {
        Reset({{"A", {"a1"}}, {"B", {"b1"}}, {"C", {"c1"}}});
        ASSERT_TRUE(QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar2.txt")));
        Start();
        Delete(c.deleted);
        EXPECT_TRUE(Messages.empty()) << c.what << ": " << (Messages.empty() ? "" : Messages[0]);
        EXPECT_FALSE(f()->Panel12->Visible()) << c.what;
        EXPECT_EQ(ReadData("ALIAS"), c.alias) << c.what;
        // A map by number is used here, since files() would stop at the first missing file and
        // hide one beyond it.
        std::map<int, std::string> files;
        for (int i = 1; i <= 4; ++i)
            if (DataExists("velpar" + std::to_string(i) + ".txt"))
                files[i] = ReadData("velpar" + std::to_string(i) + ".txt");
        EXPECT_EQ(files, c.files) << c.what;
        EXPECT_EQ(Lines(f()->CheckListBox1), c.shown) << c.what;
        for (const std::string& n : dataDir()) EXPECT_EQ(n.find("deleted"), std::string::npos) << c.what << ": " << n;
        // The next new group starts empty.
        f()->SpeedButton2->Click();
        EXPECT_TRUE(Lines(f()->CheckListBox1).empty()) << c.what;
    }
}

// While the question after a group's last record asks, no group can be
// made: "Án&o " would delete the new one in place of the emptied one.
TEST_F(GroupFiles, NoGroupIsMadeWhileTheEmptiedGroupsQuestionAsks) {
    Reset({{"A", {"a1"}}, {"B", {"b1"}}});
    Start();
    ToggleLine(0);
    f()->SpeedButton4->Click();
    ASSERT_TRUE(f()->Panel12->Visible());
    EXPECT_FALSE(f()->SpeedButton2->Enabled());
    QTest::mouseClick(f()->SpeedButton2->Widget(), Qt::LeftButton);
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\n");
    KeyClick(f()->Button6->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("ALIAS"), "B\r\n");
    EXPECT_EQ(ReadData("velpar1.txt"), "b1\r\n");
    EXPECT_TRUE(f()->SpeedButton2->Enabled()) << "back once answered";
}

#ifndef _WIN32 // a full disk and file rights as Linux makes them
// A new group whose name cannot be stored changes nothing else: the marks,
// their counter and the buttons stay as they were.
TEST_F(GroupFiles, AFailedCreationKeepsTheMarksAndTheButtons) {
    Start();
    ClickGroup(1);
    ToggleLine(1);
    ASSERT_EQ(f()->MarkedCount, 1);
    const auto state = [&] {
        return std::vector<bool>{f()->SpeedButton4->Enabled(), f()->SpeedButton5->Enabled(),
                                 f()->SpeedButton6->Enabled(), f()->SpeedButton7->Enabled()};
    };
    const auto before = state();
    {
        DiskFull full(4);
        QTest::mouseClick(f()->SpeedButton2->Widget(), Qt::LeftButton);
    }
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\nC\r\nD\r\n");
    EXPECT_EQ(Lines(f()->ListBox2), (std::vector<AnsiString>{"A", "B", "C", "D"}));
    EXPECT_EQ(f()->MarkedCount, 1);
    EXPECT_EQ(f()->Panel6->Caption(), "1");
    EXPECT_EQ(Checks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(state(), before);
}
#endif

#ifndef _WIN32 // a full disk and file rights as Linux makes them
// A deletion that cannot be completed changes nothing: the files already
// moved are put back, ALIAS and the group list stay, the error is shown and
// the question still stands.
TEST_F(GroupFiles, AFailedDeletionPutsEverythingBack) {
    const std::vector<std::string> before = {"a1\r\n", "b1\r\nb2\r\n", "c1\r\n", ""};
    {
        // ALIAS cannot be written: a disk that is full.
        Start();
        ClickGroup(0);
        f()->SpeedButton1->Click();
        {
            DiskFull full(4);
            KeyClick(f()->Button6->Widget(), Qt::Key_Return);
        }
        EXPECT_EQ(Messages.size(), 1u);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\nC\r\nD\r\n");
        EXPECT_EQ(Lines(f()->ListBox2), (std::vector<AnsiString>{"A", "B", "C", "D"}));
        EXPECT_TRUE(f()->Panel12->Visible());
        EXPECT_TRUE(f()->Button6->Default() && f()->Button7->Cancel());
        EXPECT_EQ(dataDir().size(), 7u) << "nothing set aside is left";
    }
}
#endif

#ifndef _WIN32 // a full disk and file rights as Linux makes them
TEST_F(GroupFiles, AFileThatCannotBeMovedStopsTheDeletion) {
    if (geteuid() != 0) GTEST_SKIP() << "a file that cannot be moved needs root to set up";
    const std::vector<std::string> before = {"a1\r\n", "b1\r\nb2\r\n", "c1\r\n", ""};
    // velpar3.txt cannot be moved: it belongs to another user in a folder
    // whose sticky bit lets only owners rename.
    const std::string data = WorkDir() + "/DATA";
    ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(data.c_str(), 01777), 0);
    ASSERT_EQ(::chown((data + "/velpar3.txt").c_str(), 65534, 65534), 0);
    Start();
    ClickGroup(0);
    f()->SpeedButton1->Click();
    {
        WithoutOverride limited;
        KeyClick(f()->Button6->Widget(), Qt::Key_Return);
    }
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\nC\r\nD\r\n");
    EXPECT_EQ(Lines(f()->ListBox2), (std::vector<AnsiString>{"A", "B", "C", "D"}));
    ::chmod(data.c_str(), 0755);
}
#endif

} // namespace
