// The file routines on Windows, behind the same interface as on Linux: the
// program's paths are Windows-1250 bytes, the system's are wide; a file is
// opened sharing read, write and delete, so neither the search's reads nor
// another program's hold up a save's rename.
#include <windows.h>
// windows.h makes these names macros for its A and W functions; the layer's
// own functions of the same names are meant below.
#undef CreateDirectory
#undef DeleteFile
#undef MoveFile

#include "platform/files.h"
#include "platform/paths_win.h"
#include "platform/testing.h"

#include <QDir>
#include <QString>

#include <algorithm>
#include <random>

namespace platform {

std::wstring WidePath(const AnsiString& path) {
    if (path.empty()) return {};
    const int n = ::MultiByteToWideChar(1250, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(1250, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

namespace {

// Bytes of the code page, or false where a character has none.
bool narrow(const std::wstring& wide, AnsiString& out) {
    out.clear();
    if (wide.empty()) return true;
    BOOL lossy = FALSE;
    const int n = ::WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                        0, nullptr, &lossy);
    out.assign(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(1250, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                          nullptr, &lossy);
    return !lossy;
}

} // namespace

AnsiString PathBytes(const std::wstring& path) {
    AnsiString bytes;
    if (narrow(path, bytes)) return bytes;
    const DWORD n = ::GetShortPathNameW(path.c_str(), nullptr, 0);
    if (n > 0) {
        std::wstring shortPath(n, L'\0');
        const DWORD got = ::GetShortPathNameW(path.c_str(), shortPath.data(), n);
        shortPath.resize(got);
        AnsiString shortBytes;
        if (got > 0 && narrow(shortPath, shortBytes)) return shortBytes;
    }
    return bytes; // with '?': at least the message names it
}

QString PathToQt(const AnsiString& path) { return QString::fromStdWString(WidePath(path)); }
AnsiString PathFromQt(const QString& path) { return PathBytes(path.toStdWString()); }

AnsiString Shown(const AnsiString& path) { return FromQtLossy(QDir::toNativeSeparators(PathToQt(path))); }

AnsiString Reason(int error) {
    switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return Cp1250("súbor alebo priečinok neexistuje");
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return Cp1250("prístup je zamietnutý");
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return Cp1250("na disku nie je miesto");
    case ERROR_WRITE_PROTECT:
        return Cp1250("disk je len na čítanie");
    case ERROR_DIRECTORY:
        return Cp1250("cesta nevedie cez priečinok");
    case ERROR_CANT_ACCESS_FILE:
    case ERROR_CANT_RESOLVE_FILENAME:
        return Cp1250("je to symbolický odkaz");
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return Cp1250("súbor už existuje");
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return Cp1250("chyba čítania alebo zápisu na disk");
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return Cp1250("súbor je používaný");
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return Cp1250("názov je príliš dlhý");
    case ERROR_TOO_MANY_OPEN_FILES:
        return Cp1250("otvorených súborov je príliš veľa");
    case ERROR_NOT_SAME_DEVICE:
        return Cp1250("súbory sú na rôznych diskoch");
    case ERROR_INVALID_NAME:
        return Cp1250("názov súboru nie je platný");
    default:
        return Cp1250("chyba systému ") + IntToStr(error);
    }
}

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
    // False with the system's error where the close fails.
    bool close() {
        if (h == INVALID_HANDLE_VALUE) return true;
        const bool closed = ::CloseHandle(h) != 0;
        h = INVALID_HANDLE_VALUE;
        return closed;
    }
};

int lastError() { return static_cast<int>(::GetLastError()); }

[[noreturn]] void fail(const char* what, const AnsiString& path, int error) {
    throw EFileError(Cp1250("Súbor „") + Shown(path) + Cp1250("“ sa nedá ") + Cp1250(what) + ": " + Reason(error) +
                     ".");
}

[[noreturn]] void refuse(const AnsiString& path, const char* why) {
    throw EFileError(Cp1250("Súbor „") + Shown(path) + Cp1250("“ ") + Cp1250(why));
}

// FILETIME counts 100 ns from 1601; the stamps count ns from 1970, as the
// system clock the search compares them with.
long long unixNs(LARGE_INTEGER t) { return (t.QuadPart - 116444736000000000LL) * 100; }
long long unixNs(FILETIME t) {
    LARGE_INTEGER l;
    l.LowPart = t.dwLowDateTime;
    l.HighPart = static_cast<LONG>(t.dwHighDateTime);
    return unixNs(l);
}

FileStamp stampOf(HANDLE h) {
    FileStamp s;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) return s;
    s.exists = true;
    s.device = info.dwVolumeSerialNumber;
    s.inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    s.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    s.modifiedNs = unixNs(info.ftLastWriteTime);
    // The change time moves with a rename over the file or a change of its
    // attributes too, as the status-change time does on Linux.
    FILE_BASIC_INFO basic{};
    s.changedNs = ::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) ? unixNs(basic.ChangeTime)
                                                                                         : s.modifiedNs;
    return s;
}

