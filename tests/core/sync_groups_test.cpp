// A group told by its lines as well as by its number on a synced DATA:
// while another computer renames, deletes and renumbers groups, the engine
// brings the files and ALIAS one at a time, and each version goes to the
// group it holds, or with a group deleted.
#include "core/sync_fixture.h"
#include "groups/deletion_journal.h"
#include "storage/data_folder_names.h"

#include <gtest/gtest.h>

namespace {

// Another computer renumbers the groups, and the engine brings its files
// and ALIAS one at a time: for a moment a number holds another group's
// lines. Such a file is not taken for its group (a save would file the
// change with the other group's lines) until the names follow. A change of
// the group itself that large is taken once it has stood a while.
TEST_F(SyncTest, AGroupFileHoldingAnotherGroupsLinesIsNotTakenForItsGroup) {
    ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkdir(".stfolder"));
    data.SetStateFolder(tmp.path().toStdString() + "/state/");
    now = 1000;
    data.Seconds = [&] { return now; };
    write(in("ALIAS"), "A\r\nB\r\nC\r\n");
    write(in("velpar1.txt"), "a1\r\na2\r\n");
    write(in("velpar2.txt"), "b1\r\nb2\r\n");
    write(in("velpar3.txt"), "c1\r\nc2\r\nc3\r\n");
    for (const char* n : {"ALIAS", "velpar1.txt", "velpar2.txt", "velpar3.txt"}) seen(n);
    for (int g = 0; g < 3; ++g) EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(g))) << g;

    // B deleted elsewhere: C's lines come to velpar2.txt before the names.
    write(in("velpar2.txt"), "c1\r\nc2\r\nc3\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1)));
    seen("velpar2.txt");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1))) << "a read does not make them B's";
    write(in("ALIAS"), "A\r\nC\r\n");
    seen("ALIAS");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1))) << "the names followed";

    // The names first, the files after: C is at 2 but its lines are not.
    write(in("ALIAS"), "C\r\n");
    seen("ALIAS");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(0)));
    write(in("velpar1.txt"), "c1\r\nc2\r\nc3\r\nnew\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(0))) << "its lines came, with one more";

    // Most of C's lines deleted by the other computer: held back a while.
    write(in("velpar1.txt"), "c1\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(0)));
    now += storage::DataFolder::SettleSeconds;
    seen("velpar1.txt");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(0)));
    now += 1;
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(0))) << "now what is known of C";

    // This machine's own adds, which the other computer may not have seen
    // yet, are not looked for in its version.
    data.SaveLines(data.GroupFile(0), {"c1", "m1", "m2", "m3"});
    write(in("velpar1.txt"), "c1\r\nother\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(0)));

    // A group made lately knows little of itself: a version that is
    // another group's is told by that group's lines.
    write(in("ALIAS"), "C\r\nE\r\n");
    write(in("velpar2.txt"), "");
    for (const char* n : {"ALIAS", "velpar1.txt", "velpar2.txt"}) seen(n);
    data.SaveLines(data.GroupFile(1), {"e1"});
    write(in("velpar2.txt"), "c1\r\nother\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1))) << "C's lines";
    write(in("velpar2.txt"), "e1\r\ne2\r\ne3\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1))) << "the other computer's adds";
    seen("velpar2.txt"); // shown: E is known with them

    // A group made elsewhere whose name comes ahead of the files: what its
    // number holds meanwhile, another group's lines, is not learnt for it.
    write(in("ALIAS"), "C\r\nE\r\nN\r\n");
    write(in("velpar3.txt"), "e1\r\ne2\r\ne3\r\n");
    seen("ALIAS");
    data.MergeSyncedCopies();
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(2)));
    write(in("velpar3.txt"), "");
    data.MergeSyncedCopies();
    write(in("velpar3.txt"), "n1\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(2)));
    write(in("velpar3.txt"), "e1\r\ne2\r\ne3\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(2))) << "N learnt as it stood, empty";
    // Mostly lines never seen, with one of another group's (saved into it
    // under another numbering): not that group's for one line.
    write(in("velpar3.txt"), "n1\r\nn2\r\nn3\r\ne1\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(2)));
    now += storage::DataFolder::SettleSeconds;
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar3.txt")), "n1\r\nn2\r\nn3\r\ne1\r\n") << "not moved into E";

    // C's file gone for a moment, between the engine's two renames: no
    // save makes a file of the save's lines alone meanwhile. One set aside
    // by a deletion in progress is merged back by its undo.
    QFile::remove(QString::fromStdString(in("velpar1.txt")));
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(0)));
    write(in(groups::JournalName), "brevalo\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(0)));
    QFile::remove(QString::fromStdString(in(groups::JournalName)));
}

// A conflict between two groups' files under one number (the other
// computer saved a group under its old number while this one renumbered):
// each version goes to the group whose lines it holds, and a version of a
// group deleted here goes with it.
TEST_F(SyncTest, EachVersionOfAConflictGoesToTheGroupItHolds) {
    ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkdir(".stfolder"));
    data.SetStateFolder(tmp.path().toStdString() + "/state/");
    write(in("ALIAS"), "P\r\nG\r\nD\r\nN\r\n");
    write(in("velpar1.txt"), "p1\r\np2\r\n");
    write(in("velpar2.txt"), "g1\r\ng2\r\n");
    write(in("velpar3.txt"), "d1\r\nd2\r\n");
    write(in("velpar4.txt"), "n1\r\nn2\r\n");
    seen("ALIAS");
    data.MergeSyncedCopies(); // learns each group's lines
    data.DeleteGroups(4, {1}, {"P", "D", "N"}, false);
    ASSERT_EQ(read(in("velpar3.txt")), "n1\r\nn2\r\n");

    // P saved elsewhere under P's number, D's under G's old one: the
    // engine's winners stand in D's and N's places.
    const std::string copy2 = "velpar2.sync-conflict-20261225-101010-ABCDEFG.txt";
    const std::string copy3 = "velpar3.sync-conflict-20261225-101010-ABCDEFG.txt";
    write(in("velpar2.txt"), "g1\r\ng2\r\ngnew\r\n");
    write(in(copy2), "d1\r\nd2\r\n");
    write(in("velpar3.txt"), "p1\r\np2\r\npnew\r\n");
    write(in(copy3), "n1\r\nn2\r\n");
    const auto changes = mergeCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\npnew\r\n");
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n") << "G was deleted here: its lines go with it";
    EXPECT_EQ(read(in("velpar3.txt")), "n1\r\nn2\r\n");
    EXPECT_FALSE(exists(copy2));
    EXPECT_FALSE(exists(copy3));
    EXPECT_EQ(changes.groupFiles.size(), 3u);

    // G saved elsewhere under a number beyond the names: goes with G too.
    write(in("velpar4.txt"), "g1\r\ng2\r\ngnew2\r\n");
    data.MergeSyncedCopies();
    EXPECT_FALSE(exists("velpar4.txt"));
    EXPECT_EQ(read(in("velpar3.txt")), "n1\r\nn2\r\n");
    // One under a number no name this machine knew: to the group it holds.
    write(in("velpar9.txt"), "d1\r\ndnew\r\n");
    data.MergeSyncedCopies();
    EXPECT_FALSE(exists("velpar9.txt"));
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\ndnew\r\n");
}

// A small group deleted here while the other computer, not knowing yet,
// added a line to it and edited its other: that version shares only half
// its lines with the deleted group, and none with any group that stands.
// Whether it comes as the winner under the deleted group's old number or
// beyond the names, it goes with its group.
TEST_F(SyncTest, AVersionHalfADeletedGroupsAndNoOtherGoesWithIt) {
    for (const bool beyond : {false, true}) {
        startSynced({{"X", "x1\r\nx2\r\n"}, {"P", "p1\r\np2\r\n"}});
        data.DeleteGroups(2, {0}, {"P"}, false);
        ASSERT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\n");

        write(in(beyond ? "velpar3.txt" : "velpar1.txt"), "x1\r\nx2 edited\r\n");
        for (int round = 0; round < 3; ++round) {
            data.MergeSyncedCopies();
            now += storage::DataFolder::SettleSeconds;
        }
        EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\n") << beyond;
        EXPECT_FALSE(exists("velpar3.txt")) << beyond;
        EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(0))) << beyond;
    }
}

