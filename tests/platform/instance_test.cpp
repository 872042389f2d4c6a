// One program at a time on a DATA folder. Two programs on one folder are
// the window test second_instance_test.sh.
#include "platform/instance.h"
#include "platform_fixture.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

namespace {

AnsiString bytes(const QString& s) { return QFile::encodeName(s).toStdString(); }

TEST(InstanceLock, ALockLeftByAProgramThatIsGoneIsTakenOver) {
    QTemporaryDir tmp;
    const QString data = tmp.path() + "/DATA";
    QDir().mkpath(data);
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(data + "/" + QString::fromStdString(TInstanceLock::LockName()));
        lock.tryLock(0);
        _exit(0); // killed, as it were: the lock file stays
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(QFile::exists(data + "/" + QString::fromStdString(TInstanceLock::LockName())));
    TInstanceLock again(bytes(data));
    EXPECT_FALSE(again.HeldElsewhere());
}

TEST(InstanceLock, AFolderThatCannotHoldALockIsHeldByNobody) {
    QTemporaryDir tmp;
    QFile file(tmp.path() + "/DATA");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // a file where the folder should be
    file.close();
    TInstanceLock lock(bytes(tmp.path() + "/DATA"));
    EXPECT_FALSE(lock.HeldElsewhere()) << "start-up says what is wrong";
    TInstanceLock other(bytes(tmp.path() + "/DATA"));
    EXPECT_FALSE(other.AskOtherToShow());
}

} // namespace
