// The file routines on Windows: paths in Windows-1250 whatever the system's
// code page, what is no file refused, a replace that leaves nothing behind
// and the old file whole when it cannot go through.
#include <windows.h>
#undef CreateDirectory
#undef DeleteFile
#undef MoveFile

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/testing.h"
#include "search/fold.h"
#include "search/snapshots.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class WindowsFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    AnsiString folder() const { return platform::PathFromQt(dir.path()) + "//"; }
    AnsiString path(const AnsiString& name) const { return folder() + name; }
    QString qpath(const QString& name) const { return dir.path() + "/" + name; }
    static std::string read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<missing>";
    }
    static void write(const QString& p, const std::string& bytes) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::vector<AnsiString> names() const {
        auto n = platform::FileNamesIn(folder());
        std::sort(n.begin(), n.end());
        return n;
    }
    void TearDown() override { platform::testing::BeforeRename = nullptr; }
};

std::string messageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EFileError& e) {
        return e.Message();
    }
    return "<no error>";
}

// A name with Slovak letters is the same file by its Windows-1250 bytes and
// by its Unicode name, also where the system's code page is another
// (Wine's is 1252 unless told otherwise).
TEST_F(WindowsFiles, SlovakNamesAreWindows1250Bytes) {
    const AnsiString name = platform::Cp1250("čaj ľad.txt");
    platform::ReplaceWholeFile(path(name), "one\r\n");
    EXPECT_EQ(read(qpath(QString::fromUtf8("čaj ľad.txt"))), "one\r\n");
    EXPECT_EQ(names(), std::vector<AnsiString>{name});
    EXPECT_EQ(platform::ReadWholeFile(path(name)), "one\r\n");
    EXPECT_TRUE(platform::FileExists(path(name)));
    EXPECT_EQ(platform::FileSize(path(name)), 5);
    EXPECT_EQ(platform::PathToQt(path(name)), dir.path() + QString::fromUtf8("//čaj ľad.txt"));
    // The working directory too.
    const AnsiString before = platform::GetCurrentDir();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromUtf8("priečinok")));
    ASSERT_TRUE(platform::SetCurrentDir(path(platform::Cp1250("priečinok"))));
    EXPECT_EQ(platform::PathToQt(platform::GetCurrentDir()),
              QDir(qpath(QString::fromUtf8("priečinok"))).absolutePath());
    platform::SetCurrentDir(before);
}

// A name the code page cannot hold is listed by its short name where the
// volume keeps one, and that name opens the same file.
TEST_F(WindowsFiles, ANameBeyondTheCodePageOpensByItsShortName) {
    write(qpath(QString::fromUtf8("файл.txt")), "x\r\n");
    const auto listed = names();
    ASSERT_EQ(listed.size(), 1u);
    if (listed[0].find('?') != AnsiString::npos) GTEST_SKIP() << "no short names on this volume";
    EXPECT_EQ(platform::ReadWholeFile(path(listed[0])), "x\r\n");
}

// A replace goes through a temporary file with the program's mark beside
// the target, which is gone afterwards; the stamp changes with it.
TEST_F(WindowsFiles, AReplaceLeavesOnlyTheFile) {
    platform::ReplaceWholeFile(path("velpar1.txt"), "old\r\n");
    const platform::FileStamp before = platform::StampOf(path("velpar1.txt"));
    ASSERT_TRUE(before.exists);
    std::vector<AnsiString> during;
    platform::testing::BeforeRename = [&] { during = names(); };
    platform::ReplaceWholeFile(path("velpar1.txt"), "new\r\n");
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[1].rfind(AnsiString("velpar1.txt") + platform::TemporaryMark, 0), 0u) << during[1];
    EXPECT_EQ(during[1].size(), std::string("velpar1.txt").size() + std::strlen(platform::TemporaryMark) + 6);
    EXPECT_EQ(names(), std::vector<AnsiString>{"velpar1.txt"});
    EXPECT_EQ(read(qpath("velpar1.txt")), "new\r\n");
    EXPECT_NE(platform::StampOf(path("velpar1.txt")), before) << "same size, another file";
}