// The engine can mix two groups' versions in one file while the computers
// number the groups differently. A conflict whose winner is mostly another
// group's: that group gets its lines, and this group keeps, besides its
// other version, its own lines in the winner and this machine's add.
TEST_F(SyncTest, AVersionTakenForAnotherGroupsLeavesThisGroupItsOwnLines) {
    startSynced({{"P", "p1\r\np2\r\np3\r\n"}, {"D", "d1\r\nd2\r\n"}});
    seen("velpar2.txt");
    data.SaveLines(data.GroupFile(1), {"d1", "d2", "mine"});

    const std::string copy = "velpar2.sync-conflict-20261225-101010-ABCDEFG.txt";
    write(in("velpar2.txt"), "p1\r\np2\r\np3\r\nd1\r\nmine\r\n");
    write(in(copy), "d1\r\nd2\r\n");
    mergeCopies();
    data.MergeSyncedCopies(); // the copy, a version gone past, once D's file stands in place
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\np3\r\n");
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\nmine\r\n");
    EXPECT_FALSE(exists(copy));
}

// A deletion elsewhere comes with this machine's save into the deleted
// group under a number now beyond the names, before the form has read the
// new names: the file goes with its group all the same.
TEST_F(SyncTest, NamesChangedElsewhereAreTakenBeforeTheFilesLeftBehind) {
    startSynced({{"P", "p1\r\np2\r\n"}, {"X", "x1\r\nx2\r\n"}, {"D", "d1\r\nd2\r\n"}});

    write(in("ALIAS"), "P\r\nD\r\n");
    write(in("velpar2.txt"), "d1\r\nd2\r\n");
    write(in("velpar3.txt"), "x1\r\nx2\r\nx3\r\n");
    data.MergeSyncedCopies();
    EXPECT_FALSE(exists("velpar3.txt"));
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
    EXPECT_TRUE(data.ChangedElsewhere(data.Alias())) << "the form still reads the names anew";
}

