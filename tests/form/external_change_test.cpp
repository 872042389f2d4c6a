// Files changed by another program while the window is open: a save applies
// the user's change to the file as it is now, or says why it cannot.
#include "form/form_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

class ExternalChange : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteGroups({{"A", {"a1", "a2", "a3"}}, {"B", {"b1"}}});
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "0 0");
    }
};

TEST_F(ExternalChange, AnAddedRecordGoesIntoTheFileAsItIsNow) {
    Start();
    WriteData("velpar1.txt", "a1\r\na2\r\na3\r\nz from elsewhere\r\n");
    TypeInto(f()->Edit1, "k");
    TypeInto(f()->Edit2, "t");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("velpar1.txt"), " k               - t\r\na1\r\na2\r\na3\r\nz from elsewhere\r\n");
    EXPECT_EQ(f()->Panel5->Caption(), "5");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ExternalChange, AFileMadeElsewhereForAnEmptyGroupIsKept) {
    Start();
    ClickGroup(1);
    QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar2.txt"));
    ClickGroup(0);
    ClickGroup(1); // no file: no records
    ASSERT_EQ(f()->CheckListBox1->Items()->Count(), 0);
    WriteData("velpar2.txt", "b from elsewhere\r\n");
    TypeInto(f()->Edit1, "k");
    TypeInto(f()->Edit2, "t");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("velpar2.txt"), " k               - t\r\nb from elsewhere\r\n");
}

TEST_F(ExternalChange, CheckedLinesThatAreStillThereAreDeleted) {
    Start();
    ToggleLine(0);                                   // a1
    ToggleLine(1);                                   // a2
    WriteData("velpar1.txt", "a2\r\na3\r\nnew\r\n"); // a1 went elsewhere, a line came
    f()->SpeedButton4->Click();
    EXPECT_EQ(ReadData("velpar1.txt"), "a3\r\nnew\r\n");
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a3", "new"}));
}

// In a synced folder a checked line that another computer's version no
// longer held when it was deleted stays deleted: a later version that still
// holds it (the engine may bring an older one) loses it again.
TEST_F(ExternalChange, ACheckedLineGoneMeanwhileStaysDeletedInASyncedFolder) {
    ASSERT_TRUE(QDir(QString::fromStdString(WorkDir() + "/DATA")).mkdir(".stfolder"));
    Start();
    ToggleLine(0); // a1
    WriteData("velpar1.txt", "a2\r\na3\r\n");
    f()->SpeedButton4->Click();
    ASSERT_EQ(ReadData("velpar1.txt"), "a2\r\na3\r\n");
    WriteData("velpar1.txt", "a1\r\na2\r\na3\r\nnew\r\n");
    Ticks(f()->SyncCheckEvery);
    EXPECT_EQ(ReadData("velpar1.txt"), "a2\r\na3\r\nnew\r\n");
}

// Another computer's version merged into the current group's file while
// lines are checked: the list is not shown again (the marks would go), and
// the delete that follows keeps what that version brought, also where the
// file held it already and the merge wrote nothing.
TEST_F(ExternalChange, AVersionMergedWhileLinesAreCheckedIsKeptByTheDelete) {
    ASSERT_TRUE(QDir(QString::fromStdString(WorkDir() + "/DATA")).mkdir(".stfolder"));
    const std::string theirs = "a1\r\na2\r\na3\r\nz from elsewhere\r\n";
    for (const bool already : {false, true}) {
        SCOPED_TRACE(already ? "the file held it already" : "the merge wrote it");
        Start();
        long long clock = 1000;
        f()->Data.Seconds = [&] { return clock; };
        ToggleLine(0); // a1
        if (already) WriteData("velpar1.txt", theirs);
        WriteData("velpar1.sync-conflict-20261225-101010-ABCDEFG.txt", theirs);
        Ticks(f()->SyncCheckEvery);
        clock += storage::DataFolder::RepairSeconds; // the other computer's copy
        Ticks(f()->SyncCheckEvery);
        ASSERT_EQ(ReadData("velpar1.txt"), theirs);
        ASSERT_EQ(f()->CheckListBox1->Items()->Count(), 3) << "the marks stay";
        f()->SpeedButton4->Click();
        EXPECT_EQ(ReadData("velpar1.txt"), "a2\r\na3\r\nz from elsewhere\r\n");
        EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a2", "a3", "z from elsewhere"}));
        // Each case from the same start: this machine's notes go too.
        const std::string state = f()->Data.StateFolder();
        Stop();
        QDir(QString::fromStdString(state)).removeRecursively();
        WriteGroups({{"A", {"a1", "a2", "a3"}}, {"B", {"b1"}}});
    }
}

