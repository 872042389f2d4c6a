#include "platform/instance.h"

#include "platform/application.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {
constexpr int WaitMs = 2000;
constexpr char Request[] = "show\n";
} // namespace

TInstanceLock::TInstanceLock(const AnsiString& dataDir) {
    const QString dir = QFile::decodeName(QByteArray::fromStdString(dataDir));
    const QString canonical = QDir(dir).canonicalPath();
    // One name a folder and a user: the socket's name says nothing else.
    socketName_ =
        QStringLiteral("brevalo-%1-%2")
            .arg(getuid())
            .arg(QString::fromLatin1(QCryptographicHash::hash(QFile::encodeName(canonical.isEmpty() ? dir : canonical),
                                                              QCryptographicHash::Sha1)
                                         .toHex()
                                         .left(16)));
    // A first start makes the folder now (start-up would make it anyway),
    // so two first starts cannot both go on.
    if (!QDir().mkpath(dir)) return;
    lock_ = std::make_unique<QLockFile>(dir + QLatin1Char('/') + QString::fromLatin1(LockName().c_str()));
    lock_->setStaleLockTime(0); // stale only when its process is gone
    if (!lock_->tryLock(0)) {
        heldElsewhere_ = lock_->error() == QLockFile::LockFailedError;
        lock_.reset();
        return;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketName_); // left by a program that was killed
    if (!server_->listen(socketName_)) return;
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("show")) return;
                s->write("ok\n");
                s->flush();
                if (OnShowRequested) platform::Dispatch(OnShowRequested);
            });
        }
    });
}

TInstanceLock::~TInstanceLock() = default;

bool TInstanceLock::AskOtherToShow() const {
    QLocalSocket s;
    s.connectToServer(socketName_);
    if (!s.waitForConnected(WaitMs)) return false;
    s.write(Request);
    return s.waitForBytesWritten(WaitMs);
}
