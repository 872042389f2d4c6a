// What start-up takes for the traces of a save or a deletion cut short.
#include "groups/deletion_journal.h"
#include "storage/data_files.h"

#include <gtest/gtest.h>

// A name counts only if it is a known data file's name followed by ".brevalo-" and exactly six
// letters or digits.
TEST(LeftoverOfSave, OnlyTheProgramsOwnFilesWithItsTemporaryMark) {
    for (const char* yes :
         {"ALIAS.brevalo-aB3dE9", "NASTAV.ANO.brevalo-x1y2z3", "NASTAV1.ANO.brevalo-QWERTY",
          "velpar1.txt.brevalo-a1b2c3", "velpar12.txt.brevalo-000000", "velpar.journal.brevalo-abcdef"})
        EXPECT_TRUE(storage::IsLeftoverOfSave(yes)) << yes;
    // Five or seven characters after the mark are refused, and so is a dash among them. The group
    // number has to be there without a leading zero, and another file's name does not count even
    // with a perfect mark.
    for (const char* no : {"ALIAS", "velpar1.txt", "ALIAS.zaloha", "velpar3.txt.backup", "NASTAV.ANO.backup",
                           "velpar1.txt.aB3dE9", "velpar1.txt.brevalo-abcdefg", "velpar1.txt.brevalo-abc-de",
                           "velpar.txt.brevalo-abcdef", "velpar01.txt.brevalo-abcdef", "poznamky.txt.brevalo-abcdef",
                           "ALIAS.brevalo-abcde", ".brevalo-abcdef", "velpar.deleted1"})
        EXPECT_FALSE(storage::IsLeftoverOfSave(no)) << no;
}

TEST(DeletionJournal, ReadsBackWhatItWrote) {
    groups::DeletionJournal j;
    j.newAlias = groups::AliasDigest("A\r\nC\r\n");
    EXPECT_EQ(j.newAlias.size(), 40u);
    // The order of moves matters: velpar2.txt is set aside before velpar3.txt takes its name.
    j.moves = {{"velpar2.txt", "velpar.deleted1"}, {"velpar3.txt", "velpar2.txt"}};
    j.createdFirst = true;
    const AnsiString text = groups::JournalText(j);
    EXPECT_EQ(groups::ParseJournal(text), j);
    // No moves and a cleared flag must survive the round trip as well.
    j.moves.clear();
    j.createdFirst = false;
    EXPECT_EQ(groups::ParseJournal(groups::JournalText(j)), j);
    // The machine and each moved file's inode, for a journal another
    // computer's sync brings along.
    j.machine = "3f9a0c1d2b4e5f60";
    // The second inode is the largest 64-bit unsigned value, so reading it as a signed number
    // would lose it.
    j.moves = {{"velpar2.txt", "velpar.deleted1", 1234567}, {"velpar3.txt", "velpar2.txt", 18446744073709551615ULL}};
    EXPECT_EQ(groups::ParseJournal(groups::JournalText(j)), j);
    // A journal of the older kind still reads.
    const auto older = groups::ParseJournal("brevalo deletion 2\r\nalias " + groups::AliasDigest("A\r\n") +
                                            "\r\nmove velpar2.txt\tvelpar.deleted1\r\nend\r\n");
    ASSERT_TRUE(older);
    // The older kind names no inode, which reads as 0, and no machine, which reads as empty.
    EXPECT_EQ(older->moves, (std::vector<groups::DeletionJournal::Move>{{"velpar2.txt", "velpar.deleted1", 0}}));
    EXPECT_TRUE(older->machine.empty());
}

TEST(DeletionJournal, APartOrADamagedOneIsNone) {
    groups::DeletionJournal j;
    j.newAlias = groups::AliasDigest("A\r\n");
    j.moves = {{"velpar2.txt", "velpar.deleted1"}};
    const AnsiString text = groups::JournalText(j);
    // Each beginning that lacks three bytes or more must be refused, so a journal cut short is
    // never taken for a shorter list of moves. Beginnings that lack only the last one or two bytes
    // are not tried.
    for (size_t cut = 0; cut < text.size() - 2; ++cut)
        EXPECT_FALSE(groups::ParseJournal(text.substr(0, cut))) << "cut at " << cut;
    // Among these are moves that name a path instead of a plain file name, a move without its
    // target, and aliases far shorter than the 40 characters of a digest.
    for (const char* bad :
         {"brevalo deletion 1\r\nalias x\r\nend\r\n",
          "brevalo deletion 1\r\nalias 7\r\nmove ../x\tvelpar1.txt\r\nend\r\n",
          "brevalo deletion 1\r\nalias 7\r\nmove a/b\tc\r\nend\r\n",
          "brevalo deletion 1\r\nalias 7\r\nmove velpar2.txt\r\nend\r\n", "brevalo deletion 2\r\nalias 7\r\nend\r\n"})
        EXPECT_FALSE(groups::ParseJournal(bad)) << bad;
}