// The last group renamed elsewhere, and the last group deleted there with a
// new one made, bring the same names. A rename keeps the group's lines and
// its versions; after a deletion the new group's file, which keeps none of
// the old lines, is the new group's alone.
TEST_F(SyncTest, TheLastGroupRenamedOrReplacedElsewhere) {
    for (const bool replaced : {false, true}) {
        startSynced({{"P", "p1\r\np2\r\n"}, {"X", "x1\r\nx2\r\n"}});

        write(in("ALIAS"), "P\r\nN\r\n");
        seen("ALIAS");
        if (replaced) write(in("velpar2.txt"), "n1\r\n");
        const std::string copy = "velpar2.sync-conflict-20261225-101010-ABCDEFG.txt";
        if (!replaced) write(in(copy), "x1\r\nx2\r\nx3\r\n");
        for (int round = 0; round < 3; ++round) {
            data.MergeSyncedCopies();
            now += storage::DataFolder::RepairSeconds;
        }
        EXPECT_EQ(read(in("velpar2.txt")), replaced ? "n1\r\n" : "x1\r\nx2\r\nx3\r\n") << replaced;
        EXPECT_FALSE(exists(copy));
        EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1))) << replaced;
        EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\n");
    }
}

// A small group's version that holds none of its lines as known here (the
// other computer edited its one record and added another) is told by its
// records' keys: brought under another group's number, it still goes to
// its own group.
TEST_F(SyncTest, AVersionSharingNoLineIsToldByItsRecordsKeys) {
    ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkdir(".stfolder"));
    data.SetStateFolder(tmp.path().toStdString() + "/state/");
    now = 1000;
    data.Seconds = [&] { return now; };
    const std::string a = " a               - 1", edited = " a               - 1, upravene", b = " b               - 2";
    write(in("ALIAS"), "P\r\nD\r\n");
    write(in("velpar1.txt"), a + "\r\n");
    write(in("velpar2.txt"), "d1\r\nd2\r\n");
    seen("ALIAS");
    data.MergeSyncedCopies();

    write(in("velpar2.txt"), edited + "\r\n" + b + "\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1)));
    for (int round = 0; round < 3; ++round) {
        now += storage::DataFolder::RepairSeconds;
        data.MergeSyncedCopies();
    }
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
    const std::string p = read(in("velpar1.txt"));
    EXPECT_NE(p.find(edited), std::string::npos) << p;
    EXPECT_NE(p.find(b), std::string::npos) << p;
}

