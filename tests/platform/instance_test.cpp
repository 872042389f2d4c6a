// One program at a time on a DATA folder: who holds the lock, which file
// holds it, and where the socket lives. Two real programs on one folder are
// the window test second_instance_test.sh.
#include "common/privileges.h"
#include "platform/instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

AnsiString bytes(const QString& s) { return QFile::encodeName(s).toStdString(); }

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(content);
}

// What the socket folder must be: a folder, not a link, ours, 0700.
bool isPrivate(const AnsiString& folder) {
    struct stat st {};
    return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 0777) == 0700;
}

// Another process that holds a lock on one file, as another program (or
// another user's) would, until it is killed.
class OtherHolder {
public:
    explicit OtherHolder(const QString& file) {
        const QByteArray path = QFile::encodeName(file);
        int ready[2];
        if (pipe(ready) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int fd = open(path.constData(), O_RDONLY | O_CLOEXEC);
            const char answer = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &answer, 1);
            for (;;) pause();
        }
        close(ready[1]);
        char answer = 'n';
        locked_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~OtherHolder() { Kill(); }
    OtherHolder(const OtherHolder&) = delete;
    OtherHolder& operator=(const OtherHolder&) = delete;

    bool Locked() const { return locked_; }
    // Killed, as a program that crashed: nothing of it cleans up.
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

// Sets an environment variable for one test, or unsets it; the old value
// comes back at the end.
class Environment {
public:
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first.c_str(), *it->second);
            else
                qunsetenv(it->first.c_str());
        }
    }
    void Set(const char* name, const std::optional<QString>& value) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<QByteArray>>> saved_;
};

// A DATA folder and a private runtime folder, temporary and cache folders
// of their own, so that no test meets a real socket of the user's.
class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        for (const char* d : {"run", "tmp", "cache", "DATA"}) ASSERT_TRUE(QDir(tmp.path()).mkdir(d));
        ASSERT_EQ(::chmod(QFile::encodeName(runtime()).constData(), 0700), 0);
        env.Set("XDG_RUNTIME_DIR", runtime());
        env.Set("TMPDIR", tmp.path() + "/tmp");
        env.Set("XDG_CACHE_HOME", tmp.path() + "/cache");
    }
    void TearDown() override {
        // Whatever a test made unwritable goes back, so the folder can go.
        ::chmod(QFile::encodeName(data()).constData(), 0755);
    }

    QString runtime() const { return tmp.path() + "/run"; }
    QString data() const { return tmp.path() + "/DATA"; }
    QString lockFile() const { return data() + "/" + QString::fromStdString(TInstanceLock::LockName()); }
    QString alias() const { return data() + "/ALIAS"; }
    QString tempFolder() const { return tmp.path() + QStringLiteral("/tmp/brevalo-%1").arg(getuid()); }
    QString cacheFolder() const { return tmp.path() + "/cache/brevalo/run"; }

    QTemporaryDir tmp;
    Environment env;
};

TEST_F(InstanceLockTest, WhateverTheLockFileHoldsAStartIsNeverRefused) {
    // No content is read: a file from another machine, an old lock naming a
    // live process (pid 1), an unwritable one, all are only something to
    // hold a lock on.
    struct Case {
        const char* name;
        std::optional<QByteArray> content; // none: no lock file
        mode_t mode;
    };
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const Case cases[] = {
        {"absent", std::nullopt, 0},
        {"empty", QByteArray(), 0644},
        {"garbage", QByteArray("\xff\xfe\0\x01garbage\r\n\x80", 14), 0644},
        {"an old lock of a live process on this host", "1\nbrevalo\n" + host + "\n", 0644},
        {"an old lock from another machine", "4242\nbrevalo\nanother-machine\n", 0644},
        {"another user's, not writable", "whatever", 0444},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(lockFile());
        if (c.content) {
            writeFile(lockFile(), *c.content);
            ASSERT_EQ(::chmod(QFile::encodeName(lockFile()).constData(), c.mode), 0);
        }
        {
            TInstanceLock first(bytes(data()));
            EXPECT_FALSE(first.HeldElsewhere());
            TInstanceLock second(bytes(data()));
            EXPECT_TRUE(second.HeldElsewhere()) << "the first really holds it";
        }
        ASSERT_TRUE(QFile::exists(lockFile())) << "the file stays for the next start";
        EXPECT_EQ(readAll(lockFile()), c.content.value_or(QByteArray())) << "never written";
        TInstanceLock after(bytes(data()));
        EXPECT_FALSE(after.HeldElsewhere()) << "freed when its holder ended";
    }
}

