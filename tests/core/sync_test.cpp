// DATA kept equal on several computers by a file-sync engine: the conflict
// copies it leaves are merged into their files, a group file left behind by
// another computer's renumbering goes to its group, an interrupted deletion
// meets another computer's save, and the engine's own files stay untouched.
#include "core/data_dir_fixture.h"
#include "groups/deletion_journal.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class SyncTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_TRUE(QDir(tmp.path()).mkpath("state"));
        data.SetStateFolder(tmp.path().toStdString() + "/state/");
    }
    bool exists(const std::string& name) const { return QFile::exists(QString::fromStdString(in(name))); }
    // The files as this machine last saw them: read through the door.
    void seen(const std::string& name) { data.LoadLines(data.Dir() + name); }
    // DATA in a synced folder, on a clock the test drives, with these groups
    // (name, file) as this machine first looked at them.
    void startSynced(const std::vector<std::pair<std::string, std::string>>& groups) {
        QDir(QString::fromStdString(tmp.path().toStdString() + "/state")).removeRecursively();
        ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkpath(".stfolder"));
        data.SetStateFolder(tmp.path().toStdString() + "/state/");
        now = 1000;
        data.Seconds = [this] { return now; };
        std::string alias;
        for (size_t i = 0; i < groups.size(); ++i) {
            alias += groups[i].first + "\r\n";
            write(in("velpar" + std::to_string(i + 1) + ".txt"), groups[i].second);
        }
        for (size_t i = groups.size() + 1; i <= 9; ++i)
            QFile::remove(QString::fromStdString(in("velpar" + std::to_string(i) + ".txt")));
        write(in("ALIAS"), alias);
        seen("ALIAS");
        data.MergeSyncedCopies();
    }
    long long now = 1000;
};

// A group file changed on two computers at once: the engine keeps one
// version and renames the other; both changes end in the file.
TEST_F(SyncTest, AConflictCopyOfAGroupFileIsMergedAndRemoved) {
    const std::string copy = "velpar1.sync-conflict-20261225-101010-ABCDEFG.txt";
    struct Case {
        const char* what;
        bool base; // this machine saw the common version
        std::string ours, theirs, merged;
    };
    const Case cases[] = {
        {"an add on each side", true, "a\r\nb\r\nmine\r\n", "a\r\nb\r\ntheirs\r\n", "a\r\nb\r\ntheirs\r\nmine\r\n"},
        {"a deletion here, an add there", true, "a\r\n", "a\r\nb\r\ntheirs\r\n", "a\r\ntheirs\r\n"},
        {"no base: every line of either", false, "a\r\n", "a\r\nb\r\ntheirs\r\n", "a\r\nb\r\ntheirs\r\n"},
    };
    for (const Case& c : cases) {
        QDir(QString::fromStdString(tmp.path().toStdString() + "/state")).removeRecursively();
        data.SetStateFolder(tmp.path().toStdString() + "/state/");
        write(in("velpar1.txt"), "a\r\nb\r\n");
        if (c.base) seen("velpar1.txt");
        write(in("velpar1.txt"), c.ours);
        write(in(copy), c.theirs);
        const auto changes = data.MergeSyncedCopies();
        EXPECT_EQ(read(in("velpar1.txt")), c.merged) << c.what;
        EXPECT_FALSE(exists(copy)) << c.what;
        EXPECT_EQ(changes.groupFiles.size(), 1u) << c.what;
    }
}

// The group names merge by place where that is safe; where it is not, both
// versions stay and the user is told which files.
TEST_F(SyncTest, GroupNamesMergeWhereSafeAndStayBothWhereNot) {
    const std::string copy = "ALIAS.sync-conflict-20261225-101010-ABCDEFG";
    write(in("ALIAS"), "A\r\nB\r\n");
    seen("ALIAS");
    write(in("ALIAS"), "Aa\r\nB\r\n");
    write(in(copy), "A\r\nBb\r\n");
    EXPECT_TRUE(data.MergeSyncedCopies().groupNames);
    EXPECT_EQ(read(in("ALIAS")), "Aa\r\nBb\r\n");
    EXPECT_FALSE(exists(copy));
    EXPECT_TRUE(told.empty());

    seen("ALIAS");
    write(in("ALIAS"), "Aa\r\nBb\r\nC\r\n");
    write(in(copy), "Aa\r\nBb\r\nD\r\n"); // a new group on each side: their files clash
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("ALIAS")), "Aa\r\nBb\r\nC\r\n");
    EXPECT_TRUE(exists(copy)) << "kept for the user";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(copy), std::string::npos) << told[0];
    data.MergeSyncedCopies();
    EXPECT_EQ(told.size(), 1u) << "told once";
}

