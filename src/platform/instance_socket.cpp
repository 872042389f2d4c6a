// The instance's named pipe on Windows (QLocalServer; on Linux the Unix
// socket is made with the system's own calls, in instance.cpp): the program
// that holds DATA listens once its window has painted, and a second start
// asks it to show its window.
#include "platform/instance.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr int WaitMs = 2000;
constexpr char Request[] = "show\n";
} // namespace

void TInstanceLock::Listen() {
    if (held_.empty() || server_ || socketPath_.isEmpty()) return;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath_); // ours, left by a program that was killed: the lock says it is gone
    if (!server_->listen(socketPath_)) return;
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            QObject::connect(s, &QLocalSocket::readyRead, s, [this, s] {
                if (!s->readAll().contains("show")) return;
                s->write("ok\n");
                s->flush();
                if (OnShowRequested) OnShowRequested();
            });
        }
    });
}

bool TInstanceLock::AskOtherToShow() const {
    if (socketPath_.isEmpty()) return false;
    // The holder listens only once its window has painted: a start in that
    // moment finds no socket, or the one a killed program left, and tries
    // again for a while.
    QLocalSocket s;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        s.connectToServer(socketPath_);
        if (s.waitForConnected(WaitMs)) break;
        if (!heldElsewhere_ || waited.elapsed() >= WaitMs) return false;
        QThread::msleep(20);
    }
    s.write(Request);
    return s.waitForBytesWritten(WaitMs);
}
