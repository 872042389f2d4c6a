// One program at a time on a DATA folder, on Windows. The lock is a byte
// range of DATA/brevalo.lock locked with LockFileEx: the system lets go of
// it when the process ends, however it ends, and it holds on a network
// share too, so two computers on one shared DATA exclude each other. The
// range lies far beyond the file's end, where no read ever goes, so ALIAS
// can hold the lock too (in a folder the user cannot write) without being
// locked against reads. A second start asks the first to show its window through a named
// pipe (QLocalServer), named after the user and DATA's real path.
#include <windows.h>

#include "platform/files.h"
#include "platform/instance.h"
#include "platform/paths_win.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

namespace {
constexpr DWORD LockOffsetHigh = 0x40000000; // 2^62: beyond the end of any file
constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Kept only when it is a regular file on a disk: a device or a pipe in a
// file's place holds no lock.
HANDLE keepIfRegular(HANDLE h) {
    if (h == INVALID_HANDLE_VALUE) return h;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

// DATA/brevalo.lock, made when missing; a link in its place is not
// followed. Where it cannot be written it is opened for reading: the lock
// needs no more.
HANDLE openLockFile(const std::wstring& path) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, ShareAll, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        h = ::CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                          nullptr);
    return keepIfRegular(h);
}

// ALIAS, only when it is there. Only for the lock: never read through it.
HANDLE openAlias(const std::wstring& path) {
    return keepIfRegular(
        ::CreateFileW(path.c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

} // namespace

AnsiString TInstanceLock::SocketFolder() {
    // Named pipes have one folder of their own; the user's name in each
    // pipe's name and the pipe's rights keep other users out.
    return "\\\\.\\pipe";
}

TInstanceLock::TInstanceLock(const AnsiString& dataDir) {
    const QString dir = platform::PathToQt(dataDir);
    // A first start makes the folder now, so that it holds the lock from
    // the start and two first starts cannot both go on.
    const bool made = QDir().mkpath(dir);
    QString real = QDir(dir).canonicalPath();
    if (real.isEmpty()) real = QDir::cleanPath(QDir(dir).absolutePath());
    // The same folder by any spelling: Windows' names ignore case.
    const QByteArray key = (qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME") +
                            QLatin1Char('|') + real.toLower())
                               .toUtf8();
    socketPath_ = QString::fromStdString(SocketFolder()) + QStringLiteral("\\brevalo-") +
                  QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    if (!made) return;

    // The lock file, and ALIAS when it is there: a folder the user cannot
    // write holds no new lock file, and ALIAS then holds the lock. A start
    // that holds the lock file only looks whether ALIAS is held and lets it
    // go again: a file held open cannot be replaced by a rename on Windows,
    // and the program's own saves replace ALIAS.
    const auto take = [this](HANDLE h, bool keep) {
        if (h == INVALID_HANDLE_VALUE) return;
        OVERLAPPED at{};
        at.OffsetHigh = LockOffsetHigh;
        if (::LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
            if (keep) {
                held_.push_back(static_cast<int>(HandleToLong(h)));
                return;
            }
        } else if (::GetLastError() == ERROR_LOCK_VIOLATION) {
            heldElsewhere_ = true;
        }
        ::CloseHandle(h); // also a file system without locks: as if there were no file
    };
    take(openLockFile(platform::WidePath(dataDir + "/" + LockName())), true);
    if (!heldElsewhere_) take(openAlias(platform::WidePath(dataDir + "/ALIAS")), held_.empty());
    if (heldElsewhere_ || held_.empty()) {
        for (const int h : held_) ::CloseHandle(LongToHandle(h));
        held_.clear();
        return;
    }
}

TInstanceLock::~TInstanceLock() {
    server_.reset();
    for (const int h : held_) ::CloseHandle(LongToHandle(h)); // frees the lock; the file stays, unchanged
}

AnsiString TInstanceLock::SocketPath() const { return socketPath_.toStdString(); }
