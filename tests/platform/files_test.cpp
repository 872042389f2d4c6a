// Reading and writing whole files: every failure leaves the old file whole.
#include "common/disk_full.h"
#include "common/privileges.h"
#include "platform/files.h"
#include "platform/strings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// A disk that fails to sync: this definition stands in for the C library's
// in the whole test program while the counter is set.
namespace {
std::atomic<int> failingSyncs{0};
}
extern "C" int fdatasync(int fd) {
    if (failingSyncs > 0) {
        --failingSyncs;
        errno = EIO;
        return -1;
    }
    return static_cast<int>(syscall(SYS_fdatasync, fd));
}

namespace {

class FileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AnsiString path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    static std::string read(const AnsiString& p) {
        QFile f(QString::fromStdString(p));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }
};

TEST_F(FileTest, LinesRoundTripThroughAFile) {
    const std::vector<AnsiString> lines = {"one", "\x8a\x9e\xe8", ""};
    platform::ReplaceWholeFile(path("f.txt"), platform::JoinLines(lines));
    EXPECT_EQ(read(path("f.txt")), "one\r\n\x8a\x9e\xe8\r\n\r\n");
    EXPECT_EQ(platform::SplitLines(platform::ReadWholeFile(path("f.txt"))), lines);
}

TEST_F(FileTest, MissingFileRaisesTheFileError) {
    try {
        platform::ReadWholeFile(path("nothing.txt"));
        FAIL() << "no exception";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("nothing.txt"), std::string::npos) << e.what();
    }
}

