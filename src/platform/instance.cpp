#include "platform/instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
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

// ------------------------------------------------------------------ socket
// The program that holds DATA listens once its window has painted, and a
// second start asks it to show its window: "show" on a Unix socket, "ok"
// back.

namespace {
constexpr int WaitMs = 2000;
constexpr char Request[] = "show\n";

bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}
} // namespace

struct TInstanceLock::Listener {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> accepting;
    struct Client {
        std::unique_ptr<QSocketNotifier> reading;
        QByteArray received;
    };
    std::map<int, Client> clients; // by descriptor
    ~Listener() {
        for (auto& [client, c] : clients) {
            c.reading.reset();
            close(client);
        }
        accepting.reset();
        if (fd >= 0) close(fd);
    }
};

void TInstanceLock::Listen() {
    if (held_.empty() || server_ || socketPath_.isEmpty()) return;
    sockaddr_un address{};
    if (!addressOf(socketPath_, address)) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    unlink(address.sun_path); // ours, left by a program that was killed: the lock says it is gone
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    chmod(address.sun_path, S_IRUSR | S_IWUSR); // the user's alone, in a folder that is too
    server_ = std::make_unique<Listener>();
    server_->fd = fd;
    server_->accepting = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(server_->accepting.get(), &QSocketNotifier::activated, server_->accepting.get(), [this] {
        for (int client; (client = accept4(server_->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
            Listener::Client& c = server_->clients[client];
            c.reading = std::make_unique<QSocketNotifier>(client, QSocketNotifier::Read);
            QObject::connect(c.reading.get(), &QSocketNotifier::activated, c.reading.get(), [this, client] {
                Listener::Client& from = server_->clients[client];
                char buf[256];
                ssize_t got = 0;
                while ((got = read(client, buf, sizeof buf)) > 0) from.received.append(buf, got);
                const bool ended = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
                if (from.received.contains("show")) {
                    from.received.clear();
                    (void)!send(client, "ok\n", 3, MSG_NOSIGNAL);
                    if (OnShowRequested) OnShowRequested();
                }
                if (!ended || !server_) return;
                // Let go once the slot has returned: the notifier is its sender.
                auto it = server_->clients.find(client);
                if (it == server_->clients.end()) return;
                it->second.reading->setEnabled(false);
                it->second.reading.release()->deleteLater();
                server_->clients.erase(it);
                close(client);
            });
        }
    });
}

bool TInstanceLock::AskOtherToShow() const {
    sockaddr_un address{};
    if (socketPath_.isEmpty() || !addressOf(socketPath_, address)) return false;
    // The holder listens only once its window has painted: a start in that
    // moment finds no socket, or the one a killed program left, and tries
    // again for a while.
    QElapsedTimer waited;
    waited.start();
    int fd = -1;
    for (;;) {
        fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        close(fd);
        if (!heldElsewhere_ || waited.elapsed() >= WaitMs) return false;
        QThread::msleep(20);
    }
    pollfd p{fd, POLLOUT, 0};
    const bool sent = poll(&p, 1, WaitMs) == 1 &&
                      send(fd, Request, sizeof Request - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof Request - 1);
    close(fd);
    return sent;
}

TInstanceLock::~TInstanceLock() {
    server_.reset();
    for (const int fd : held_) close(fd); // frees the lock; the file stays, unchanged
}

AnsiString TInstanceLock::SocketPath() const { return QFile::encodeName(socketPath_).toStdString(); }
