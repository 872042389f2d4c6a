// The data folder: what DATA may hold, enforced at its one door, and saves
// that meet another program's change.
#include "core/data_dir_fixture.h"
#include "platform/testing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DataFolderTest : public DataDirTest {
protected:
    void SetUp() override {
        DataDirTest::SetUp();
        ASSERT_TRUE(QDir(tmp.path()).mkpath("home"));
    }
    void TearDown() override { platform::testing::BeforeRename = nullptr; }
    std::string home(const std::string& name) const { return tmp.path().toStdString() + "/home/" + name; }
    AnsiString file(const std::string& name) const { return data.Dir() + name; }
#ifndef _WIN32
    static bool isLink(const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    }
#endif
};

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// Links, devices, FIFOs and folders in a file's place: nothing is read
// from what is not a regular file in DATA, nothing written through a link,
// no call waits, and each refusal names the file in Slovak.
TEST_F(DataFolderTest, WhatDataMayHold) {
    write(home("notes.txt"), "mine\r\n");
    write(in("velpar1.txt"), "one\r\n");
    ASSERT_EQ(::symlink(home("notes.txt").c_str(), in("NASTAV1.ANO").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", in("velpar2.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", in("velpar3.txt").c_str()), 0);
    ASSERT_EQ(::mkfifo(in("velpar4.txt").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(in("velpar1.txt").c_str(), in("velpar5.txt").c_str()), 0); // inside DATA
    ASSERT_EQ(::symlink(in("nothing.txt").c_str(), in("velpar6.txt").c_str()), 0); // to nothing
    ASSERT_TRUE(QDir(QString::fromStdString(in(""))).mkdir("velpar7.txt"));
    write(in("velpar8.txt"), "kept\r\n");
    ASSERT_EQ(::chmod(in("velpar8.txt").c_str(), 0444), 0);
    struct Case {
        const char* name;
        bool readable, writable;
    };
    const Case cases[] = {
        {"NASTAV1.ANO", false, false}, // a link out of DATA
        {"velpar2.txt", false, false}, // a device
        {"velpar3.txt", false, false}, // a device that never ends
        {"velpar4.txt", false, false}, // a FIFO nobody writes
        {"velpar5.txt", true, true},   // a link to a file in DATA
        {"velpar6.txt", false, false}, // a link to nothing
        {"velpar7.txt", false, false}, // a folder
        {"velpar8.txt", true, false},  // read-only
    };
    for (const Case& c : cases) {
        const AnsiString p = file(c.name);
        try {
            data.LoadLines(p);
            EXPECT_TRUE(c.readable) << c.name;
        } catch (const EFileError& e) {
            EXPECT_FALSE(c.readable) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(platform::Cp1250("Súbor")), std::string::npos) << e.what();
        }
        EXPECT_EQ(data.CanRead(p), c.readable) << c.name;
        try {
            data.SaveLines(p, {"new"});
            EXPECT_TRUE(c.writable) << c.name;
        } catch (const EFileError& e) {
            EXPECT_FALSE(c.writable) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
        if (!c.writable) {
            EXPECT_THROW(data.WriteText(p, "1\r\n"), EFileError) << c.name;
        }
    }
    EXPECT_EQ(read(home("notes.txt")), "mine\r\n") << "nothing written out of DATA";
    EXPECT_TRUE(isLink(in("NASTAV1.ANO")));
    EXPECT_TRUE(isLink(in("velpar2.txt")));
    EXPECT_EQ(read(in("velpar8.txt")), "kept\r\n");
    EXPECT_TRUE(isLink(in("velpar5.txt"))) << "a link inside DATA stays a link";
    EXPECT_EQ(read(in("velpar1.txt")), "new\r\n") << "written through to its file";
}
#endif

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// DATA itself may be a link to a folder.
TEST_F(DataFolderTest, DataMayBeALinkToAFolder) {
    ASSERT_TRUE(QDir(tmp.path()).mkpath("elsewhere"));
    const std::string real = tmp.path().toStdString() + "/elsewhere";
    write(real + "/velpar1.txt", "one\r\n");
    ASSERT_EQ(::symlink((real + "/velpar1.txt").c_str(), (real + "/velpar2.txt").c_str()), 0);
    const std::string linked = tmp.path().toStdString() + "/LINKED";
    ASSERT_EQ(::symlink(real.c_str(), linked.c_str()), 0);
    data.Open(linked + "//");
    EXPECT_EQ(data.LoadLines(data.GroupFile(1)), (std::vector<AnsiString>{"one"}));
    data.SaveLines(data.GroupFile(1), {"two"});
    EXPECT_EQ(read(real + "/velpar1.txt"), "two\r\n");
}
#endif

// A group file over the limit opens with its first whole lines, read-only,
// with one message; memory stays bounded by the limit.
TEST_F(DataFolderTest, AFileOverTheLimitOpensReadOnly) {
    std::string big;
    for (int i = 0; i < 100; ++i) big += "line " + std::to_string(i) + "\r\n";
    write(in("velpar1.txt"), big);
    data.SetReadLimit(40);
    const std::vector<AnsiString> lines = data.LoadLines(file("velpar1.txt"));
    EXPECT_EQ(lines, (std::vector<AnsiString>{"line 0", "line 1", "line 2", "line 3", "line 4"}));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("velpar1.txt"), std::string::npos) << told[0];
    data.LoadLines(file("velpar1.txt"));
    EXPECT_EQ(told.size(), 1u) << "said once";
    EXPECT_THROW(data.SaveLines(file("velpar1.txt"), lines), EFileError);
    EXPECT_EQ(read(in("velpar1.txt")), big);
    EXPECT_LE(data.Read(file("velpar1.txt")).bytes.size(), 40u) << "the search reads no more";
}

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// A FIFO in the journal's place does not hang the start: it is left alone
// and said.
TEST_F(DataFolderTest, AJournalThatIsNoFileDoesNotHangTheStart) {
    ASSERT_EQ(::mkfifo(in("velpar.journal").c_str(), 0644), 0);
    data.RecoverInterruptedWork();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("velpar.journal"), std::string::npos) << told[0];
}
#endif

// Another program's save between the check and the rename: this program's
// change is applied to the file as the other left it, and nothing is lost.
TEST_F(DataFolderTest, ASaveJustBeforeTheRenameIsMergedNotLost) {
    write(in("velpar1.txt"), "a\r\nb\r\n");
    const AnsiString p = file("velpar1.txt");
    ASSERT_EQ(data.LoadLines(p), (std::vector<AnsiString>{"a", "b"}));
    int rounds = 0;
    platform::testing::BeforeRename = [&] {
        // The other program adds a line, twice, each time just before this
        // program's rename.
        if (rounds++ < 2) write(in("velpar1.txt"), read(in("velpar1.txt")) + "other" + std::to_string(rounds) + "\r\n");
    };
    const auto written = data.SaveLines(p, {"a", "mine"}); // "b" deleted, "mine" added
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, (std::vector<AnsiString>{"a", "other1", "other2", "mine"}));
    EXPECT_EQ(read(in("velpar1.txt")), "a\r\nother1\r\nother2\r\nmine\r\n");
    EXPECT_FALSE(data.ChangedElsewhere(p));
}

