// One program at a time on a DATA folder, on Windows: the byte-range lock
// and the named pipe.
#include "platform/files.h"
#include "platform/instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

class WindowsInstance : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    AnsiString data(const char* name = "DATA") const { return platform::PathFromQt(tmp.path()) + "//" + name + "//"; }
};

// A second start on the folder finds it held until the first ends (the
// system lets go of the lock with the handle, as at a process's end).
TEST_F(WindowsInstance, TheFolderIsHeldUntilTheFirstGoes) {
    auto first = std::make_unique<TInstanceLock>(data());
    EXPECT_FALSE(first->HeldElsewhere());
    EXPECT_TRUE(QDir(tmp.path() + "/DATA").exists()) << "a first start makes the folder";
    EXPECT_TRUE(TInstanceLock(data()).HeldElsewhere());
    EXPECT_FALSE(TInstanceLock(data("OTHER")).HeldElsewhere()) << "another folder is another lock";
    first.reset();
    EXPECT_FALSE(TInstanceLock(data()).HeldElsewhere());
}

// The held folder's files are still replaced by the program's saves, ALIAS
// included, and read by anyone: the lock holds no file open against them.
TEST_F(WindowsInstance, TheLockLeavesTheFilesToTheSaves) {
    ASSERT_TRUE(QDir(tmp.path()).mkpath("DATA"));
    platform::ReplaceWholeFile(data() + "ALIAS", "Velpar1\r\n");
    TInstanceLock lock(data());
    ASSERT_FALSE(lock.HeldElsewhere());
    platform::ReplaceWholeFile(data() + "ALIAS", platform::Cp1250("Prvá\r\n"));
    EXPECT_EQ(platform::ReadWholeFile(data() + "ALIAS"), platform::Cp1250("Prvá\r\n"));
    EXPECT_EQ(platform::ReadWholeFile(data() + TInstanceLock::LockName()), "");
    EXPECT_TRUE(TInstanceLock(data()).HeldElsewhere());
}

// A folder whose lock file cannot be made is held through ALIAS.
TEST_F(WindowsInstance, ALockFileThatIsAFolderLeavesTheLockToAlias) {
    ASSERT_TRUE(QDir(tmp.path()).mkpath("DATA/" + QString::fromStdString(TInstanceLock::LockName())));
    platform::ReplaceWholeFile(data() + "ALIAS", "Velpar1\r\n");
    TInstanceLock first(data());
    EXPECT_FALSE(first.HeldElsewhere());
    EXPECT_TRUE(TInstanceLock(data()).HeldElsewhere());
}

// A second start asks the first to show its window through the pipe named
// after the folder, whatever the spelling of its path.
TEST_F(WindowsInstance, ASecondStartReachesTheFirst) {
    TInstanceLock first(data());
    first.Listen(); // as after the window's first paint
    bool asked = false;
    first.OnShowRequested = [&] { asked = true; };
    const TInstanceLock second(platform::PathFromQt(tmp.path().toUpper()) + "/./DATA/");
    EXPECT_TRUE(second.HeldElsewhere());
    EXPECT_EQ(second.SocketPath(), first.SocketPath());
    EXPECT_EQ(first.SocketPath().rfind("\\\\.\\pipe\\brevalo-", 0), 0u) << first.SocketPath();
    EXPECT_NE(TInstanceLock(data("OTHER")).SocketPath(), first.SocketPath());
    // Asked from a thread, as from another process: the first reads the
    // pipe in its event loop.
    bool reached = false;
    std::thread asker([&] { reached = second.AskOtherToShow(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked; }, 5000));
    asker.join();
    EXPECT_TRUE(reached);
}

} // namespace
