// Starting the program: the data directory, the group list, the current
// group and the window options.
#include "form/form_fixture.h"
#include "platform/testing.h"
#include "search/snapshots.h"

#include <QFile>

// Each test lays out the data files, calls Start and then compares the form, the files on disk and
// the collected Messages. The checks run both ways: what start-up reads from the files and which
// files it may create, move or rewrite. ALIAS holds the group names in order, and name N goes with
// velpar<N>.txt. NASTAV1.ANO counts groups from one while CurrentGroup and the list rows count
// from zero. Some tests start several times in one directory, so what one start leaves behind is
// the input of the next.
TEST_F(FormTest, FirstStartInAnEmptyDirectory) {
    Start();
    EXPECT_EQ(ReadData("velpar1.txt"), "");
    EXPECT_EQ(ReadData("ALIAS"), "Velpar1\r\n");
    // Written without a line break. Other tests store "1\r\n" so that a needless rewrite would
    // show.
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "1");
    // With no NASTAV.ANO beforehand both options are on; an existing but empty file gives "1 0"
    // instead.
    EXPECT_EQ(ReadData("NASTAV.ANO"), "1 1");
    EXPECT_EQ(f()->FormStyle(), fsStayOnTop);
    EXPECT_TRUE(f()->CheckBox1->Checked());
    EXPECT_TRUE(f()->CheckBox2->Checked());
    EXPECT_EQ(Lines(f()->ListBox2), std::vector<AnsiString>{"Velpar1"});
    EXPECT_TRUE(f()->ListBox2->Selected(0));
    EXPECT_EQ(f()->Panel5->Caption(), "0");
    EXPECT_EQ(f()->Panel6->Caption(), "0");
    EXPECT_EQ(f()->Panel11->Caption(), "1");
    EXPECT_EQ(f()->Panel19->Caption(), "1");
    EXPECT_EQ(f()->Panel3->Caption(), "0");
    // Checked before any tick has run, so the flag is still waiting to be acted on.
    EXPECT_TRUE(f()->FirstRunRename) << "the first tick opens the rename";
    EXPECT_EQ(Application->Title(), "Velpar1 - Brevalo v. 1.4w");
    EXPECT_EQ(f()->Caption(), "Brevalo v. 1.4w");
    EXPECT_TRUE(HasFocus(f()->Edit1));
    EXPECT_EQ(f()->ClientWidth(), 691);
    EXPECT_EQ(f()->ClientHeight(), 256);
    EXPECT_EQ(f()->Height(), 284);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FormTest, StartLoadsGroupsAndTheCurrentGroupSortedAndUnchecked) {
    // The records are stored in descending order, so the list can only match if loading sorts it;
    // the file itself must keep this order.
    WriteGroups({{cp("Práca"), {" zeta           - z", " alfa           - a"}}, {"Doma", {" x - y"}}});
    WriteData("NASTAV1.ANO", "1\r\n");
    WriteData("NASTAV.ANO", "1 1");
    Start();
    EXPECT_EQ(Lines(f()->CheckListBox1), (std::vector<AnsiString>{" alfa           - a", " zeta           - z"}));
    EXPECT_FALSE(f()->CheckListBox1->Checked(0));
    EXPECT_EQ(f()->Panel5->Caption(), "2");
    EXPECT_EQ(f()->Panel11->Caption(), "2");
    EXPECT_EQ(Application->Title(), cp("Práca - Brevalo v. 1.4w"));
    EXPECT_FALSE(f()->FirstRunRename);
    // Start-up writes nothing it did not have to.
    EXPECT_EQ(ReadData("velpar1.txt"), " zeta           - z\r\n alfa           - a\r\n");
    // A rewrite would drop the line break, as the "1" of a first start shows.
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "1\r\n");
}

