// Start-up after a save or a group deletion was cut short.
#include "form/form_fixture.h"
#include "groups/deletion_journal.h"
#include "platform/files.h"

namespace {

// A test lays out DATA as an interrupted run would have left it, and Start() then does the
// recovery. The checks read the files afterwards, and in places the lists too.
class Recovery : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        WriteData("NASTAV1.ANO", "1");
        WriteData("NASTAV.ANO", "0 0");
    }
    // RenameFile takes whole paths, while the fixture's own helpers take names within DATA.
    AnsiString Data(const std::string& name) const { return WorkDir() + "/DATA/" + name; }
    // The journal goes through the program's own JournalText, so these tests follow its format.
    void WriteJournal(const groups::DeletionJournal& j) { WriteData(groups::JournalName, groups::JournalText(j)); }
};

TEST_F(Recovery, TemporaryCopiesOfSavesCutShortGo) {
    WriteGroups({{"A", {"a"}}});
    // A temporary copy is known by its whole name: a file of the program's, then ".brevalo-" and
    // six characters. The two files further down each miss one part of that and must stay.
    WriteData("velpar1.txt.brevalo-Ab12Cd", "half");
    WriteData("ALIAS.brevalo-x9y8z7", "A\r\nB");
    WriteData("poznamky.txt.brevalo-abcdef", "mine");
    WriteData("ALIAS.zaloha", "A\r\n"); // the user's own copy
    Start();
    EXPECT_FALSE(DataExists("velpar1.txt.brevalo-Ab12Cd"));
    EXPECT_FALSE(DataExists("ALIAS.brevalo-x9y8z7"));
    EXPECT_TRUE(DataExists("poznamky.txt.brevalo-abcdef")) << "not one of the program's";
    EXPECT_TRUE(DataExists("ALIAS.zaloha")) << "not a temporary file at all";
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"a"}));
}

TEST_F(Recovery, ADeletionStoppedBeforeItsAliasIsUndone) {
    // Deleting B of A, B, C: B's file was set aside, C's not yet moved down.
    WriteGroups({{"A", {"a"}}, {"B", {"b"}}, {"C", {"c"}}});
    groups::DeletionJournal j;
    // The digest tells which way to recover. ALIAS still lists A, B and C, so it does not match,
    // and the deletion has to be undone.
    j.newAlias = groups::AliasDigest("A\r\nC\r\n"); // not written yet
    // The moves stand in the order they are made, from the first name to the second. velpar2.txt
    // has to be set aside before velpar3.txt can take its name.
    j.moves = {{"velpar2.txt", "velpar.deleted1"}, {"velpar3.txt", "velpar2.txt"}};
    WriteJournal(j);
    ASSERT_TRUE(platform::RenameFile(Data("velpar2.txt"), Data("velpar.deleted1")));
    Start();
    EXPECT_EQ(ReadData("velpar2.txt"), "b\r\n");
    EXPECT_EQ(ReadData("velpar3.txt"), "c\r\n");
    EXPECT_FALSE(DataExists("velpar.deleted1"));
    EXPECT_FALSE(DataExists(groups::JournalName));
    EXPECT_EQ(f()->ListBox2->Items()->Count(), 3);

    // The same, one move further.
    Stop();
    // The first recovery put the files back as they were, so the same journal fits once more.
    WriteJournal(j);
    ASSERT_TRUE(platform::RenameFile(Data("velpar2.txt"), Data("velpar.deleted1")));
    // Now both moves are done, and undoing them has to run backwards: "c" returns to velpar3.txt
    // before "b" can have velpar2.txt again.
    ASSERT_TRUE(platform::RenameFile(Data("velpar3.txt"), Data("velpar2.txt")));
    Start();
    EXPECT_EQ(ReadData("velpar2.txt"), "b\r\n");
    EXPECT_EQ(ReadData("velpar3.txt"), "c\r\n");
}

TEST_F(Recovery, ADeletionWhoseAliasWasWrittenIsFinished) {
    WriteGroups({{"A", {"a"}}, {"C", {"c"}}});
    WriteData("velpar.deleted1", "b\r\n");
    groups::DeletionJournal j;
    // The digest matches the ALIAS on disk, so the deletion counts as decided. Both moves are done
    // as well; what remains is to remove the file set aside and the journal.
    j.newAlias = groups::AliasDigest(ReadData("ALIAS")); // the ALIAS it wrote stands
    j.moves = {{"velpar2.txt", "velpar.deleted1"}, {"velpar3.txt", "velpar2.txt"}};
    WriteJournal(j);
    Start();
    EXPECT_FALSE(DataExists("velpar.deleted1"));
    EXPECT_FALSE(DataExists(groups::JournalName));
    EXPECT_EQ(ReadData("velpar2.txt"), "c\r\n");
}