// What cannot be replaced: each refusal names the file in Slovak, and what
// was there stays as it was, with no temporary file left.
TEST_F(WindowsFiles, WhatCannotBeReplacedStaysAsItWas) {
    write(qpath("velpar1.txt"), "mine\r\n");
    ASSERT_TRUE(
        ::SetFileAttributesW(reinterpret_cast<const wchar_t*>(qpath("velpar1.txt").utf16()), FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(
        messageOf([&] {
            platform::ReplaceWholeFile(path("velpar1.txt"), "x");
        }).find(platform::Cp1250("„") + platform::Shown(path("velpar1.txt")) + platform::Cp1250("“ je len na čítanie")),
        std::string::npos);
    EXPECT_EQ(read(qpath("velpar1.txt")), "mine\r\n");
    ::SetFileAttributesW(reinterpret_cast<const wchar_t*>(qpath("velpar1.txt").utf16()), FILE_ATTRIBUTE_NORMAL);

    ASSERT_TRUE(QDir(dir.path()).mkdir("velpar2.txt"));
    EXPECT_NE(messageOf([&] { platform::ReplaceWholeFile(path("velpar2.txt"), "x"); }).find("velpar2.txt"),
              std::string::npos);
    EXPECT_TRUE(QFileInfo(qpath("velpar2.txt")).isDir());
    EXPECT_NE(messageOf([&] { platform::ReadWholeFile(path("velpar2.txt")); }).find(platform::Cp1250("priečinok")),
              std::string::npos);

    // Held open by another program that shares no deletion: the rename
    // cannot replace it, the save says so, and the old file is whole.
    HANDLE held = ::CreateFileW(reinterpret_cast<const wchar_t*>(qpath("velpar1.txt").utf16()), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const std::string held_message = messageOf([&] { platform::ReplaceWholeFile(path("velpar1.txt"), "x"); });
    ::CloseHandle(held);
    EXPECT_NE(held_message.find("velpar1.txt"), std::string::npos) << held_message;
    EXPECT_EQ(read(qpath("velpar1.txt")), "mine\r\n");
    EXPECT_EQ(names(), std::vector<AnsiString>{"velpar1.txt"}) << "no temporary file left";
}

// A device name in a file's place is never read as a file.
TEST_F(WindowsFiles, ADeviceIsNoFile) {
    EXPECT_NE(messageOf([&] { platform::ReadRegularFile(path("NUL")); }).find(platform::Cp1250("nie je obyčajný")),
              std::string::npos);
    EXPECT_FALSE(platform::EntryAt(path("NUL")).regular);
}

// The entry and the real path the data folder checks its links with.
TEST_F(WindowsFiles, EntriesAndRealPaths) {
    write(qpath("a.txt"), "a");
    const platform::Entry e = platform::EntryAt(path("a.txt"));
    EXPECT_TRUE(e.exists);
    EXPECT_TRUE(e.regular);
    EXPECT_FALSE(e.link);
    EXPECT_EQ(e.inode, platform::StampOf(path("a.txt")).inode);
    EXPECT_FALSE(platform::EntryAt(path("none.txt")).exists);
    const AnsiString real = platform::RealPath(folder());
    EXPECT_EQ(real.find('\\'), AnsiString::npos) << real;
    EXPECT_EQ(real.find("?"), AnsiString::npos) << real;
    EXPECT_EQ(QDir(platform::PathToQt(real)).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_EQ(platform::RealPath(path("a.txt")), real + "/a.txt");
}

// The search's notification and the old program's names in capitals: a
// change of VELPAR1.TXT is a change of velpar1.txt.
TEST_F(WindowsFiles, TheSearchSeesAChangeUnderAnotherCase) {
    write(qpath("VELPAR1.TXT"), "one\r\n");
    search::Snapshots files;
    files.WatchFolder(folder());
    const auto text = [&] {
        files.Refresh();
        return std::string(files.Get(path("velpar1.txt"))->Line(0));
    };
    EXPECT_EQ(text(), "one");
    write(qpath("VELPAR1.TXT"), "two\r\n");
    // The notification may come a moment after the write.
    for (int i = 0; i < 100 && text() != "two"; ++i) ::Sleep(20);
    EXPECT_EQ(text(), "two");
}

} // namespace