// A full disk, made with the file size limit (which stops root too): the
// write fails, the error is raised and the old file stays as it was.
TEST_F(FileTest, FailedReplaceLeavesTheOldFileWhole) {
    const AnsiString p = path("group.txt");
    platform::ReplaceWholeFile(p, "old content\r\n");

    bool raised = false;
    try {
        DiskFull full(16);
        platform::ReplaceWholeFile(p, std::string(4096, 'x'));
    } catch (const EFileError&) {
        raised = true;
    }

    EXPECT_TRUE(raised);
    EXPECT_EQ(read(p), "old content\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"group.txt"}) << "no temporary file left";
}

TEST_F(FileTest, CreatingEmptyKeepsWhatIsThere) {
    const AnsiString p = path("NASTAV.ANO");
    EXPECT_TRUE(platform::CreateEmptyFile(p));
    EXPECT_EQ(read(p), "");
    platform::ReplaceWholeFile(p, "1 1");
    EXPECT_TRUE(platform::CreateEmptyFile(p));
    EXPECT_EQ(read(p), "1 1");
    EXPECT_FALSE(platform::CreateEmptyFile(path("no/such/dir/x")));
}

// Only regular files are read or replaced: what is not one is refused at
// once (a FIFO is never waited on), a link is never written through, and a
// read-only file stays as it is, also for root. Every refusal names the
// file, in Slovak.
TEST_F(FileTest, OnlyRegularFilesAreReadOrReplaced) {
    platform::ReplaceWholeFile(path("plain.txt"), "plain\r\n");
    ASSERT_EQ(::mkfifo(path("fifo.txt").c_str(), 0644), 0);
    QDir(dir.path()).mkdir("folder.txt");
    ASSERT_EQ(::symlink(path("plain.txt").c_str(), path("link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", path("zero.txt").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", path("null.txt").c_str()), 0);
    platform::ReplaceWholeFile(path("readonly.txt"), "kept\r\n");
    ASSERT_EQ(::chmod(path("readonly.txt").c_str(), 0444), 0);
    struct Case {
        const char* name;
        bool readable, replaceable;
    };
    const Case cases[] = {
        {"plain.txt", true, true},     {"fifo.txt", false, false}, {"folder.txt", false, false},
        {"link.txt", true, false},     {"zero.txt", false, false}, {"null.txt", false, false},
        {"readonly.txt", true, false},
    };
    for (const Case& c : cases) {
        const AnsiString p = path(c.name);
        try {
            platform::ReadRegularFile(p);
            EXPECT_TRUE(c.readable) << c.name;
        } catch (const EFileError& e) {
            EXPECT_FALSE(c.readable) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(platform::Cp1250("Súbor")), std::string::npos) << e.what();
        }
        try {
            platform::ReplaceWholeFile(p, "new\r\n");
            EXPECT_TRUE(c.replaceable) << c.name;
        } catch (const EFileError& e) {
            EXPECT_FALSE(c.replaceable) << c.name;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(read(path("readonly.txt")), "kept\r\n");
    EXPECT_EQ(read(path("plain.txt")), "new\r\n") << "the link was refused, not followed";
    struct stat st {};
    ASSERT_EQ(::lstat(path("null.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
}

// Read up to a limit: memory stays bounded, and the caller learns that
// there was more.
TEST_F(FileTest, AReadStopsAtItsLimit) {
    const AnsiString p = path("big.txt");
    platform::ReplaceWholeFile(p, std::string(1000, 'x'));
    const struct {
        unsigned long long limit;
        size_t read;
        bool whole;
    } cases[] = {{999, 999, false}, {1000, 1000, true}, {5000, 1000, true}, {0, 0, false}};
    for (const auto& c : cases) {
        const platform::FileContent got = platform::ReadRegularFile(p, c.limit);
        EXPECT_EQ(got.bytes.size(), c.read) << c.limit;
        EXPECT_EQ(got.whole, c.whole) << c.limit;
        EXPECT_EQ(got.stamp, platform::StampOf(p));
    }
}

// The last look before the rename: a target changed meanwhile is not
// written over.
TEST_F(FileTest, AWriteChecksTheTargetRightBeforeTheRename) {
    const AnsiString p = path("group.txt");
    platform::ReplaceWholeFile(p, "old\r\n");
    EXPECT_THROW(platform::ReplaceWholeFile(p, "new\r\n", [] { return false; }), platform::EFileChanged);
    EXPECT_EQ(read(p), "old\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"group.txt"}) << "no temporary file left";
    platform::ReplaceWholeFile(p, "new\r\n", [] { return true; });
    EXPECT_EQ(read(p), "new\r\n");
}

TEST_F(FileTest, FailedSyncLeavesTheOldFileWhole) {
    const AnsiString p = path("group.txt");
    platform::ReplaceWholeFile(p, "old content\r\n");
    failingSyncs = 1;
    try {
        platform::ReplaceWholeFile(p, "new content\r\n");
        ADD_FAILURE() << "a failed sync was taken for success";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("group.txt"), std::string::npos) << e.what();
    }
    failingSyncs = 0;
    EXPECT_EQ(read(p), "old content\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"group.txt"}) << "no temporary file left";
}

TEST_F(FileTest, AMissingFolderRaisesAndCreatesNothing) {
    EXPECT_THROW(platform::ReplaceWholeFile(path("no/such/dir/x.txt"), "x"), EFileError);
    EXPECT_FALSE(QFile::exists(dir.path() + "/no"));
}

struct stat statOf(const AnsiString& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

// A shared folder: the files may be written, the folder may not get new
// ones. The save writes the file in place.
TEST_F(FileTest, AFolderWithoutWriteAccessIsWrittenInPlace) {
    QDir(dir.path()).mkdir("shared");
    const AnsiString p = path("shared/group.txt");
    platform::ReplaceWholeFile(p, "old\r\n");
    ::chmod(p.c_str(), 0664);
    const auto before = statOf(p);
    ::chmod(path("shared").c_str(), 0555);
    {
        WithoutOverride limited;
        EXPECT_NO_THROW(platform::ReplaceWholeFile(p, "new\r\n"));
    }
    ::chmod(path("shared").c_str(), 0755);
    EXPECT_EQ(read(p), "new\r\n");
    const auto after = statOf(p);
    EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
    EXPECT_EQ(after.st_mode & 07777, 0664u);
    EXPECT_EQ(QDir(path("shared").c_str()).entryList(QDir::Files), QStringList{"group.txt"});
}

TEST_F(FileTest, AReplacedFileKeepsItsMode) {
    const AnsiString p = path("group.txt");
    platform::ReplaceWholeFile(p, "old\r\n");
    ::chmod(p.c_str(), 0640);
    const auto before = statOf(p);
    platform::ReplaceWholeFile(p, "new\r\n");
    const auto after = statOf(p);
    EXPECT_EQ(read(p), "new\r\n");
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced through a temporary file";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// Run by root on another user's file, the file stays that user's.
TEST_F(FileTest, AFileSavedByRootStaysItsOwners) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    const AnsiString p = path("group.txt");
    platform::ReplaceWholeFile(p, "old\r\n");
    ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    platform::ReplaceWholeFile(p, "new\r\n");
    const auto after = statOf(p);
    EXPECT_EQ(read(p), "new\r\n");
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
}

} // namespace