TEST_F(Recovery, DeletingTheOnlyGroupIsUndoneWithItsStandIn) {
    WriteGroups({{"A", {"a"}}});
    groups::DeletionJournal j;
    j.newAlias = groups::AliasDigest("Velpar1\r\n");
    j.moves = {{"velpar1.txt", "velpar.deleted1"}};
    // Marks that the deletion itself made a new velpar1.txt. Undoing may then replace that file,
    // although its name is in use.
    j.createdFirst = true;
    WriteJournal(j);
    ASSERT_TRUE(platform::RenameFile(Data("velpar1.txt"), Data("velpar.deleted1")));
    WriteData("velpar1.txt", ""); // the empty stand-in
    Start();
    EXPECT_EQ(ReadData("velpar1.txt"), "a\r\n");
    EXPECT_FALSE(DataExists("velpar.deleted1"));

    // Stopped before anything moved: the group's own file stays.
    Stop();
    WriteJournal(j);
    Start();
    EXPECT_EQ(ReadData("velpar1.txt"), "a\r\n");
}

TEST_F(Recovery, AJournalCutShortWasNeverActedOn) {
    WriteGroups({{"A", {"a"}}, {"B", {"b"}}});
    // The text stops inside the second name of the move, with no line end. Such a journal is
    // dropped and none of its moves is undone or finished.
    WriteData(groups::JournalName, "brevalo deletion 2\r\nalias 1\r\nmove velpar2.txt\tvelpar.del");
    WriteData("velpar.deleted1", "x\r\n"); // someone else's: not in a whole journal
    Start();
    EXPECT_FALSE(DataExists(groups::JournalName));
    EXPECT_EQ(ReadData("velpar2.txt"), "b\r\n");
}

TEST_F(Recovery, AFinishedDeletionLeavesNoJournal) {
    WriteGroups({{"A", {"a"}}, {"B", {"b"}}, {"C", {"c"}}});
    Start();
    ClickGroup(1);
    f()->SpeedButton1->Click();
    // SpeedButton1 only opens the question; this button confirms it and runs the deletion.
    f()->Button6->Click();
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nC\r\n");
    EXPECT_EQ(ReadData("velpar2.txt"), "c\r\n");
    EXPECT_FALSE(DataExists(groups::JournalName));
    EXPECT_FALSE(DataExists("velpar.deleted1"));
}

} // namespace

namespace {

TEST_F(Recovery, AGroupFileWithANulIsKeptWholeBeforeItsFirstSave) {
    WriteGroups({{"A", {"a"}}, {"B", {"b"}}});
    // The length is passed because a string built from the literal alone would end at the NUL.
    const std::string damaged("b1\r\nb2\0b3\r\nb4\r\n", 14);
    WriteData("velpar2.txt", damaged);
    Start();
    ClickGroup(1);
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{"b1", "b2"})) << "up to the NUL";
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("velpar2.txt.bak"), std::string::npos) << Messages[0];
    EXPECT_EQ(ReadData("velpar2.txt.bak"), damaged);
    // Leaving the group and coming back reads the same damaged bytes again, which must give
    // neither a second copy nor a second message.
    ClickGroup(0);
    ClickGroup(1);
    EXPECT_EQ(Messages.size(), 1u) << "kept once";
    TypeInto(f()->Edit1, "c");
    // Return in the key saves the group even without a text. The file then holds just the lines up
    // to the NUL, so the rest lives on in the .bak alone.
    KeyClick(f()->Edit1->Widget(), Qt::Key_Return);
    EXPECT_EQ(ReadData("velpar2.txt").find('\0'), std::string::npos);
    EXPECT_EQ(ReadData("velpar2.txt.bak"), damaged) << "the copy stays";

    // Damaged again, otherwise: another copy beside the first.
    const std::string again("x\0y", 3);
    WriteData("velpar2.txt", again);
    // Switching away must not write velpar2.txt, since nothing in the list is unsaved; otherwise
    // the new damage would be gone before it could be copied.
    ClickGroup(0);
    ClickGroup(1);
    EXPECT_EQ(ReadData("velpar2.txt.bak1"), again);
    EXPECT_EQ(Messages.size(), 2u);
}

} // namespace