TEST_F(FormTest, OlderSingleFileBecomesGroupOne) {
    // The text mixes CRLF, a bare LF and a lone CR, is unsorted and holds bytes above 0x7F.
    // Reading it into lines and saving it again would change it, so equality proves a plain move.
    const std::string legacy = "zz\r\n\x8a\x9e line\naa\r";
    WriteData("velpar.txt", legacy);
    Start();
    EXPECT_FALSE(DataExists("velpar.txt"));
    EXPECT_EQ(ReadData("velpar1.txt"), legacy) << "moved, not rewritten";
    EXPECT_EQ(ReadData("ALIAS"), "Velpar1\r\n");
    // Each of the three kinds of line break ends a line, and the final CR does not open a fourth,
    // empty one.
    EXPECT_EQ(Lines(f()->CheckListBox1).size(), 3u);
    EXPECT_FALSE(f()->FirstRunRename);
}

TEST_F(FormTest, OlderFileBesideGroupOneStaysAndAliasDoesNotGrow) {
    WriteGroups({{"A", {"a"}}});
    WriteData("velpar.txt", "old\r\n");
    // Repeated because a default name appended at each start would only show as growth over
    // several starts.
    for (int start = 0; start < 3; ++start) Start();
    EXPECT_EQ(ReadData("velpar.txt"), "old\r\n");
    EXPECT_EQ(ReadData("velpar1.txt"), "a\r\n");
    EXPECT_EQ(ReadData("ALIAS"), "A\r\n");
}

// Group 1's file is there but cannot be opened (here: a directory). The
// older file must still stay where it is, start after start.
TEST_F(FormTest, OlderFileBesideAnUnreadableGroupOneStays) {
    WriteGroups({{"A", {}}, {"B", {"b"}}});
    // Must succeed, because a directory of the same name can only be made once the file is gone.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar1.txt")));
    ASSERT_TRUE(QDir(QString::fromStdString(WorkDir() + "/DATA")).mkdir("velpar1.txt"));
    WriteData("velpar.txt", "old\r\n");
    // Group two is made current so that the list has readable contents to compare, whatever
    // becomes of group one.
    WriteData("NASTAV1.ANO", "2");
    for (int start = 0; start < 3; ++start) Start();
    EXPECT_EQ(ReadData("velpar.txt"), "old\r\n");
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\n");
    EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{"b"});
}

// Names already in ALIAS stay as they are: the older records become group
// 1's file and "Velpar1" is appended after the names.
TEST_F(FormTest, OlderFileWithNamesButNoGroupOneBecomesGroupOne) {
    // What decides is whether velpar1.txt exists, not whether ALIAS holds names: here there is a
    // name but no file, so the older file is still taken over.
    WriteData("ALIAS", "A\r\n");
    WriteData("velpar.txt", "old\r\n");
    Start();
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nVelpar1\r\n");
    EXPECT_EQ(ReadData("velpar1.txt"), "old\r\n");
    EXPECT_FALSE(DataExists("velpar.txt"));
}

// The number is read from the leading digits, after any blanks, then reduced by one and held
// within the groups there are. With three groups "7" gives 6 and is cut to 2, while "2abc" gives
// 1. Empty text, words, zero and negative numbers give 0. The twenty-digit number must end at the
// last group and not wrap round to a small or negative one.
TEST_F(FormTest, StoredGroupNumberChoosesTheCurrentGroup) {
    struct Case {
        std::string stored;
        int group;
    } cases[] = {
        {"7", 2},
        {"2abc", 1},
        {"2\r\n", 1},
        {"3", 2},
        {"", 0},
        {"0", 0},
        {"-3", 0},
        {"abc", 0},
        {"99999999999999999999", 2},
        {std::string(500, ' ') + "2", 1},
    };
    // Each group holds one record named after its position, so the list's contents tell which file
    // was loaded.
    WriteGroups({{"A", {"a"}}, {"B", {"b"}}, {"C", {"c"}}});
    for (const auto& c : cases) {
        WriteData("NASTAV1.ANO", c.stored);
        Start();
        EXPECT_EQ(f()->CurrentGroup, c.group) << '"' << c.stored << '"';
        EXPECT_TRUE(f()->ListBox2->Selected(c.group)) << '"' << c.stored << '"';
        // Group 2, for example, expects 'a' + 2, the single line "c".
        EXPECT_EQ(Lines(f()->CheckListBox1), std::vector<AnsiString>{std::string(1, static_cast<char>('a' + c.group))});
        // Even a number out of range stays: "7" opens the third group but is not corrected to "3".
        EXPECT_EQ(ReadData("NASTAV1.ANO"), c.stored) << "not rewritten at start";
    }
    EXPECT_TRUE(Messages.empty());
}