// Of the small files, this machine's version holds; the engine's own files
// are never touched.
TEST_F(SyncTest, OtherCopiesGoAndTheEnginesOwnFilesStay) {
    for (const char* name :
         {"NASTAV.sync-conflict-20261225-101010-ABCDEFG.ANO", "NASTAV1.sync-conflict-20261225-101010-ABCDEFG.ANO",
          "velpar.sync-conflict-20261225-101010-ABCDEFG.journal", "brevalo.sync-conflict-20261225-101010-ABCDEFG.lock"})
        write(in(name), "x");
    write(in("NASTAV1.ANO"), "1");
    const char* engine[] = {".stignore", ".syncthing.velpar1.txt.tmp", "~syncthing~velpar1.txt.tmp"};
    for (const char* name : engine) write(in(name), "engine");
    ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkdir(".stfolder"));
    data.RecoverInterruptedWork();
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("NASTAV1.ANO")), "1");
    QStringList left =
        QDir(QString::fromStdString(in(""))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{".stfolder", ".stignore", ".syncthing.velpar1.txt.tmp", "NASTAV1.ANO",
                                 "~syncthing~velpar1.txt.tmp"}));
}

// Another computer deleted group A and renumbered; this machine saved group
// C meanwhile into its old number, which the engine brought back. Its lines
// go to C's file under its new number, and the file left behind goes.
TEST_F(SyncTest, AGroupFileLeftBehindByARenumberingGoesToItsGroup) {
    write(in("ALIAS"), "A\r\nB\r\nC\r\n");
    write(in("velpar1.txt"), "a\r\n");
    write(in("velpar2.txt"), "b\r\n");
    write(in("velpar3.txt"), "c\r\n");
    for (const char* n : {"ALIAS", "velpar1.txt", "velpar2.txt", "velpar3.txt"}) seen(n);
    // This machine adds to C (its own save), the other's deletion arrives.
    data.SaveLines(data.GroupFile(2), {"c", "new"});
    write(in("ALIAS"), "B\r\nC\r\n");
    write(in("velpar1.txt"), "b\r\n");
    // Not yet: velpar2.txt still holds B as this machine saw it.
    data.MergeSyncedCopies();
    EXPECT_TRUE(exists("velpar3.txt")) << "the renumbering has not arrived whole";
    write(in("velpar2.txt"), "c\r\n");
    const auto changes = data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar2.txt")), "c\r\nnew\r\n");
    EXPECT_FALSE(exists("velpar3.txt"));
    EXPECT_EQ(changes.groupFiles.size(), 1u);
    // A leftover no name of this machine stood for stays, unsaid.
    write(in("velpar9.txt"), "old\r\n");
    data.MergeSyncedCopies();
    EXPECT_TRUE(exists("velpar9.txt"));
    EXPECT_TRUE(told.empty());
}

// A deletion cut short after its first move, the move carried to another
// computer, whose save writes the group's file again: the undo merges the
// set-aside file back instead of leaving it to the next deletion, and the
// move not yet made (C down to velpar2.txt) is not taken for made, though a
// file stands at its target. Another computer's journal is left to it.
TEST_F(SyncTest, AnUndoneDeletionMergesTheSetAsideFileBack) {
    const auto inodeOf = [&](const std::string& name) { return platform::EntryAt(in(name)).inode; };
    for (const bool ours : {true, false}) {
        write(in("ALIAS"), "A\r\nB\r\nC\r\n");
        write(in("velpar1.txt"), "a\r\n");
        write(in("velpar3.txt"), "c\r\n");
        write(in("velpar.deleted1"), "b1\r\nb2\r\n"); // B's file, moved aside before the end came
        groups::DeletionJournal journal;
        journal.newAlias = groups::AliasDigest("A\r\nC\r\n");
        journal.machine = ours ? data.MachineId() : AnsiString("another0machine1");
        journal.moves = {{"velpar2.txt", "velpar.deleted1", inodeOf("velpar.deleted1")},
                         {"velpar3.txt", "velpar2.txt", inodeOf("velpar3.txt")}};
        write(in(groups::JournalName), groups::JournalText(journal));
        write(in("velpar2.txt"), "new\r\n"); // the other computer's add to B
        data.RecoverInterruptedWork();
        if (ours) {
            EXPECT_EQ(read(in("velpar2.txt")), "new\r\nb1\r\nb2\r\n");
            EXPECT_EQ(read(in("velpar3.txt")), "c\r\n") << "C's move was never made";
            EXPECT_FALSE(exists("velpar.deleted1"));
            EXPECT_FALSE(exists(groups::JournalName));
        } else {
            EXPECT_TRUE(exists(groups::JournalName)) << "left to the machine that made it";
            EXPECT_TRUE(exists("velpar.deleted1"));
            EXPECT_EQ(read(in("velpar2.txt")), "new\r\n");
        }
        EXPECT_EQ(read(in("ALIAS")), "A\r\nB\r\nC\r\n");
        QFile::remove(QString::fromStdString(in(groups::JournalName)));
        QFile::remove(QString::fromStdString(in("velpar.deleted1")));
    }
}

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
    const auto changes = data.MergeSyncedCopies();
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
    data.MergeSyncedCopies();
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