// Opens what is there for its attributes only, following a link.
HANDLE openToLook(const std::wstring& path) {
    return ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool isRegular(HANDLE h) {
    if (::GetFileType(h) != FILE_TYPE_DISK) return false; // a device (NUL, COM1) or a pipe
    BY_HANDLE_FILE_INFORMATION info{};
    return ::GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Every byte, or false with the system's error (a full disk gives a short
// write).
bool writeAll(HANDLE h, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(left, 1u << 24));
        DWORD written = 0;
        if (!::WriteFile(h, p, chunk, &written, nullptr)) return false;
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        p += written;
        left -= written;
    }
    return true;
}

// A folder the user may not create files in, whose files are writable, is
// written in place: the old content is then not kept on failure, but the
// save does not fail for want of a folder right.
void writeInPlace(const AnsiString& path, std::string_view bytes, int createError) {
    Handle f(::CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, ShareAll, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!f.ok()) fail("vytvoriť", path, createError);
    if (!writeAll(f.h, bytes) || !::FlushFileBuffers(f.h)) fail("zapísať", path, lastError());
    if (!f.close()) fail("zapísať", path, lastError());
}

AnsiString randomLetters(int count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}() ^ static_cast<unsigned>(::GetCurrentProcessId())};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof letters) - 2);
    AnsiString s;
    for (int i = 0; i < count; ++i) s += letters[pick(random)];
    return s;
}

// A rename over a file that another program has open without sharing its
// deletion (a virus scanner, an editor) fails for a moment; it is tried
// again a few times before the save gives up.
bool replaceBy(const std::wstring& from, const std::wstring& to) {
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD e = ::GetLastError();
        if ((e != ERROR_SHARING_VIOLATION && e != ERROR_ACCESS_DENIED && e != ERROR_LOCK_VIOLATION) || attempt == 20)
            return false;
        ::Sleep(25);
    }
}

} // namespace

FileStamp StampOf(const AnsiString& path) {
    Handle f(openToLook(WidePath(path)));
    if (!f.ok()) return {};
    return stampOf(f.h);
}