// An empty file where a group had lines: most likely another group's new
// file brought ahead of the names. This machine's own adds are not applied
// to it meanwhile; left so long, it is the other computer emptying the
// group.
TEST_F(SyncTest, AnEmptiedFileIsNotTakenForItsGroupAtOnce) {
    startSynced({{"P", "p1\r\n"}, {"X", "x1\r\nx2\r\n"}});
    seen("velpar2.txt");
    data.SaveLines(data.GroupFile(1), {"x1", "x2", "mine"});

    write(in("velpar2.txt"), "");
    data.MergeSyncedCopies();
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1)));
    EXPECT_EQ(read(in("velpar2.txt")), "");
    now += storage::DataFolder::SettleSeconds;
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1)));
}

// A group made elsewhere and known here only empty, deleted here once its
// records had come: a version of it brought back afterwards is told by
// what its file held as it went, and goes with it.
TEST_F(SyncTest, ADeletedGroupIsToldByWhatItsFileHeldAsItWent) {
    startSynced({{"P", "p1\r\n"}, {"X", ""}, {"D", "d1\r\nd2\r\n"}});

    write(in("velpar2.txt"), "x1\r\nx2\r\n");
    data.DeleteGroups(3, {1}, {"P", "D"}, false);
    ASSERT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
    write(in("velpar2.txt"), "x1\r\nx2\r\nx3\r\n");
    for (int round = 0; round < 3; ++round) {
        now += storage::DataFolder::RepairSeconds;
        data.MergeSyncedCopies();
    }
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
}

// A group this machine knows only by its own adds, not yet seen elsewhere:
// a version from outside that holds none of them (nor their keys) may be a
// new group's under this number, its names on their way, so nothing is
// added to it for a while; a version that holds one of them is the group's.
TEST_F(SyncTest, AGroupKnownOnlyByOwnAddsWaitsForAVersionSharingNone) {
    startSynced({{"P", "p1\r\n"}, {"N", ""}});
    seen("velpar2.txt");
    data.SaveLines(data.GroupFile(1), {" mine            - one"});

    write(in("velpar2.txt"), " other           - two\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1)));
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar2.txt")), " other           - two\r\n") << "nothing added to it meanwhile";
    now += storage::DataFolder::SettleSeconds;
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1)));

    write(in("velpar2.txt"), " mine            - one, edited\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1))) << "by its key";
}

// An empty group deleted here while the other computer saved a record into
// it: the file it left beyond the names shares nothing with any group, and
// goes with the deleted group, not into the one an older numbering had at
// its number.
TEST_F(SyncTest, ASaveIntoAnEmptyGroupDeletedHereGoesWithIt) {
    startSynced({{"X", "x1\r\n"}, {"P", "p1\r\n"}, {"D", "d1\r\n"}, {"E", ""}});
    data.DeleteGroups(4, {0}, {"P", "D", "E"}, false);
    data.DeleteGroups(3, {2}, {"P", "D"}, false);

    write(in("velpar3.txt"), " new             - into E\r\n");
    for (int round = 0; round < 3; ++round) {
        data.MergeSyncedCopies();
        now += storage::DataFolder::SettleSeconds;
    }
    EXPECT_FALSE(exists("velpar3.txt"));
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\n");
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\n");
}