// A record saved into a group another computer deleted before it saw the
// save: the next start says so and opens as usual.
TEST_F(ExternalChange, AStartAfterAGroupWithOwnSavesWentElsewhereTellsAndOpens) {
    ASSERT_TRUE(QDir(QString::fromStdString(WorkDir() + "/DATA")).mkdir(".stfolder"));
    WriteData("NASTAV1.ANO", "2");
    Start();
    TypeInto(f()->Edit1, "k");
    TypeInto(f()->Edit2, "t");
    KeyClick(f()->Edit2->Widget(), Qt::Key_Return);
    ASSERT_EQ(ReadData("velpar2.txt"), " k               - t\r\nb1\r\n");
    Stop();
    WriteData("ALIAS", "A\r\n");
    QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar2.txt"));
    Start();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(platform::Cp1250("„B“")), std::string::npos) << Messages[0];
    EXPECT_EQ(Lines(f()->ListBox2), (std::vector<AnsiString>{"A"}));
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a1", "a2", "a3"}));
}

TEST_F(ExternalChange, AnEditedLineIsReplacedWhereItStillIs) {
    Start();
    DoubleClickLine(f()->CheckListBox1, 2); // a3
    WriteData("velpar1.txt", "a0\r\na1\r\na2\r\na3\r\n");
    f()->Edit3->SetText("a3 changed");
    KeyClick(f()->Edit3->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("velpar1.txt"), "a0\r\na1\r\na2\r\na3 changed\r\n");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ExternalChange, AnEditWhoseLineIsGoneWritesNothingAndSaysSo) {
    Start();
    DoubleClickLine(f()->CheckListBox1, 2); // a3
    const std::string theirs = "a1\r\na2\r\na3 theirs\r\n";
    WriteData("velpar1.txt", theirs);
    f()->Edit3->SetText("a3 mine");
    KeyClick(f()->Edit3->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("velpar1.txt"), theirs);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find(cp("Úprava sa neuložila")), std::string::npos) << Messages[0];
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a1", "a2", "a3 theirs"})) << "as the file is now";
    EXPECT_TRUE(f()->SearchMode);
}

TEST_F(ExternalChange, GroupNamesChangedElsewhere) {
    Start();
    // A rename of a group still in its place applies; another group added
    // meanwhile stays.
    ClickGroup(1);
    DoubleClickLine(f()->ListBox2, 1);
    ASSERT_TRUE(f()->GroupRenameActive);
    WriteData("ALIAS", "A\r\nB\r\nC from elsewhere\r\n");
    f()->Edit3->SetText("Bee");
    KeyClick(f()->Edit3->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nBee\r\nC from elsewhere\r\n");
    // A new group comes after the one added elsewhere.
    WriteData("ALIAS", "A\r\nBee\r\nC from elsewhere\r\nD from elsewhere\r\n");
    f()->SpeedButton2->Click();
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nBee\r\nC from elsewhere\r\nD from elsewhere\r\nVelpar5\r\n");
    EXPECT_EQ(f()->CurrentGroup, 4);
    KeyClick(f()->Edit3->Widget(), Qt::Key_Escape);

    // A rename whose group moved: nothing written.
    ClickGroup(1);
    DoubleClickLine(f()->ListBox2, 1);
    WriteData("ALIAS", "A\r\nX\r\nBee\r\n");
    f()->Edit3->SetText("Bzz");
    KeyClick(f()->Edit3->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nX\r\nBee\r\n");
    ASSERT_EQ(Messages.size(), 1u);

    // Deleting groups once the names changed: none is deleted.
    ClickGroup(2);
    f()->SpeedButton1->Click();
    WriteData("ALIAS", "A\r\nBee\r\n");
    f()->Button6->Click();
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nBee\r\n");
    EXPECT_TRUE(DataExists("velpar2.txt"));
    EXPECT_FALSE(f()->Panel12->Visible()) << "the question is closed";
    EXPECT_EQ(Lines(f()->ListBox2), (std::vector<AnsiString>{"A", "Bee"}));
    EXPECT_EQ(Messages.size(), 2u);
    // The current group (the last one now) is selected and shown.
    EXPECT_EQ(f()->CurrentGroup, 1);
    EXPECT_TRUE(f()->ListBox2->Selected(1));
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"b1"}));
}

} // namespace