TEST_F(InstanceLockTest, AFirstStartMakesTheFolderAndHoldsIt) {
    ASSERT_TRUE(QDir(data()).removeRecursively());
    TInstanceLock first(bytes(data()));
    EXPECT_FALSE(first.HeldElsewhere());
    EXPECT_TRUE(QFileInfo(data()).isDir());
    TInstanceLock second(bytes(data()));
    EXPECT_TRUE(second.HeldElsewhere());
}

TEST_F(InstanceLockTest, AnotherProcessHoldsTheFolderUntilItDies) {
    // The other program either made the lock file, or could not write the
    // folder and holds ALIAS: both keep this start out.
    writeFile(alias(), "A\r\n");
    for (const bool onAlias : {false, true}) {
        SCOPED_TRACE(onAlias ? "ALIAS held" : "lock file held");
        QFile::remove(lockFile());
        if (!onAlias) writeFile(lockFile(), "");
        OtherHolder other(onAlias ? alias() : lockFile());
        ASSERT_TRUE(other.Locked());
        {
            TInstanceLock lock(bytes(data()));
            EXPECT_TRUE(lock.HeldElsewhere());
        }
        other.Kill();
        TInstanceLock lock(bytes(data()));
        EXPECT_FALSE(lock.HeldElsewhere());
        TInstanceLock second(bytes(data()));
        EXPECT_TRUE(second.HeldElsewhere()) << "and now this one holds it";
    }
    EXPECT_EQ(readAll(alias()), "A\r\n");
}

TEST_F(InstanceLockTest, AFolderThatCannotHoldALockIsHeldByNobody) {
    ASSERT_TRUE(QDir(data()).removeRecursively());
    writeFile(data(), ""); // a file where the folder should be
    TInstanceLock lock(bytes(data()));
    EXPECT_FALSE(lock.HeldElsewhere()) << "start-up says what is wrong";
    TInstanceLock other(bytes(data()));
    EXPECT_FALSE(other.HeldElsewhere());
    EXPECT_FALSE(other.AskOtherToShow());
}