// Each computer notes in DATA which group it wrote each version of a group
// file for. A version whose lines tell no group (new records) is told by
// that note: one the other computer saved under its numbering, left beyond
// the names here, goes to its group, not to the one this machine's own
// numbering had at that number for a moment; and one under another
// group's number is not taken for that group's.
TEST_F(SyncTest, AVersionIsToldByTheNoteOfTheComputerThatWroteIt) {
    const auto note = [&](const std::string& line, const std::string& group) {
        write(in("brevalo.OTHER.saves"), storage::names::LinesDigest({line}) + " " + group + "\r\n");
    };
    startSynced({{"P", "p1\r\n"}, {"Q", "q1\r\n"}});
    write(in("ALIAS"), "P\r\nQ\r\nN\r\n");
    write(in("velpar3.txt"), "");
    data.MergeSyncedCopies();
    for (const char* n : {"ALIAS", "velpar3.txt"}) seen(n);
    // Here Q is deleted and M made third, then P deleted.
    data.DeleteGroups(3, {1}, {"P", "N"}, false);
    data.SaveLines(data.Alias(), {"P", "N", "M"});
    data.SaveLines(data.GroupFile(2), {" m1             - into M"});
    data.DeleteGroups(3, {0}, {"N", "M"}, false);

    const std::string line = " n1             - into N";
    note(line, "N");
    write(in("velpar3.txt"), line + "\r\n");
    for (int round = 0; round < 3; ++round) {
        data.MergeSyncedCopies();
        now += storage::DataFolder::SettleSeconds;
    }
    EXPECT_FALSE(exists("velpar3.txt"));
    EXPECT_EQ(read(in("velpar1.txt")), line + "\r\n");
    EXPECT_EQ(read(in("velpar2.txt")), " m1             - into M\r\n");

    // M's file holding a version the other computer wrote for N.
    const std::string other = " n2             - into N";
    note(other, "N");
    write(in("velpar2.txt"), other + "\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1)));
    note(other, "M");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1)));
}

// A merge that writes one group's lines under another group's number (the
// engine still bringing a renumbering) does not note them for the group of
// that number: the note would take them for that group's from then on,
// and they would not be put right.
TEST_F(SyncTest, AMergeUnderAnotherGroupsNumberIsNotNotedForIt) {
    startSynced({{"P", "p1\r\np2\r\n"}, {"D", "d1\r\n"}});
    write(in("velpar1.txt"), "p1\r\n");
    write(in("velpar2.txt"), "p1\r\np2\r\n");
    write(in("velpar1.sync-conflict-20261225-101010-ABCDEFG.txt"), "p1\r\np2\r\np3\r\n");
    for (int round = 0; round < 3; ++round) {
        data.MergeSyncedCopies();
        now += storage::DataFolder::RepairSeconds;
    }
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\n");
    EXPECT_NE(read(in("velpar1.txt")).find("p3"), std::string::npos) << read(in("velpar1.txt"));
}

// A conflict while the names are on their way: the engine's winner under
// this group's number is a group's this machine does not know yet (not a
// line, not a key of any group here), the copy this group's own version.
// The copy waits for the names, and the file is not taken for this group;
// once the names came, each version goes to its group.
TEST_F(SyncTest, AConflictWithAGroupNotKnownYetWaitsForTheNames) {
    startSynced({{"P", "p1\r\n"}, {"D", " d1              - one\r\n d2              - two\r\n"}});
    const std::string copy = "velpar2.sync-conflict-20261225-101010-ABCDEFG.txt";
    write(in("velpar2.txt"), " n1              - new\r\n");
    write(in(copy), " d1              - one\r\n d2              - two\r\n");
    data.MergeSyncedCopies();
    EXPECT_TRUE(exists(copy)) << "waits for the names";
    EXPECT_EQ(read(in("velpar2.txt")), " n1              - new\r\n");

    // The names: N made elsewhere before D, which moved to 3.
    write(in("ALIAS"), "P\r\nN\r\nD\r\n");
    write(in("velpar3.txt"), " d1              - one\r\n d2              - two\r\n");
    for (int round = 0; round < 3; ++round) {
        data.MergeSyncedCopies();
        now += storage::DataFolder::RepairSeconds;
    }
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(read(in("velpar2.txt")), " n1              - new\r\n");
    EXPECT_EQ(read(in("velpar3.txt")), " d1              - one\r\n d2              - two\r\n");
}