// ALIAS is never merged: a change of the names just before the rename
// stops the save, and the other program's names stay.
TEST_F(DataFolderTest, GroupNamesChangedJustBeforeTheRenameAreNotWrittenOver) {
    write(in("ALIAS"), "A\r\nB\r\n");
    data.LoadLines(data.Alias());
    platform::testing::BeforeRename = [&] { write(in("ALIAS"), "A\r\nB\r\nC\r\n"); };
    EXPECT_THROW(data.SaveLines(data.Alias(), {"A", "Bee"}), platform::EFileChanged);
    EXPECT_EQ(read(in("ALIAS")), "A\r\nB\r\nC\r\n");
}

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// One stamp for saves and the search: a change through another name of the
// file (a hard link) shows.
TEST_F(DataFolderTest, AChangeThroughAnotherNameShows) {
    write(in("velpar1.txt"), "a\r\n");
    ASSERT_EQ(::link(in("velpar1.txt").c_str(), home("other-name.txt").c_str()), 0);
    data.LoadLines(file("velpar1.txt"));
    EXPECT_FALSE(data.ChangedElsewhere(file("velpar1.txt")));
    const int fd = ::open(home("other-name.txt").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "b\r\n", 3), 3);
    ::close(fd);
    EXPECT_TRUE(data.ChangedElsewhere(file("velpar1.txt")));
}
#endif

} // namespace