// Only the first line counts, one flag for each check box. Unreadable or empty text turns the
// first option on and the second off. Unlike the group number, the options are written back in
// plain form, so "x" becomes "1 0" and "0 0\r\nmore" loses its second line.
TEST_F(FormTest, WindowOptionsAppliedAndRewritten) {
    struct Case {
        std::string stored;
        bool onTop, box1, box2;
        std::string after;
    } cases[] = {
        {"1 1", true, true, true, "1 1"},
        {"1 0", true, true, false, "1 0"},
        {"0 1", false, false, true, "0 1"},
        {"0 0", false, false, false, "0 0"},
        {"x", true, true, false, "1 0"},
        {"", true, true, false, "1 0"},
        {"0 0\r\nmore", false, false, false, "0 0"},
    };
    WriteGroups({{"A", {}}});
    for (const auto& c : cases) {
        WriteData("NASTAV.ANO", c.stored);
        Start();
        EXPECT_EQ(f()->FormStyle() == fsStayOnTop, c.onTop) << '"' << c.stored << '"';
        EXPECT_EQ(f()->CheckBox1->Checked(), c.box1) << '"' << c.stored << '"';
        EXPECT_EQ(f()->CheckBox2->Checked(), c.box2) << '"' << c.stored << '"';
        EXPECT_EQ(ReadData("NASTAV.ANO"), c.after) << '"' << c.stored << '"';
    }
}

// Group files without names (ALIAS emptied or lost): each file from
// velpar1.txt on, as far as they follow one another, gets its default name
// back; the files themselves are not touched.
TEST_F(FormTest, GroupFilesWithoutNamesGetTheirDefaultNamesBack) {
    struct Case {
        const char* what;
        std::vector<int> files; // velpar<N>.txt present
        // A missing ALIAS and an empty one must lead to the same result.
        bool aliasMissing;
        std::vector<AnsiString> names;
    };
    const std::vector<Case> cases = {
        {"one file, ALIAS empty", {1}, false, {"Velpar1"}},
        {"one file, ALIAS missing", {1}, true, {"Velpar1"}},
        {"three files, ALIAS empty", {1, 2, 3}, false, {"Velpar1", "Velpar2", "Velpar3"}},
        {"three files, ALIAS missing", {1, 2, 3}, true, {"Velpar1", "Velpar2", "Velpar3"}},
        {"a gap ends the groups", {1, 2, 4}, true, {"Velpar1", "Velpar2"}},
    };
    for (const Case& c : cases) {
        // The program of the previous case is stopped before its directory is removed, so no files
        // or form state carry over.
        Stop();
        QDir(QString::fromStdString(WorkDir() + "/DATA")).removeRecursively();
        for (int n : c.files) WriteData("velpar" + std::to_string(n) + ".txt", "line " + std::to_string(n) + "\r\n");
        if (!c.aliasMissing) WriteData("ALIAS", "");
        // Deliberately the highest number in use, so that cases with fewer names also test the
        // limit.
        WriteData("NASTAV1.ANO", "3");
        Start();
        std::string alias;
        for (const auto& n : c.names) alias += n + "\r\n";
        EXPECT_EQ(ReadData("ALIAS"), alias) << c.what;
        EXPECT_EQ(Lines(f()->ListBox2), c.names) << c.what;
        // The stored 3 is cut to the last recovered group: one name gives 0, two give 1 and three
        // give 2.
        EXPECT_EQ(f()->CurrentGroup, static_cast<int>(c.names.size()) - 1) << c.what;
        // Includes velpar4.txt of the gap case, which gets no name but must survive unchanged.
        for (int n : c.files)
            EXPECT_EQ(ReadData("velpar" + std::to_string(n) + ".txt"), "line " + std::to_string(n) + "\r\n") << c.what;
        EXPECT_FALSE(f()->FirstRunRename) << c.what;
        EXPECT_TRUE(Messages.empty()) << c.what;
    }
}

