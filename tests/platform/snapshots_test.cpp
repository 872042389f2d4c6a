// The search's copies of the group files: every change is seen, and an
// unchanged file is not read again where changes are notified.
#include "platform/files.h"
#include "search/fold.h"
#include "search/snapshots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

class SnapshotsTest : public ::testing::TestWithParam<bool> {
protected:
    QTemporaryDir dir;
    search::Snapshots files;
    AnsiString folder() const { return QFile::encodeName(dir.path()).toStdString() + "//"; }
    AnsiString path(const char* name) const { return folder() + name; }
    void write(const char* name, const std::string& bytes) {
        QFile f(dir.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::vector<std::string> lines(const char* name) {
        files.Refresh();
        auto text = files.Get(path(name));
        std::vector<std::string> out;
        for (size_t i = 0; i < text->LineCount(); ++i) out.emplace_back(text->Line(i));
        return out;
    }
    void SetUp() override {
        if (GetParam()) files.WatchFolder(folder());
    }
};

TEST_P(SnapshotsTest, EveryChangeIsSeen) {
    write("g.txt", "one\r\ntwo\r\n");
    EXPECT_EQ(lines("g.txt"), (std::vector<std::string>{"one", "two"}));
    // In place, the same size: only the notification or the change time shows it.
    write("g.txt", "ONE\r\ntwo\r\n");
    EXPECT_EQ(lines("g.txt"), (std::vector<std::string>{"ONE", "two"}));
    platform::ReplaceWholeFile(path("g.txt"), "three\r\n"); // a new file renamed over it
    EXPECT_EQ(lines("g.txt"), (std::vector<std::string>{"three"}));
    ASSERT_TRUE(QFile::remove(dir.path() + "/g.txt"));
    EXPECT_TRUE(lines("g.txt").empty()) << "a missing file has no lines";
    write("g.txt", "back\r\n");
    EXPECT_EQ(lines("g.txt"), (std::vector<std::string>{"back"}));
}

#ifndef _WIN32 // links, FIFOs and devices as Linux has them
// A group file that is a link to another file of the folder, or one name
// of a file with several: a change under the other name is seen too,
// though the folder's notification names only that other name.
TEST_P(SnapshotsTest, AChangeUnderAnotherNameIsSeen) {
    QTemporaryDir elsewhere;
    write("real.txt", "one\r\n");
    ASSERT_EQ(::symlink((dir.path() + "/real.txt").toLocal8Bit().constData(),
                        (dir.path() + "/link.txt").toLocal8Bit().constData()),
              0);
    write("hard.txt", "one\r\n");
    const QByteArray other = (elsewhere.path() + "/other-name.txt").toLocal8Bit();
    ASSERT_EQ(::link((dir.path() + "/hard.txt").toLocal8Bit().constData(), other.constData()), 0);
    EXPECT_EQ(lines("link.txt"), std::vector<std::string>{"one"});
    EXPECT_EQ(lines("hard.txt"), std::vector<std::string>{"one"});
    write("real.txt", "two\r\n");
    {
        QFile f(QString::fromLocal8Bit(other));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("two\r\n");
    }
    EXPECT_EQ(lines("link.txt"), std::vector<std::string>{"two"});
    EXPECT_EQ(lines("hard.txt"), std::vector<std::string>{"two"});
}
#endif

// The files read aside before the first search: that search sees each as a
// fresh read would, changed meanwhile or not, and where changes are
// notified it reads none of the unchanged ones again.
TEST_P(SnapshotsTest, WhatIsReadAsideIsWhatASearchSees) {
    write("a.txt", "one\r\n");
    write("b.txt", "two\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.txt"));
    files.ReadAside({path("a.txt"), path("b.txt"), path("missing.txt"), path("folder.txt")});
    write("a.txt", "changed\r\n"); // while the read goes on, or after it
    EXPECT_EQ(lines("a.txt"), std::vector<std::string>{"changed"});
    const long long reads = files.Reads();
    EXPECT_EQ(lines("b.txt"), std::vector<std::string>{"two"});
    if (files.Watching()) {
        EXPECT_EQ(files.Reads(), reads) << "b.txt as read aside";
    }
    EXPECT_TRUE(lines("missing.txt").empty());
    EXPECT_THROW(files.Get(path("folder.txt")), EFileError) << "what the read aside could not read raises here";
}

INSTANTIATE_TEST_SUITE_P(WatchedAndStamped, SnapshotsTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Watched" : "Stamped"; });

class WatchedSnapshots : public SnapshotsTest {};

TEST_P(WatchedSnapshots, AnUnchangedFileIsNotReadAgain) {
    if (!files.Watching()) GTEST_SKIP() << "no change notification on this file system";
    write("g.txt", "one\r\n");
    (void)lines("g.txt");
    const long long reads = files.Reads();
    for (int i = 0; i < 5; ++i) (void)lines("g.txt");
    EXPECT_EQ(files.Reads(), reads);
    write("other.txt", "x\r\n");
    (void)lines("g.txt");
    EXPECT_EQ(files.Reads(), reads) << "another file's change";
    write("g.txt", "two\r\n");
    EXPECT_EQ(lines("g.txt"), std::vector<std::string>{"two"});
    EXPECT_EQ(files.Reads(), reads + 1);
}

INSTANTIATE_TEST_SUITE_P(Watched, WatchedSnapshots, ::testing::Values(true));

} // namespace
