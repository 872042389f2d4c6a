#include "platform/files.h"

#include "platform/testing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// For messages only: the conversion may lose characters, so the result must not be used to open
// the file.
AnsiString Shown(const AnsiString& path) { return FromQtLossy(QFile::decodeName(QByteArray::fromStdString(path))); }

QString PathToQt(const AnsiString& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
AnsiString PathFromQt(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Several codes share one message where the user can do the same about them. A code not listed is
// shown by number, so EINVAL gives "chyba systému 22".
AnsiString Reason(int error) {
    switch (error) {
    case ENOENT:
        return Cp1250("súbor alebo priečinok neexistuje");
    case EACCES:
    case EPERM:
        return Cp1250("prístup je zamietnutý");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Cp1250("na disku nie je miesto");
    case EROFS:
        return Cp1250("disk je len na čítanie");
    case EISDIR:
        return Cp1250("je to priečinok");
    case ENOTDIR:
        return Cp1250("cesta nevedie cez priečinok");
    case ELOOP:
        return Cp1250("je to symbolický odkaz");
    case EEXIST:
        return Cp1250("súbor už existuje");
    case EIO:
        return Cp1250("chyba čítania alebo zápisu na disk");
    case EBUSY:
    case ETXTBSY:
        return Cp1250("súbor je používaný");
    case ENAMETOOLONG:
        return Cp1250("názov je príliš dlhý");
    case EMFILE:
    case ENFILE:
        return Cp1250("otvorených súborov je príliš veľa");
    case EXDEV:
        return Cp1250("súbory sú na rôznych diskoch");
    default:
        return Cp1250("chyba systému ") + IntToStr(error);
    }
}

namespace {

QString qpath(const AnsiString& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// "Súbor „…“ sa nedá <what>: <reason>."
[[noreturn]] void fail(const char* what, const AnsiString& path, int error) {
    // The error comes as an argument because callers close descriptors first, which may change
    // errno. For "otvoriť" and ENOENT the message ends "sa nedá otvoriť: súbor alebo priečinok
    // neexistuje."
    throw EFileError(Cp1250("Súbor „") + Shown(path) + Cp1250("“ sa nedá ") + Cp1250(what) + ": " + Reason(error) +
                     ".");
}

[[noreturn]] void refuse(const AnsiString& path, const char* why) {
    throw EFileError(Cp1250("Súbor „") + Shown(path) + Cp1250("“ ") + Cp1250(why));
}

FileStamp stampOf(const struct stat& st) {
    FileStamp s;
    s.exists = true;
    s.device = static_cast<unsigned long long>(st.st_dev);
    s.inode = static_cast<unsigned long long>(st.st_ino);
    s.size = static_cast<unsigned long long>(st.st_size);
    s.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    // The change time moves even when a program writes the file and then sets its modification
    // time back.
    s.changedNs = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return s;
}

// Every byte, or false with errno set (a full disk gives a short write).
bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // A write may take only part: of 10 bytes 4 may go, then p moves on by 4 and the next
        // round offers the other 6.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            // Zero bytes written sets no errno; it is treated as a full disk, so the loop cannot
            // spin without progress.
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
    // O_TRUNC empties the file at this point, before the first new byte. Without O_CREAT only an
    // existing file is opened, and O_NOFOLLOW refuses a link put there since the caller's check.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // Reports why the temporary file could not be made, not why this second attempt failed.
    if (fd < 0) fail("vytvoriť", path, createError);
    if (!writeAll(fd, bytes) || ::fdatasync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        fail("zapísať", path, e);
    }
    // Some file systems report a failed write only at close.
    if (::close(fd) != 0) fail("zapísať", path, errno);
}

} // namespace

FileStamp StampOf(const AnsiString& path) {
    struct stat st {};
    // Any failure, not just a missing file, gives the default stamp. Links are followed.
    if (::stat(path.c_str(), &st) != 0) return {};
    return stampOf(st);
}

FileContent ReadRegularFile(const AnsiString& path, unsigned long long limit) {
    // Opened without waiting: a FIFO with no writer would block open().
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail("otvoriť", path, errno);
    struct stat st {};
    // Asks the open descriptor, not the path, so the kind and stamp belong to the very file that
    // is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        fail("otvoriť", path, e);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(path, S_ISDIR(st.st_mode)
                         ? "je priečinok, nie súbor; nedá sa čítať."
                         : "nie je obyčajný súbor (je to zariadenie, rúra alebo socket); nedá sa čítať.");
    }
    FileContent content;
    content.stamp = stampOf(st);
    const auto size = static_cast<unsigned long long>(st.st_size);
    // The size only reserves memory; the loop reads to the real end, so a file that grows or
    // reports size 0 is still read.
    if (size > 0) content.bytes.reserve(static_cast<size_t>(std::min(size, limit)));
    char buf[1 << 16];
    for (;;) {
        // Cannot go below zero, as no read asks for more than the room left. With a limit of
        // 100000 the first read asks for 65536 bytes and, if filled, the second for 34464.
        const unsigned long long room = limit - content.bytes.size();
        if (room == 0) {
            // Full: is there more?
            char probe;
            const ssize_t n = ::read(fd, &probe, 1);
            // With a limit of 10, a file of 10 bytes gives 0 here and counts as whole; one of 11
            // gives 1 and does not, and the probed byte is not kept.
            content.whole = n == 0;
            break;
        }
        const ssize_t n = ::read(fd, buf, static_cast<size_t>(std::min<unsigned long long>(sizeof buf, room)));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            fail("prečítať", path, e);
        }
        if (n == 0) break;
        content.bytes.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return content;
}

std::string ReadWholeFile(const AnsiString& path) { return ReadRegularFile(path).bytes; }