TEST_F(InstanceLockTest, ALockFileThatIsNoFileLeavesTheLockToAlias) {
    // A link is not followed (in a shared folder it could make a file
    // anywhere the user may write), nor is a folder or a FIFO opened.
    writeFile(alias(), "A\r\n");
    const QString elsewhere = tmp.path() + "/elsewhere";
    struct Case {
        const char* name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a link to a missing file", [&] { QFile::link(elsewhere, lockFile()); }},
        {"a folder", [&] { QDir().mkdir(lockFile()); }},
        {"a FIFO", [&] { mkfifo(QFile::encodeName(lockFile()).constData(), 0644); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        {
            TInstanceLock first(bytes(data()));
            EXPECT_FALSE(first.HeldElsewhere());
            TInstanceLock second(bytes(data()));
            EXPECT_TRUE(second.HeldElsewhere()) << "ALIAS holds it";
        }
        EXPECT_FALSE(QFile::exists(elsewhere));
        QFile::remove(lockFile());
        QDir().rmdir(lockFile());
    }
}

TEST_F(InstanceLockTest, AFolderTheUserCannotWriteIsHeldThroughAlias) {
    // Files are saved in place there, so ALIAS keeps its inode. A lock file
    // another user made, even unwritable, is held as well.
    struct Case {
        const char* name;
        bool lockFile, alias;
        bool held;
    };
    const Case cases[] = {
        {"only ALIAS", false, true, true},
        {"ALIAS and another user's lock file", true, true, true},
        {"only the lock file", true, false, true},
        {"neither: start-up says what is wrong", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(QFile::encodeName(data()).constData(), 0755);
        QFile::remove(lockFile());
        QFile::remove(alias());
        if (c.alias) writeFile(alias(), "A\r\n");
        if (c.lockFile) {
            writeFile(lockFile(), "");
            ::chmod(QFile::encodeName(lockFile()).constData(), 0444);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(data()).constData(), 0555), 0);
        WithoutOverride limited;
        TInstanceLock first(bytes(data()));
        EXPECT_FALSE(first.HeldElsewhere());
        TInstanceLock second(bytes(data()));
        EXPECT_EQ(second.HeldElsewhere(), c.held);
        EXPECT_EQ(QFile::exists(lockFile()), c.lockFile) << "no lock file can be made";
    }
}

TEST_F(InstanceLockTest, AStartThatCanWriteTheFolderAndOneThatCannotExcludeEachOther) {
    // Two users on one shared DATA, one of whom may not write the folder:
    // whichever starts first keeps the other out.
    writeFile(alias(), "A\r\n");
    const QByteArray folder = QFile::encodeName(data());
    for (const bool writerFirst : {true, false}) {
        SCOPED_TRACE(writerFirst ? "the writer first" : "the reader first");
        ::chmod(folder.constData(), 0755);
        QFile::remove(lockFile());
        std::optional<TInstanceLock> first;
        {
            ::chmod(folder.constData(), writerFirst ? 0755 : 0555);
            WithoutOverride limited;
            first.emplace(bytes(data()));
        }
        ASSERT_FALSE(first->HeldElsewhere());
        ::chmod(folder.constData(), writerFirst ? 0555 : 0755);
        WithoutOverride limited;
        TInstanceLock second(bytes(data()));
        EXPECT_TRUE(second.HeldElsewhere());
    }
}

TEST_F(InstanceLockTest, ASecondStartReachesTheFirstThroughItsSocket) {
    TInstanceLock first(bytes(data()));
    ASSERT_FALSE(first.HeldElsewhere());
    int shown = 0;
    first.OnShowRequested = [&] { ++shown; };
    const AnsiString socket = first.SocketPath();
    EXPECT_EQ(QFileInfo(QString::fromStdString(socket)).path().toStdString(), TInstanceLock::SocketFolder());
    struct stat st {};
    EXPECT_NE(lstat(socket.c_str(), &st), 0) << "no socket before the program listens (after its first paint)";
    first.Listen();
    ASSERT_EQ(lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));

    TInstanceLock second(bytes(data()));
    ASSERT_TRUE(second.HeldElsewhere());
    EXPECT_EQ(second.SocketPath(), socket);
    ASSERT_TRUE(second.AskOtherToShow());
    // The request is in the first's socket already; the loop only lets the
    // first's events run, however many turns they take.
    for (int i = 0; i < 1000 && shown == 0; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(lstat(socket.c_str(), &st), 0) << "the second start leaves the first's socket alone";
}

TEST_F(InstanceLockTest, TheSocketIsNamedAfterTheFolderItself) {
    // The same DATA through a link is the same folder; another DATA is not.
    QDir(tmp.path()).mkdir("other");
    QFile::link(data(), tmp.path() + "/link");
    TInstanceLock held(bytes(data()));
    TInstanceLock throughLink(bytes(tmp.path() + "/link"));
    TInstanceLock other(bytes(tmp.path() + "/other"));
    EXPECT_TRUE(throughLink.HeldElsewhere());
    EXPECT_EQ(throughLink.SocketPath(), held.SocketPath());
    EXPECT_FALSE(other.HeldElsewhere());
    EXPECT_NE(other.SocketPath(), held.SocketPath());
}

TEST_F(InstanceLockTest, ASocketLeftByAKilledProgramIsReplaced) {
    AnsiString socket;
    {
        TInstanceLock earlier(bytes(data()));
        socket = earlier.SocketPath();
    }
    writeFile(QString::fromStdString(socket), "left behind");
    TInstanceLock first(bytes(data()));
    ASSERT_FALSE(first.HeldElsewhere());
    first.Listen();
    TInstanceLock second(bytes(data()));
    EXPECT_TRUE(second.AskOtherToShow());
}

TEST_F(InstanceLockTest, TheSocketFolderIsPrivateToTheUser) {
    // $XDG_RUNTIME_DIR only when it is a real folder of ours with mode 0700;
    // else a folder made in the temporary folder, and where that one is
    // not safe either, one in the cache.
    enum Where { Runtime, Temp, Cache };
    const bool root = geteuid() == 0;
    const auto mode = [](const QString& path, mode_t m) { ::chmod(QFile::encodeName(path).constData(), m); };
    const auto othersOwn = [](const QString& path) { ::chown(QFile::encodeName(path).constData(), 65534, 65534); };
    struct Case {
        const char* name;
        bool needsRoot;
        std::function<void()> make;
        Where expected;
    };
    const Case cases[] = {
        {"a private runtime folder", false, [] {}, Runtime},
        {"no runtime folder", false, [&] { env.Set("XDG_RUNTIME_DIR", std::nullopt); }, Temp},
        {"an empty runtime folder name", false, [&] { env.Set("XDG_RUNTIME_DIR", QString()); }, Temp},
        {"a relative runtime folder", false, [&] { env.Set("XDG_RUNTIME_DIR", QStringLiteral("run")); }, Temp},
        {"a missing runtime folder", false, [&] { env.Set("XDG_RUNTIME_DIR", tmp.path() + "/missing"); }, Temp},
        {"a runtime folder everyone may write", false, [&] { mode(runtime(), 0777); }, Temp},
        {"a runtime folder others may enter", false, [&] { mode(runtime(), 0755); }, Temp},
        {"a runtime folder that is a link", false,
         [&] {
             QFile::link(runtime(), tmp.path() + "/runlink");
             env.Set("XDG_RUNTIME_DIR", tmp.path() + "/runlink");
         },
         Temp},
        {"another user's runtime folder", true, [&] { othersOwn(runtime()); }, Temp},
        {"a temporary folder taken by someone, open to all", false,
         [&] {
             env.Set("XDG_RUNTIME_DIR", std::nullopt);
             QDir().mkdir(tempFolder());
             mode(tempFolder(), 0777);
         },
         Cache},
        {"a temporary folder that is a link", false,
         [&] {
             env.Set("XDG_RUNTIME_DIR", std::nullopt);
             QFile::link(runtime(), tempFolder());
         },
         Cache},
        {"another user's temporary folder", true,
         [&] {
             env.Set("XDG_RUNTIME_DIR", std::nullopt);
             QDir().mkdir(tempFolder());
             mode(tempFolder(), 0700);
             othersOwn(tempFolder());
         },
         Cache},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !root) continue; // only root can give a folder away
        Environment restore;
        restore.Set("XDG_RUNTIME_DIR", qEnvironmentVariable("XDG_RUNTIME_DIR"));
        c.make();
        const QString expected = c.expected == Runtime ? runtime() : c.expected == Temp ? tempFolder() : cacheFolder();
        const AnsiString folder = TInstanceLock::SocketFolder();
        EXPECT_EQ(folder, bytes(expected));
        EXPECT_TRUE(isPrivate(folder));
        if (c.expected != Runtime) {
            TInstanceLock lock(bytes(data()));
            EXPECT_EQ(QFileInfo(QString::fromStdString(lock.SocketPath())).path(), expected)
                << "the lock's socket is there";
        }
        // Back to a private runtime folder, and no fallback folder.
        ::chown(QFile::encodeName(runtime()).constData(), getuid(), getgid());
        mode(runtime(), 0700);
        QFile::remove(tmp.path() + "/runlink");
        QFile::remove(tempFolder());
        ::chown(QFile::encodeName(tempFolder()).constData(), getuid(), getgid());
        QDir(tempFolder()).removeRecursively();
        QDir(cacheFolder()).removeRecursively();
    }
}

} // namespace
