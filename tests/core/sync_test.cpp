// DATA kept equal on several computers by a file-sync engine: the conflict
// copies it leaves are merged into their files, a group file left behind by
// another computer's renumbering goes to its group, an interrupted deletion
// meets another computer's save, this machine's own changes are kept until
// seen, and the engine's own files stay untouched.
#include "core/sync_fixture.h"
#include "groups/deletion_journal.h"
#include "platform/files.h"

#include <gtest/gtest.h>

namespace {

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
    mergeCopies(&again);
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

// Both computers merging one conflict copy at once would each write a merge
// of their own. The computer whose version the copy holds (the engine
// renamed its file) merges it at once; the other gives it a while first.
// That own version can be older than the base: the other computer's
// version, which won, may be read (the list shown) before the look at the
// copies. What the copy lacks of it is no deletion here.
TEST_F(SyncTest, AConflictCopyIsMergedAtOnceOnlyByTheComputerWhoseVersionItHolds) {
    const std::string copy = "velpar1.sync-conflict-20261225-101010-ABCDEFG.txt";
    for (const bool winnerRead : {false, true}) {
        SCOPED_TRACE(winnerRead ? "the winner read first" : "the copy looked at first");
        startSynced({{"G", "g1\r\n"}});
        seen("velpar1.txt");
        data.SaveLines(data.GroupFile(0), {"g1", "mine"});
        ASSERT_TRUE(QFile::rename(QString::fromStdString(in("velpar1.txt")), QString::fromStdString(in(copy))));
        write(in("velpar1.txt"), "g1\r\ntheirs\r\n");
        if (winnerRead) seen("velpar1.txt");
        data.MergeSyncedCopies();
        EXPECT_FALSE(exists(copy));
        EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ntheirs\r\nmine\r\n");
    }

    // The other computer's version as the copy, come through the engine.
    seen("velpar1.txt");
    write(in(copy), "g1\r\ntheirs\r\nmine\r\nmore\r\n");
    data.MergeSyncedCopies();
    EXPECT_TRUE(exists(copy)) << "left a while to the other computer";
    seen("ALIAS"); // the names read again meanwhile (a start) keep the wait
    now += storage::DataFolder::RepairSeconds;
    data.MergeSyncedCopies();
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ntheirs\r\nmine\r\nmore\r\n");
}

// A save here that merged the other computer's version, and that
// computer's next version made without it (its own records edited): the
// engine keeps the latter, this machine's version the copy. The other's
// version is unlike the group as known here, yet this machine's add stays.
TEST_F(SyncTest, AnOwnCopyOfAMergedSaveKeepsTheOwnChanges) {
    const std::string copy = "velpar1.sync-conflict-20261225-101010-ABCDEFG.txt";
    startSynced({{"G", "g1\r\no1\r\no2\r\n"}});
    seen("velpar1.txt");
    write(in("velpar1.txt"), "g1\r\no1\r\no2\r\no3\r\n");
    data.SaveLines(data.GroupFile(0), {"g1", "o1", "o2", "mine"});
    ASSERT_EQ(read(in("velpar1.txt")), "g1\r\no1\r\no2\r\no3\r\nmine\r\n");
    ASSERT_TRUE(QFile::rename(QString::fromStdString(in("velpar1.txt")), QString::fromStdString(in(copy))));
    write(in("velpar1.txt"), "g1\r\no1 edited\r\no2 edited\r\no3 edited\r\n");
    data.MergeSyncedCopies();
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\no1 edited\r\no2 edited\r\no3 edited\r\nmine\r\n");
}

// The engine empties a group's file for a moment between its two renames
// of a conflict. This machine's own version in the copy is not merged
// into that emptiness (everything the base held would count as deleted
// there); it waits for the file.
TEST_F(SyncTest, AnOwnCopyWaitsWhileItsGroupsFileIsEmpty) {
    const std::string copy = "velpar1.sync-conflict-20261225-101010-ABCDEFG.txt";
    startSynced({{"G", "g1\r\ng2\r\n"}});
    seen("velpar1.txt");
    data.SaveLines(data.GroupFile(0), {"g1", "g2", "mine"});
    ASSERT_TRUE(QFile::rename(QString::fromStdString(in("velpar1.txt")), QString::fromStdString(in(copy))));
    write(in("velpar1.txt"), "");
    data.MergeSyncedCopies();
    EXPECT_TRUE(exists(copy));
    EXPECT_EQ(read(in("velpar1.txt")), "");
    write(in("velpar1.txt"), "g1\r\ng2\r\ntheirs\r\n");
    data.MergeSyncedCopies();
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ng2\r\ntheirs\r\nmine\r\n");
}

// The engine can bring back as a conflict copy a version of a group that
// this machine has long gone past (it made later versions from it): what
// that version lacks was added since, not deleted there. A copy of a
// version it never went past still counts as the other's.
TEST_F(SyncTest, AConflictCopyOfAVersionThisMachineWentPastDeletesNothing) {
    const std::string copy = "velpar1.sync-conflict-20261225-101010-ABCDEFG.txt";
    startSynced({{"G", "g1\r\n"}});
    seen("velpar1.txt");
    data.SaveLines(data.GroupFile(0), {"g1", "a"});
    data.SaveLines(data.GroupFile(0), {"g1", "a", "b"});
    // The other computer's version, holding both, stands long enough for
    // this machine's adds to count as seen there.
    write(in("velpar1.txt"), "g1\r\na\r\nb\r\ntheirs\r\n");
    seen("velpar1.txt");
    for (int round = 0; round < 3; ++round) {
        data.MergeSyncedCopies();
        now += storage::DataFolder::SettleSeconds;
    }
    const struct {
        const char* what;
        std::string copy, merged;
    } cases[] = {
        {"the first save's version", "g1\r\na\r\n", "g1\r\na\r\nb\r\ntheirs\r\n"},
        {"the version first seen", "g1\r\n", "g1\r\na\r\nb\r\ntheirs\r\n"},
        {"a version never seen here", "g1\r\na\r\ntheirs\r\n", "g1\r\na\r\ntheirs\r\n"},
    };
    for (const auto& c : cases) {
        write(in(copy), c.copy);
        mergeCopies();
        EXPECT_FALSE(exists(copy)) << c.what;
        EXPECT_EQ(read(in("velpar1.txt")), c.merged) << c.what;
    }
    // A line that no group's file holds any more comes back with such a
    // copy, once it has stayed missing a while (it may be on its way in
    // another group's file): a record deleted since is back, rather than
    // one lost.
    write(in("velpar1.txt"), "g1\r\ntheirs\r\n");
    write(in(copy), "g1\r\na\r\n");
    mergeCopies();
    EXPECT_TRUE(exists(copy));
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ntheirs\r\n");
    now += storage::DataFolder::SettleSeconds;
    data.MergeSyncedCopies();
    EXPECT_FALSE(exists(copy));
    EXPECT_EQ(read(in("velpar1.txt")), "g1\r\ntheirs\r\na\r\n");
}

// A group deleted elsewhere while this machine saved into it: the save
// goes with the group, the user is told so once, it does not come back in
// another group's version from outside, and a new group of that name made
// later gets nothing of it.
TEST_F(SyncTest, OwnChangesToAGroupDeletedElsewhereGoWithItAndTheUserIsTold) {
    startSynced({{"P", "p1\r\n"}, {"X", "x1\r\n"}, {"D", "d1\r\n"}});
    seen("velpar2.txt");
    data.SaveLines(data.GroupFile(1), {"x1", " mine            - saved here"});

    write(in("ALIAS"), "P\r\nD\r\n");
    write(in("velpar2.txt"), "d1\r\n");
    QFile::remove(QString::fromStdString(in("velpar3.txt")));
    data.MergeSyncedCopies();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(platform::Cp1250("„X“")), std::string::npos) << told[0];
    data.MergeSyncedCopies();
    EXPECT_EQ(told.size(), 1u) << "told once";