// The engine put another group's version, saved elsewhere under the old
// numbering, over a group's file without a conflict copy: once it has
// stood a few seconds, its lines join their group, and the group gets its
// own lines back as this machine knew them.
TEST_F(SyncTest, AGroupFileHoldingAnotherGroupsVersionIsPutRight) {
    startSynced({{"P", "p1\r\np2\r\n"}, {"D", "d1\r\nd2\r\n"}, {"N", "n1\r\nn2\r\n"}});
    write(in("velpar2.txt"), "p1\r\np2\r\npnew\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar2.txt")), "p1\r\np2\r\npnew\r\n") << "the names may still follow";
    now += storage::DataFolder::RepairSeconds;
    const auto changes = data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\npnew\r\n");
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
    EXPECT_EQ(read(in("velpar3.txt")), "n1\r\nn2\r\n");
    EXPECT_EQ(changes.groupFiles.size(), 2u);

    // A version that holds none of N's lines and none of another group's
    // (of a group deleted meanwhile): both kept, nothing lost.
    write(in("velpar3.txt"), "x1\r\n");
    data.MergeSyncedCopies();
    now += storage::DataFolder::RepairSeconds;
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar3.txt")), "n1\r\nn2\r\nx1\r\n");

    // More of P's lines than of N's: never taken for N's, however long it
    // stands; N keeps its own, P gets the rest.
    write(in("velpar3.txt"), "n1\r\np1\r\np2\r\npnew2\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(2)));
    now += storage::DataFolder::SettleSeconds;
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(2)));
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\npnew\r\npnew2\r\n");
    EXPECT_EQ(read(in("velpar3.txt")), "n1\r\nn2\r\nx1\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(2)));
}

// Groups renamed or deleted on another computer, as its ALIAS arrives:
// what was known of a renamed group follows its new name, and the versions
// of a deleted group (this machine's saves into it before it knew) go with
// it instead of into the group that now has its number.
TEST_F(SyncTest, WhatWasKnownOfAGroupFollowsARenameOrDeletionElsewhere) {
    startSynced({{"P", "p1\r\np2\r\n"}, {"G", "g1\r\ng2\r\n"}, {"D", "d1\r\nd2\r\n"}});

    write(in("ALIAS"), "P\r\nH\r\nD\r\n");
    seen("ALIAS");
    write(in("velpar2.txt"), "d1\r\nd2\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1))) << "H is G renamed: not D's lines";
    write(in("velpar2.txt"), "g1\r\ng2\r\n");
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1)));

    // H deleted elsewhere: D's file moved to 2 there; this machine's save to
    // H under 2 lost the conflict, and another stands beyond the names.
    write(in("ALIAS"), "P\r\nD\r\n");
    seen("ALIAS");
    const std::string copy = "velpar2.sync-conflict-20261225-101010-ABCDEFG.txt";
    write(in("velpar2.txt"), "d1\r\nd2\r\n");
    write(in(copy), "g1\r\ng2\r\nmine\r\n");
    write(in("velpar3.txt"), "g1\r\ng2\r\nmine2\r\n");
    mergeCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\n");
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
    EXPECT_FALSE(exists(copy));
    EXPECT_FALSE(exists("velpar3.txt"));
    // One that shares a line with the deleted group but is mostly new is
    // not dropped on that guess.
    write(in(copy), "g1\r\nn1\r\nn2\r\nn3\r\n");
    mergeCopies();
    EXPECT_NE(read(in("velpar2.txt")).find("n3"), std::string::npos);
    EXPECT_FALSE(exists(copy));
    write(in("velpar2.txt"), "d1\r\nd2\r\n");
    seen("velpar2.txt");

    // A name back in the list is not a deleted group's.
    write(in("ALIAS"), "P\r\nD\r\nH\r\n");
    seen("ALIAS");
    write(in("velpar3.txt"), "g1\r\ng2\r\nmine3\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar3.txt")), "g1\r\ng2\r\nmine3\r\n");
}

// A deletion and a new group after it can arrive as one version of the
// names, as long as before: the groups after the deleted one moved up, and
// are not taken for renames of the ones before them.
TEST_F(SyncTest, ADeletionArrivingWithANewGroupIsNotTakenForRenames) {
    startSynced({{"P", "p1\r\np2\r\n"}, {"X", "x1\r\nx2\r\n"}, {"D", "d1\r\nd2\r\n"}});

    // The names first; the files still stand the old way.
    write(in("ALIAS"), "P\r\nD\r\nN\r\n");
    seen("ALIAS");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1))) << "D's number holds X's lines";
    now += storage::DataFolder::SettleSeconds;
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1))) << "a deleted group's lines, however long they stand";
    for (int round = 0; round < 2; ++round) {
        now += storage::DataFolder::RepairSeconds;
        data.MergeSyncedCopies();
    }
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n") << "D gets back its lines, X's go with X";

    write(in("velpar3.txt"), "");
    now += storage::DataFolder::SettleSeconds;
    data.MergeSyncedCopies();
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(1)));
    EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(2)));
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
    EXPECT_EQ(read(in("velpar3.txt")), "");
}