// A save made for a group just as another computer's names arrive, which
// put another group at its number: the change is kept as the group's it
// was made for, never applied again to the group that took the number.
TEST_F(SyncTest, AnOwnChangeBelongsToTheGroupItWasMadeFor) {
    startSynced({{"P", "p1\r\n"}, {"X", "x1\r\nx2\r\n"}, {"D", "d1\r\nd2\r\n"}});
    seen("velpar2.txt");

    write(in("ALIAS"), "P\r\nD\r\n");
    data.SaveLines(data.GroupFile(1), {"x1", "x2", "mine"});
    write(in("velpar2.txt"), "d1\r\nd2\r\n");
    QFile::remove(QString::fromStdString(in("velpar3.txt")));
    for (int round = 0; round < 3; ++round) {
        data.MergeSyncedCopies();
        now += storage::DataFolder::RepairSeconds;
    }
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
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

// This machine's last save, read by the program started anew, is still its
// own version and not the base of the next merge: a conflict with the
// other computer's version, which deleted most of the group and never saw
// the add, keeps the add.
TEST_F(SyncTest, AnOwnVersionReadAfterARestartIsNotTheBaseOfAMerge) {
    startSynced({{"P", "p1\r\np2\r\np3\r\np4\r\n"}});
    seen("velpar1.txt");
    data.SaveLines(data.GroupFile(0), {"p1", "p2", "p3", "p4", "mine"});

    storage::DataFolder again;
    again.Open(tmp.path().toStdString() + "//DATA//");
    again.SetStateFolder(tmp.path().toStdString() + "/state/");
    again.Seconds = [this] { return now; };
    again.LoadLines(again.Dir() + "ALIAS");
    again.LoadLines(again.Dir() + "velpar1.txt");
    const std::string copy = "velpar1.sync-conflict-20261225-101010-ABCDEFG.txt";
    write(in(copy), "p1\r\n");
    again.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\nmine\r\n");
    EXPECT_FALSE(exists(copy));
}

// A group renamed on another computer keeps this machine's changes not yet
// seen there: a version of the file the engine puts over them without a
// conflict copy gets them back under the new name.
TEST_F(SyncTest, OwnChangesFollowAGroupRenamedElsewhere) {
    startSynced({{"P", "p1\r\n"}, {"G", "g1\r\ng2\r\n"}, {"D", "d1\r\n"}});
    seen("velpar2.txt");
    data.SaveLines(data.GroupFile(1), {"g1", "g2", "mine"});

    write(in("ALIAS"), "P\r\nH\r\nD\r\n");
    seen("ALIAS");
    write(in("velpar2.txt"), "g1\r\ng2\r\ntheirs\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar2.txt")), "g1\r\ng2\r\ntheirs\r\nmine\r\n");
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
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "p1\r\np2\r\n");
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\nd2\r\n");
    EXPECT_FALSE(exists(copy));
    EXPECT_FALSE(exists("velpar3.txt"));
    // One that shares a line with the deleted group but is mostly new is
    // not dropped on that guess.
    write(in(copy), "g1\r\nn1\r\nn2\r\nn3\r\n");
    data.MergeSyncedCopies();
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

// The engine may put another computer's version over this machine's change
// without a conflict copy: the change is applied again to a version that
// lacks it, until one that holds it has stood a while. After that a version
// without it is the other computer's own deletion.
TEST_F(SyncTest, AnOwnChangeIsKeptUntilItHasStoodInAVersionFromOutside) {
    ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkdir(".stfolder"));
    data.SetStateFolder(tmp.path().toStdString() + "/state/");
    now = 1000;
    data.Seconds = [&] { return now; };
    write(in("ALIAS"), "G\r\n");
    write(in("velpar1.txt"), "g1\r\ng2\r\n");
    for (const char* n : {"ALIAS", "velpar1.txt"}) seen(n);
    data.SaveLines(data.GroupFile(0), {"g1", "g2", "mine"});

    write(in("velpar1.txt"), "g1\r\ng2\r\ntheirs\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ng2\r\ntheirs\r\nmine\r\n") << "lacked it";
    write(in("velpar1.txt"), "g1\r\ng2\r\nmine\r\ntheirs\r\n");
    data.MergeSyncedCopies();
    now += 5;
    write(in("velpar1.txt"), "g1\r\ng2\r\ntheirs\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ng2\r\ntheirs\r\nmine\r\n") << "seen, then put over";

    write(in("velpar1.txt"), "g1\r\ng2\r\nmine\r\ntheirs\r\n");
    data.MergeSyncedCopies();
    now += storage::DataFolder::SettleSeconds;
    data.MergeSyncedCopies();
    write(in("velpar1.txt"), "g1\r\ng2\r\ntheirs\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ng2\r\ntheirs\r\n") << "deleted there";

    // Added here, seen there, then deleted here: the deletion is the
    // change, even though the add had not stood long enough to end.
    data.SaveLines(data.GroupFile(0), {"g1", "g2", "theirs", "brief"});
    write(in("velpar1.txt"), "g1\r\ng2\r\ntheirs\r\nbrief\r\n");
    data.MergeSyncedCopies();
    data.LoadLines(data.GroupFile(0));
    data.SaveLines(data.GroupFile(0), {"g1", "g2", "theirs"});
    write(in("velpar1.txt"), "g1\r\ng2\r\ntheirs\r\nbrief\r\nmore\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ng2\r\ntheirs\r\nmore\r\n");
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