TEST_F(FormTest, GroupWithoutItsFileOpensEmptyAndNothingIsWritten) {
    WriteData("ALIAS", "A\r\nB\r\n");
    WriteData("NASTAV1.ANO", "2");
    WriteData("NASTAV.ANO", "1 1");
    WriteData("velpar1.txt", "a\r\n");
    Start();
    EXPECT_EQ(f()->CurrentGroup, 1);
    EXPECT_TRUE(Lines(f()->CheckListBox1).empty());
    // Opening a group must not create an empty file for it.
    EXPECT_FALSE(DataExists("velpar2.txt"));
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\n");
    EXPECT_TRUE(Messages.empty());
    Stop();
    // Also when the missing file is the first group's: no first run then.
    QFile::remove(QString::fromStdString(WorkDir() + "/DATA/velpar1.txt"));
    WriteData("NASTAV1.ANO", "1");
    Start();
    EXPECT_EQ(ReadData("ALIAS"), "A\r\nB\r\n");
    EXPECT_FALSE(DataExists("velpar1.txt"));
    // Names in ALIAS are enough to rule out a first run, even with no group file left.
    EXPECT_FALSE(f()->FirstRunRename);
}

TEST_F(FormTest, LongWorkingDirectoryWorks) {
    // The two folders add 212 characters with their slashes, yet each name stays below the usual
    // limit of 255 bytes for one name.
    const QString deep = QString::fromStdString(WorkDir()) + "/" + QString(120, 'd') + "/" + QString(90, 'e');
    ASSERT_TRUE(QDir().mkpath(deep));
    // Has to come before Start, which takes the data directory from the working directory.
    ASSERT_TRUE(QDir::setCurrent(deep));
    Start();
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(QFileInfo::exists(deep + "/DATA/ALIAS"));
    // The doubled slashes are part of the expected string. The file system treats them as one, so
    // the check above finds the same directory with single slashes.
    EXPECT_EQ(f()->DataDir, deep.toStdString() + "//DATA//");
}

// The program's entry makes the form holding back what its first paint does
// not need, and runs AfterFirstPaint once it has painted: the drive box has
// the root alone until then, and then the volumes, each with its remembered
// directory; the group files are read for the search by then, so a search
// reads none of them again.
TEST_F(FormTest, WhatAStartHoldsBackUntilTheFirstPaint) {
    WriteGroups({{"A", {" jana            - Zvolen"}}, {"B", {" peter           - Zilina"}}});
    platform::testing::SetMountedVolumes({"/", WorkDir()});
    TForm1::DeferToFirstPaint = true;
    platform::HoldVolumeList(true);
    Start();
    platform::HoldVolumeList(false);
    TForm1::DeferToFirstPaint = false;
    EXPECT_EQ(f()->DriveComboBox1->ItemCount(), 1) << "the root alone before the first paint";
    EXPECT_EQ(Lines(f()->ListBox4), std::vector<AnsiString>{WorkDir()});

    f()->AfterFirstPaint();
    EXPECT_EQ(f()->DriveComboBox1->ItemCount(), 2);
    EXPECT_EQ(f()->DriveComboBox1->Drive(), WorkDir());
    EXPECT_EQ(Lines(f()->ListBox4), (std::vector<AnsiString>{"/", WorkDir()}));
    TypeInto(f()->Edit3, "z");
    EXPECT_EQ(f()->FoundCount, 2);
    if (f()->SearchFiles->Watching()) {
        EXPECT_EQ(f()->SearchFiles->Reads(), 2) << "the search found both files read";
    }
    platform::testing::SetMountedVolumes({});
    EXPECT_TRUE(Messages.empty());
}