FileContent ReadRegularFile(const AnsiString& path, unsigned long long limit) {
    Handle f(::CreateFileW(WidePath(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!f.ok()) fail("otvoriť", path, lastError());
    if (::GetFileType(f.h) != FILE_TYPE_DISK)
        refuse(path, "nie je obyčajný súbor (je to zariadenie, rúra alebo socket); nedá sa čítať.");
    FileContent content;
    content.stamp = stampOf(f.h);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(f.h, &info)) fail("otvoriť", path, lastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) refuse(path, "je priečinok, nie súbor; nedá sa čítať.");
    const unsigned long long size = content.stamp.size;
    if (size > 0) content.bytes.reserve(static_cast<size_t>(std::min(size, limit)));
    static thread_local char buf[1 << 16];
    for (;;) {
        const unsigned long long room = limit - content.bytes.size();
        if (room == 0) {
            // Full: is there more?
            char probe;
            DWORD n = 0;
            content.whole = !::ReadFile(f.h, &probe, 1, &n, nullptr) || n == 0;
            break;
        }
        DWORD n = 0;
        if (!::ReadFile(f.h, buf, static_cast<DWORD>(std::min<unsigned long long>(sizeof buf, room)), &n, nullptr))
            fail("prečítať", path, lastError());
        if (n == 0) break;
        content.bytes.append(buf, n);
    }
    return content;
}

std::string ReadWholeFile(const AnsiString& path) { return ReadRegularFile(path).bytes; }

void ReplaceWholeFile(const AnsiString& path, std::string_view bytes, const std::function<bool()>& unchanged) {
    const std::wstring target = WidePath(path);
    const DWORD old = ::GetFileAttributesW(target.c_str());
    const bool existed = old != INVALID_FILE_ATTRIBUTES;
    if (existed) {
        if (old & FILE_ATTRIBUTE_REPARSE_POINT) refuse(path, "je symbolický odkaz; zmena sa cezeň nezapíše.");
        if (old & FILE_ATTRIBUTE_DIRECTORY) refuse(path, "nie je obyčajný súbor; zmena sa doň nezapíše.");
        Handle look(openToLook(target));
        if (look.ok() && !isRegular(look.h)) refuse(path, "nie je obyčajný súbor; zmena sa doň nezapíše.");
        // A file marked read-only stays as it is, also for an administrator.
        if (old & FILE_ATTRIBUTE_READONLY) refuse(path, "je len na čítanie; zmena sa neuložila.");
    }
    // The temporary file carries the program's mark, so a start after a
    // save cut short removes it and nothing of the user's.
    AnsiString temp;
    std::wstring wideTemp;
    HANDLE h = INVALID_HANDLE_VALUE;
    int createError = 0;
    for (int attempt = 0; attempt < 16 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp = path + TemporaryMark + randomLetters(6);
        wideTemp = WidePath(temp);
        h = ::CreateFileW(wideTemp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            createError = lastError();
            if (createError != ERROR_FILE_EXISTS && createError != ERROR_ALREADY_EXISTS) break;
        }
    }
    if (h == INVALID_HANDLE_VALUE) {
        if (createError == ERROR_ACCESS_DENIED && existed) {
            if (unchanged && !unchanged())
                throw EFileChanged(Cp1250("Súbor „") + Shown(path) +
                                   Cp1250("“ medzitým zmenil iný program; zmena sa neuložila."));
            return writeInPlace(path, bytes, createError);
        }
        fail("vytvoriť", path, createError);
    }
    Handle f(h);
    const auto abandon = [&](int error) {
        f.close();
        ::DeleteFileW(wideTemp.c_str());
        fail("zapísať", path, error);
    };
    if (!writeAll(f.h, bytes)) abandon(lastError());
    // A file whose bytes never reached the disk must not replace the old one.
    if (!::FlushFileBuffers(f.h)) abandon(lastError());
    if (!f.close()) abandon(lastError());
    // The old file's hidden and system marks stay with it.
    if (existed && (old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        ::SetFileAttributesW(wideTemp.c_str(), old & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    if (testing::BeforeRename) testing::BeforeRename();
    // The last look before the rename: another program's save that came
    // since the caller's check is not written over.
    if (unchanged && !unchanged()) {
        ::DeleteFileW(wideTemp.c_str());
        throw EFileChanged(Cp1250("Súbor „") + Shown(path) +
                           Cp1250("“ medzitým zmenil iný program; zmena sa neuložila."));
    }
    if (!replaceBy(wideTemp, target)) {
        const int e = lastError();
        ::DeleteFileW(wideTemp.c_str());
        fail("zapísať", path, e);
    }
}

Entry EntryAt(const AnsiString& path) {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return {};
    Entry e;
    e.exists = true;
    e.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    Handle f(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, ShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (f.ok()) {
        e.regular = !e.link && isRegular(f.h);
        e.inode = stampOf(f.h).inode;
    }
    return e;
}

AnsiString RealPath(const AnsiString& path) {
    Handle f(openToLook(WidePath(path)));
    if (!f.ok()) return {};
    std::wstring real(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetFinalPathNameByHandleW(f.h, real.data(), static_cast<DWORD>(real.size()),
                                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) {
            // A file system that cannot name the open file: its full path.
            const std::wstring wide = WidePath(path);
            real.assign(::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
            real.resize(::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(real.size()), real.data(), nullptr));
            if (real.size() > 3 && (real.back() == L'\\' || real.back() == L'/')) real.pop_back();
            break;
        }
        if (n < real.size()) {
            real.resize(n);
            break;
        }
        real.resize(n);
    }
    // "\\?\C:\…" and "\\?\UNC\server\…" as the program writes them.
    if (real.rfind(L"\\\\?\\UNC\\", 0) == 0)
        real = L"\\\\" + real.substr(8);
    else if (real.rfind(L"\\\\?\\", 0) == 0)
        real = real.substr(4);
    std::replace(real.begin(), real.end(), L'\\', L'/');
    return PathBytes(real);
}

bool FileExists(const AnsiString& path) {
    Handle f(openToLook(WidePath(path)));
    return f.ok();
}

std::vector<AnsiString> FileNamesIn(const AnsiString& folder) {
    std::vector<AnsiString> names;
    std::wstring pattern = WidePath(folder);
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    // Standard, not Basic: the short names are wanted.
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        AnsiString name;
        // A name the code page cannot hold goes by its short name.
        if (!narrow(found.cFileName, name) && found.cAlternateFileName[0] != 0) narrow(found.cAlternateFileName, name);
        names.push_back(std::move(name));
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

bool AnyNameIn(const AnsiString& folder, const std::function<bool(std::string_view)>& wanted) {
    std::wstring pattern = WidePath(folder);
    if (!pattern.empty() && pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'/';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool any = false;
    do {
        AnsiString name;
        if (narrow(found.cFileName, name) && wanted(name)) any = true;
    } while (!any && ::FindNextFileW(search, &found));
    ::FindClose(search);
    return any;
}

long long FileSize(const AnsiString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(WidePath(path).c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<long long>((static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

bool CreateDirectory(const AnsiString& path) { return ::CreateDirectoryW(WidePath(path).c_str(), nullptr) != 0; }

bool DeleteFile(const AnsiString& path) { return ::DeleteFileW(WidePath(path).c_str()) != 0; }

bool RenameFile(const AnsiString& from, const AnsiString& to) {
    return ::MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

void MoveFile(const AnsiString& from, const AnsiString& to) {
    if (!replaceBy(WidePath(from), WidePath(to))) {
        const int e = lastError();
        throw EFileError(Cp1250("Súbor „") + Shown(from) + Cp1250("“ sa nedá premenovať na „") + Shown(to) +
                         Cp1250("“: ") + Reason(e) + ".");
    }
}

bool CreateEmptyFile(const AnsiString& path) {
    Handle f(::CreateFileW(WidePath(path).c_str(), FILE_APPEND_DATA, ShareAll, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    return f.ok() && isRegular(f.h);
}

AnsiString GetCurrentDir() {
    const DWORD n = ::GetCurrentDirectoryW(0, nullptr);
    std::wstring dir(n, L'\0');
    dir.resize(::GetCurrentDirectoryW(n, dir.data()));
    // Qt's separators, as the folder and drive boxes compare paths with
    // Qt's.
    std::replace(dir.begin(), dir.end(), L'\\', L'/');
    if (dir.size() > 3 && dir.back() == L'/') dir.pop_back();
    return PathBytes(dir);
}

bool SetCurrentDir(const AnsiString& dir) { return ::SetCurrentDirectoryW(WidePath(dir).c_str()) != 0; }

} // namespace platform