    // X's version come late under D's number: the line goes again, and
    // what is left is not taken for D's for that.
    write(in("velpar2.txt"), "x1\r\n mine            - saved here\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar2.txt")), "x1\r\n");
    EXPECT_FALSE(data.HoldsItsGroup(data.GroupFile(1)));
    write(in("velpar2.txt"), "d1\r\n");

    // The other computer put X's file into D: the line goes again, until
    // this machine saves it itself.
    const std::string mine = " mine            - saved here\r\n";
    write(in("velpar2.txt"), "d1\r\n" + mine);
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\n");
    seen("velpar2.txt");
    data.SaveLines(data.GroupFile(1), {"d1", " mine            - saved here"});
    write(in("velpar2.txt"), "d1\r\n" + mine + "d2\r\n");
    data.MergeSyncedCopies();
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\n" + mine + "d2\r\n");
    write(in("velpar2.txt"), "d1\r\n");

    write(in("ALIAS"), "P\r\nD\r\nX\r\n");
    write(in("velpar3.txt"), "");
    for (int round = 0; round < 3; ++round) {
        data.MergeSyncedCopies();
        now += storage::DataFolder::SettleSeconds;
    }
    EXPECT_EQ(read(in("velpar3.txt")), "") << "the new X is another group";
    EXPECT_EQ(read(in("velpar2.txt")), "d1\r\n");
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

} // namespace