// The order is fixed: check the target, write the temporary file, give it owner and mode, sync,
// close, ask `unchanged` once more, rename. Until the rename the target is untouched, and each
// failure after the temporary file is made removes it before throwing.
void ReplaceWholeFile(const AnsiString& path, std::string_view bytes, const std::function<bool()>& unchanged) {
    struct stat old {};
    // lstat looks at a link itself; stat would follow it and the refusal below would never see
    // one.
    const bool existed = ::lstat(path.c_str(), &old) == 0;
    if (existed) {
        if (S_ISLNK(old.st_mode)) refuse(path, "je symbolický odkaz; zmena sa cezeň nezapíše.");
        if (!S_ISREG(old.st_mode)) refuse(path, "nie je obyčajný súbor; zmena sa doň nezapíše.");
        // A file marked read-only stays as it is, also for root.
        if ((old.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)
            refuse(path, "je len na čítanie; zmena sa neuložila.");
    }
    // The temporary file carries the program's mark, so a start after a
    // save cut short removes it and nothing of the user's.
    std::string temp = path + TemporaryMark + "XXXXXX";
    // Created in the target's folder, since rename cannot cross file systems. mkostemp writes the
    // real name over the X's in temp, which the later unlink and rename rely on, and gives the
    // file mode 0600.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        const int e = errno;
        if ((e == EACCES || e == EPERM) && existed) {
            // Writing in place destroys the old content at once, so the question put before the
            // rename must be asked here instead.
            if (unchanged && !unchanged())
                throw EFileChanged(Cp1250("Súbor „") + Shown(path) +
                                   Cp1250("“ medzitým zmenil iný program; zmena sa neuložila."));
            return writeInPlace(path, bytes, e);
        }
        fail("vytvoriť", path, e);
    }
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail("zapísať", path, error);
    };
    if (!writeAll(fd, bytes)) abandon(errno);
    // The old file's mode, and its owner where that is permitted (a save run
    // by another user, root say, must not take the file from its owner); a
    // new file the mode new files get.
    if (existed) {
        struct stat now {};
        // The owner is set before the mode because a change of owner can clear the set-user-ID and
        // set-group-ID bits. If owner and group together are refused, the group alone is tried.
        if (::fstat(fd, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid))
            if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
        (void)::fchmod(fd, old.st_mode & 07777);
    } else {
        // The mask can be read only by setting it, so it is put back at once. With a mask of 022
        // the new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(fd, 0666 & ~mask);
    }
    // A file whose bytes never reached the disk must not replace the old one.
    if (::fdatasync(fd) != 0) abandon(errno);
    // Not through abandon, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        fail("zapísať", path, e);
    }
    // Lets a test act between the finished write and the last check, as another program's save
    // would.
    if (testing::BeforeRename) testing::BeforeRename();
    // The last look before the rename: another program's save that came
    // since the caller's check is not written over.
    if (unchanged && !unchanged()) {
        ::unlink(temp.c_str());
        throw EFileChanged(Cp1250("Súbor „") + Shown(path) +
                           Cp1250("“ medzitým zmenil iný program; zmena sa neuložila."));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temp.c_str());
        fail("zapísať", path, e);
    }
}

Entry EntryAt(const AnsiString& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};
    return {true, S_ISLNK(st.st_mode), S_ISREG(st.st_mode), static_cast<unsigned long long>(st.st_ino)};
}

AnsiString RealPath(const AnsiString& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    AnsiString r = real;
    std::free(real);
    return r;
}

// True for folders too; a link whose target is missing counts as absent.
bool FileExists(const AnsiString& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<AnsiString> FileNamesIn(const AnsiString& folder) {
    std::vector<AnsiString> names;
    QDir d(qpath(folder));
    // Hidden and System bring in dot files and special files, which Qt leaves out by default. The
    // names come without the folder and in no set order; a folder that cannot be read gives none.
    for (const QString& n : d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort))
        names.push_back(QFile::encodeName(n).toStdString());
    return names;
}

bool AnyNameIn(const AnsiString& folder, const std::function<bool(std::string_view)>& wanted) {
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent* e = ::readdir(d))
        if (wanted(e->d_name)) {
            found = true;
            break;
        }
    ::closedir(d);
    return found;
}

long long FileSize(const AnsiString& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Makes one level only: the parent must exist, and a folder already there gives false.
bool CreateDirectory(const AnsiString& path) { return QDir().mkdir(qpath(path)); }

bool DeleteFile(const AnsiString& path) { return ::unlink(path.c_str()) == 0; }

bool RenameFile(const AnsiString& from, const AnsiString& to) {
    struct stat st {};
    // rename would silently replace an existing target, so a taken name is refused first; lstat
    // counts a dangling link as taken.
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Unlike RenameFile, replaces an existing target and throws with the reason on failure.
void MoveFile(const AnsiString& from, const AnsiString& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const int e = errno;
        throw EFileError(Cp1250("Súbor „") + Shown(from) + Cp1250("“ sa nedá premenovať na „") + Shown(to) +
                         Cp1250("“: ") + Reason(e) + ".");
    }
}

bool CreateEmptyFile(const AnsiString& path) {
    // Without O_TRUNC or O_EXCL an existing file keeps its content and still gives true.
    // O_NONBLOCK keeps a FIFO without a reader from blocking the call.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

AnsiString GetCurrentDir() { return QFile::encodeName(QDir::currentPath()).toStdString(); }

// Changes the directory of the whole process, so relative paths given to the other functions then
// start from it.
bool SetCurrentDir(const AnsiString& dir) { return QDir::setCurrent(qpath(dir)); }

} // namespace platform
