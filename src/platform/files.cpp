#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {
namespace {

QString qpath(const AnsiString& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

AnsiString shown(const AnsiString& path) { return FromQtLossy(qpath(path)); }

[[noreturn]] void fail(const char* what, const AnsiString& path, const QString& reason) {
    throw EFileError(AnsiString(what) + " \"" + shown(path) + "\". " + FromQtLossy(reason));
}

} // namespace

std::string ReadWholeFile(const AnsiString& path) {
    QFile f(qpath(path));
    if (!f.open(QIODevice::ReadOnly)) fail("Cannot open file", path, f.errorString());
    std::string data;
    const qint64 size = f.size();
    if (size > 0) data.reserve(static_cast<size_t>(size));
    char buf[1 << 16];
    for (;;) {
        const qint64 n = f.read(buf, sizeof buf);
        if (n < 0) fail("Cannot read file", path, f.errorString());
        if (n == 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

#ifdef Q_OS_UNIX
namespace {

[[noreturn]] void failErrno(const char* what, const AnsiString& path, int error) {
    fail(what, path, QString::fromLocal8Bit(std::strerror(error)));
}

// Every byte, or false with errno set (a full disk gives a short write).
bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A folder the user may not create files in (a shared folder whose files
// are writable) is written in place: there the old content is not kept on
// failure, but the save does not fail for want of a folder right.
void writeInPlace(const AnsiString& path, std::string_view bytes, int createError) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) failErrno("Cannot create file", path, createError);
    if (!writeAll(fd, bytes) || ::fdatasync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        failErrno("Cannot write file", path, e);
    }
    if (::close(fd) != 0) failErrno("Cannot write file", path, errno);
}

} // namespace

void ReplaceWholeFile(const AnsiString& path, std::string_view bytes) {
    // The file a symbolic link points at is the one replaced.
    AnsiString target = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    // The temporary file carries the program's mark, so a start after a
    // save cut short removes it and nothing of the user's.
    std::string temp = target + TemporaryMark + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if ((e == EACCES || e == EPERM) && ::access(target.c_str(), W_OK) == 0) return writeInPlace(target, bytes, e);
        failErrno("Cannot create file", path, e);
    }
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        failErrno("Cannot write file", path, error);
    };
    if (!writeAll(fd, bytes)) abandon(errno);
    // The old file's mode, and its owner where that is permitted (a save run
    // by another user, root say, must not take the file from its owner); a
    // new file the mode new files get.
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        struct stat now {};
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
    }
    // A file whose bytes never reached the disk must not replace the old one.
    if (::fdatasync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        failErrno("Cannot write file", path, e);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        failErrno("Cannot write file", path, e);
    }
}
#else
void ReplaceWholeFile(const AnsiString& path, std::string_view bytes) {
    const QString target = qpath(path);
    QSaveFile f(target);
    // A folder the user may not create files in (a shared folder whose files
    // are writable) is written in place instead; there the old content is
    // not kept on failure, but the save does not fail for want of a folder
    // right.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly)) fail("Cannot create file", path, f.errorString());
    const auto abandon = [&](const QString& reason) {
        f.cancelWriting();
        f.commit();
        fail("Cannot write file", path, reason);
    };
    // Check every step: a short write on a full disk can otherwise still be
    // committed as if it had succeeded.
    const qint64 want = static_cast<qint64>(bytes.size());
    const qint64 wrote = want ? f.write(bytes.data(), want) : 0;
    if (wrote != want || !f.flush()) abandon(f.errorString());
    if (!f.commit()) fail("Cannot write file", path, f.errorString());
}
#endif

bool FileExists(const AnsiString& path) { return QFileInfo::exists(qpath(path)); }

FileStamp StampOf(const AnsiString& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    FileStamp s;
    s.exists = true;
    s.size = static_cast<unsigned long long>(st.st_size);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return s;
}

std::vector<AnsiString> FileNamesIn(const AnsiString& folder) {
    std::vector<AnsiString> names;
    QDir d(qpath(folder));
    for (const QString& n : d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
        names.push_back(QFile::encodeName(n).toStdString());
    return names;
}

long long FileSize(const AnsiString& path) {
    const QFileInfo info(qpath(path));
    return info.exists() ? info.size() : -1;
}

bool CreateDirectory(const AnsiString& path) { return QDir().mkdir(qpath(path)); }

bool DeleteFile(const AnsiString& path) { return QFile::remove(qpath(path)); }

bool RenameFile(const AnsiString& from, const AnsiString& to) {
    // Like the C library's rename on the system the program was made for:
    // an existing target makes the rename fail.
    return QFile::rename(qpath(from), qpath(to));
}

void MoveFile(const AnsiString& from, const AnsiString& to) {
    QFile f(qpath(from));
    if (!f.rename(qpath(to)))
        throw EFileError("Cannot rename file \"" + shown(from) + "\" to \"" + shown(to) + "\". " +
                         FromQtLossy(f.errorString()));
}

AnsiString GetCurrentDir() { return QFile::encodeName(QDir::currentPath()).toStdString(); }

bool SetCurrentDir(const AnsiString& dir) { return QDir::setCurrent(qpath(dir)); }

} // namespace platform

bool TWorkFile::CanOpenForReading(const AnsiString& path) const {
    QFile f(platform::qpath(path));
    const bool ok = f.open(QIODevice::ReadOnly);
    f.close();
    return ok;
}

bool TWorkFile::CreateEmpty(const AnsiString& path) const {
    QFile f(platform::qpath(path));
    const bool ok = f.open(QIODevice::Append);
    f.close();
    return ok;
}

bool TWorkFile::WriteText(const AnsiString& path, const AnsiString& text) const {
    try {
        platform::ReplaceWholeFile(path, text);
        return true;
    } catch (const EFileError&) {
        return false;
    }
}