// Names changed on another computer in ways that delete nothing (several
// groups renamed at once, ALIAS emptied and the default names given back):
// every group keeps its file's lines, however long they stand.
TEST_F(SyncTest, NamesChangedElsewhereWithoutADeletionLeaveEveryGroupItsLines) {
    const std::vector<std::vector<const char*>> changes = {
        {"P2\r\nG2\r\nD\r\n"},
        {"", "Velpar1\r\nVelpar2\r\nVelpar3\r\n"},
        {"P2\r\nG2\r\nD\r\nNew\r\n"},
    };
    for (const auto& versions : changes) {
        QDir(QString::fromStdString(tmp.path().toStdString() + "/state")).removeRecursively();
        ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkpath(".stfolder"));
        data.SetStateFolder(tmp.path().toStdString() + "/state/");
        now = 1000;
        data.Seconds = [&] { return now; };
        write(in("ALIAS"), "P\r\nG\r\nD\r\n");
        write(in("velpar1.txt"), "p1\r\np2\r\n");
        write(in("velpar2.txt"), "g1\r\ng2\r\n");
        write(in("velpar3.txt"), "d1\r\nd2\r\n");
        QFile::remove(QString::fromStdString(in("velpar4.txt")));
        seen("ALIAS");
        data.MergeSyncedCopies();
        for (const char* names : versions) {
            write(in("ALIAS"), names);
            seen("ALIAS");
            data.MergeSyncedCopies();
        }
        for (int round = 0; round < 2; ++round) {
            now += storage::DataFolder::SettleSeconds;
            data.MergeSyncedCopies();
        }
        EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\n") << versions.back();
        EXPECT_EQ(read(in("velpar2.txt")), "g1\r\ng2\r\n") << versions.back();
        EXPECT_EQ(read(in("velpar3.txt")), "d1\r\nd2\r\n") << versions.back();
        for (int g = 0; g < 3; ++g) EXPECT_TRUE(data.HoldsItsGroup(data.GroupFile(g))) << versions.back() << g;
    }
}

// Outside a synced folder another program's edit is simply the group's.
// A folder is synced by an engine's mark in DATA or in a folder above it.
TEST_F(SyncTest, OnlyInASyncedFolderIsAnotherGroupsVersionHeldBack) {
    struct Case {
        const char* mark; // made under the working folder; null: none
        bool synced;
    };
    const Case cases[] = {
        {nullptr, false},          {"DATA/.stfolder", true},   {".stfolder", true},         {".dropbox", true},
        {".sync_1a2b3c.db", true}, {"._sync_1a2b3c.db", true}, {"DATA/.sync_x.txt", false}, {"DATA/stfolder", false},
    };
    for (const Case& c : cases) {
        const std::string mark = c.mark ? tmp.path().toStdString() + "/" + c.mark : std::string();
        if (c.mark) write(mark, "");
        QDir(QString::fromStdString(tmp.path().toStdString() + "/state")).removeRecursively();
        data.SetStateFolder(tmp.path().toStdString() + "/state/");
        write(in("ALIAS"), "A\r\nB\r\n");
        write(in("velpar1.txt"), "a1\r\na2\r\n");
        for (const char* n : {"ALIAS", "velpar1.txt"}) seen(n);
        write(in("velpar1.txt"), "b1\r\n");
        write(in("velpar2.txt"), "b1\r\n");
        EXPECT_EQ(data.HoldsItsGroup(data.GroupFile(0)), !c.synced) << (c.mark ? c.mark : "no mark");
        if (c.mark) QFile::remove(QString::fromStdString(mark));
    }
}

} // namespace