namespace {

// Another computer deleted a group and renumbered the files: a save goes to
// the current group under its new number, found by its name; a group gone
// elsewhere gets nothing, and the user is told.
TEST_F(ExternalChange, ASaveFollowsItsGroupAcrossAnotherComputersRenumbering) {
    struct Case {
        const char* what;
        std::string alias, velpar1, velpar2;
        std::string written; // velpar2.txt afterwards
        bool said;
    };
    const Case cases[] = {
        {"A deleted elsewhere: C is group 2 now", "B\r\nC\r\n", "b1\r\n", "c1\r\n", " k               - t\r\nc1\r\n",
         false},
        {"C itself deleted elsewhere", "A\r\nB\r\n", "a1\r\n", "b1\r\n", "b1\r\n", true},
    };
    for (const Case& c : cases) {
        Stop();
        QDir(QString::fromStdString(WorkDir() + "/DATA")).removeRecursively();
        WriteGroups({{"A", {"a1"}}, {"B", {"b1"}}, {"C", {"c1"}}});
        WriteData("NASTAV1.ANO", "3");
        WriteData("NASTAV.ANO", "0 0");
        Start();
        Messages.clear();
        ASSERT_EQ(f()->CurrentGroup, 2);
        WriteData("ALIAS", c.alias);
        WriteData("velpar1.txt", c.velpar1);
        WriteData("velpar2.txt", c.velpar2);
        QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar3.txt"));
        f()->Edit1->SetText("k");
        f()->Edit2->SetText("t");
        QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
        EXPECT_EQ(ReadData("velpar2.txt"), c.written) << c.what;
        EXPECT_FALSE(DataExists("velpar3.txt")) << c.what;
        EXPECT_EQ(ReadData("ALIAS"), c.alias) << c.what;
        EXPECT_EQ(!Messages.empty(), c.said) << c.what;
        if (!c.said) {
            EXPECT_EQ(f()->CurrentGroup, 1) << c.what;
            EXPECT_TRUE(f()->ListBox2->Selected(1));
            EXPECT_EQ(Lines(f()->ListBox2), (std::vector<AnsiString>{"B", "C"}));
        }
    }
}

// In a synced folder, while another computer's renumbering is on its way,
// the current group's number can hold another group's lines: a save there
// is refused and said, and the typed record stays in the fields. Once the
// names follow, it goes to the group's file under its new number.
TEST_F(ExternalChange, ASaveWaitsWhileTheGroupsNumberHoldsAnotherGroupsLines) {
    ASSERT_TRUE(QDir(QString::fromStdString(WorkDir() + "/DATA")).mkdir(".stfolder"));
    Start();
    ASSERT_EQ(f()->CurrentGroup, 0);
    Messages.clear();
    WriteData("velpar1.txt", "b1\r\n"); // B's lines, A's not yet moved here
    f()->Edit1->SetText("k");
    f()->Edit2->SetText("t");
    QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
    EXPECT_EQ(ReadData("velpar1.txt"), "b1\r\n");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(platform::ToQt(Messages[0]).indexOf(QStringLiteral("práve presúva iný počítač")), -1);
    EXPECT_EQ(f()->Edit1->Text(), "k");
    EXPECT_EQ(f()->Edit2->Text(), "t");

    WriteData("ALIAS", "B\r\nA\r\n");
    WriteData("velpar2.txt", "a1\r\na2\r\na3\r\n");
    Messages.clear();
    QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
    EXPECT_EQ(ReadData("velpar2.txt"), " k               - t\r\na1\r\na2\r\na3\r\n");
    EXPECT_EQ(ReadData("velpar1.txt"), "b1\r\n");
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(f()->CurrentGroup, 1);
}

} // namespace
