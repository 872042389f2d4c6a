// Reading and writing whole files: every failure leaves the old file whole.
#include "platform/files.h"
#include "platform/strings.h"
#include "common/disk_full.h"
#include "common/privileges.h"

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

TEST_F(FileTest, StringsRoundTripThroughAFile) {
    TStrings list;
    list.Assign({"one", "\x8a\x9e\xe8", ""});
    list.SaveToFile(path("f.txt"));
    EXPECT_EQ(read(path("f.txt")), "one\r\n\x8a\x9e\xe8\r\n\r\n");
    TStrings back;
    back.LoadFromFile(path("f.txt"));
    EXPECT_EQ(back.Lines(), list.Lines());
}

TEST_F(FileTest, MissingFileRaisesTheFileError) {
    TStrings list;
    try {
        list.LoadFromFile(path("nothing.txt"));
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

TEST_F(FileTest, WorkFileProbesCreatesAndWrites) {
    TWorkFile wf;
    const AnsiString p = path("NASTAV.ANO");
    EXPECT_FALSE(wf.CanOpenForReading(p));
    EXPECT_TRUE(wf.WriteText(p, "1 1"));
    EXPECT_EQ(read(p), "1 1");
    EXPECT_TRUE(wf.CreateEmpty(p)); // appending keeps what is there
    EXPECT_EQ(read(p), "1 1");
    EXPECT_TRUE(wf.CanOpenForReading(p));
    EXPECT_FALSE(wf.WriteText(path("no/such/dir/x"), "1"));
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
