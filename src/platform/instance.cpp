#include "platform/instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// A descriptor opened only to lock is kept when it is a regular file; the
// opens use O_NONBLOCK, so a FIFO in a file's place cannot hang start-up.
int keepIfRegular(int fd) {
    struct stat st {};
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// DATA/brevalo.lock, made when missing. A link in its place is not
// followed, so a link planted in a shared folder makes no file elsewhere.
// Where it cannot be written (the folder or the file is another user's) it
// is opened for reading: flock needs no more.
int openLockFile(const QByteArray& path) {
    constexpr int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(path.constData(), O_RDWR | O_CREAT | flags, 0666); // the umask decides who may share it
    if (fd < 0) fd = open(path.constData(), O_RDONLY | flags);
    return keepIfRegular(fd);
}

// ALIAS, only when it is a regular file (a link to one is followed: a save
// in place writes through it too). Only for the lock: never read.
int openAlias(const QByteArray& path) {
    struct stat st {};
    if (stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return keepIfRegular(open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

// A folder only this user can enter: no link, the user's, mode 0700.
bool isPrivateFolder(const QByteArray& path) {
    struct stat st {};
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 0777) == 0700;
}

// Makes the folder (its parents as the user's umask says) and checks it.
bool madePrivate(const QString& folder) {
    if (!QDir().mkpath(QFileInfo(folder).path())) return false;
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return false;
    return isPrivateFolder(path);
}

// The socket's name, "brevalo-" and 16 hex digits, must fit a socket address.
bool roomForSocket(const QString& folder) {
    return QFile::encodeName(folder).size() + 1 + 8 + 16 < qsizetype(sizeof(sockaddr_un::sun_path));
}

QString absoluteFromEnvironment(const char* name) {
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QString();
}

} // namespace

AnsiString TInstanceLock::SocketFolder() {
    const QString runtime = absoluteFromEnvironment("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(QFile::encodeName(runtime)) && roomForSocket(runtime))
        return QFile::encodeName(runtime).toStdString();
    QString cache = absoluteFromEnvironment("XDG_CACHE_HOME");
    if (cache.isEmpty() && !absoluteFromEnvironment("HOME").isEmpty())
        cache = absoluteFromEnvironment("HOME") + QStringLiteral("/.cache");
    QStringList candidates{QDir::tempPath() + QStringLiteral("/brevalo-%1").arg(getuid())};
    if (!cache.isEmpty()) candidates << cache + QStringLiteral("/brevalo/run");
    for (const QString& folder : candidates)
        if (roomForSocket(folder) && madePrivate(folder)) return QFile::encodeName(folder).toStdString();
    return {};
}

TInstanceLock::TInstanceLock(const AnsiString& dataDir) {
    const QString dir = QFile::decodeName(QByteArray::fromStdString(dataDir));
    // A first start makes the folder now (start-up would make it anyway),
    // so that it holds the lock from the start and two first starts cannot
    // both go on.
    const bool made = QDir().mkpath(dir);
    const QString canonical = QDir(dir).canonicalPath();

    // One socket a folder, in a folder of the user's: another user can
    // neither take its name first nor be asked to show a window.
    const AnsiString folder = SocketFolder();
    if (!folder.empty()) {
        const QByteArray real = QFile::encodeName(canonical.isEmpty() ? QDir::cleanPath(dir) : canonical);
        socketPath_ = QFile::decodeName(QByteArray::fromStdString(folder)) + QStringLiteral("/brevalo-") +
                      QString::fromLatin1(QCryptographicHash::hash(real, QCryptographicHash::Sha1).toHex().left(16));
    }
    if (!made) return;

    // The lock file, and ALIAS too when it is there. A folder the user
    // cannot write holds no new lock file, but its files are saved in place,
    // so ALIAS keeps its inode and holds the lock instead. A program in the
    // same folder that can write it locks both, so each kind of start
    // excludes the other.
    const auto take = [this](int fd) {
        if (fd < 0) return;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            held_.push_back(fd);
            return;
        }
        if (errno == EWOULDBLOCK) heldElsewhere_ = true;
        close(fd); // on a file system without locks, as if there were no file
    };
    take(openLockFile(QFile::encodeName(dir + QLatin1Char('/') + QString::fromLatin1(LockName().c_str()))));
    if (!heldElsewhere_) take(openAlias(QFile::encodeName(dir + QStringLiteral("/ALIAS"))));
    if (heldElsewhere_ || held_.empty()) {
        for (const int fd : held_) close(fd);
        held_.clear();
        return;
    }
}

TInstanceLock::~TInstanceLock() {
    server_.reset();
    for (const int fd : held_) close(fd); // frees the lock; the file stays, unchanged
}

AnsiString TInstanceLock::SocketPath() const { return QFile::encodeName(socketPath_).toStdString(); }
