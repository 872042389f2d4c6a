#pragma once
// File access of the platform layer. Paths are the file system's own bytes
// (they are never shown in a widget); file contents are raw bytes. Every
// error raised here is EFileError with a Slovak message naming the file.
#include "platform/ansistring.h"
#include "platform/exceptions.h"

#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace platform {

// What a file is now, following a symbolic link: whether it is there, its
// device, inode, size and modification and status-change times. Another
// program's write changes one of them, under any of the file's names.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0, inode = 0, size = 0;
    long long modifiedNs = 0, changedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const AnsiString& path);

// A file's content as read: at most the limit asked for, `whole` false when
// the file holds more; the stamp is the open file's own.
struct FileContent {
    std::string bytes;
    bool whole = true;
    FileStamp stamp;
};
inline constexpr unsigned long long NoLimit = std::numeric_limits<unsigned long long>::max();
// Reads a regular file. A FIFO, device, socket or folder in its place is
// refused at once, never waited on. Throws EFileError.
FileContent ReadRegularFile(const AnsiString& path, unsigned long long limit = NoLimit);
// The whole content of a regular file. Throws EFileError.
std::string ReadWholeFile(const AnsiString& path);

// Raised by a whole-file write that found its target changed by another
// program just before it would have replaced it: nothing was written.
class EFileChanged : public EFileError {
public:
    using EFileError::EFileError;
};

// The one routine for every write that replaces a file: the bytes go to a
// temporary file beside the target, which is renamed over it only when every
// byte was written and flushed. On failure the old file stays byte for byte
// as it was and EFileError is thrown.
// - The path is the file itself: a symbolic link there is refused, never
//   followed (callers resolve the links they accept first).
// - A target that is not a regular file, or is read-only, is refused.
// - `unchanged`, when given, is asked right before the rename whether the
//   target is still what the caller last saw; false raises EFileChanged.
void ReplaceWholeFile(const AnsiString& path, std::string_view bytes, const std::function<bool()>& unchanged = {});
// What the temporary file of a whole-file write is named: the file's own
// name, this mark and six letters or digits.
inline constexpr const char* TemporaryMark = ".brevalo-";

// What is at a path itself, a symbolic link not followed; the inode is the
// entry's own (a link's, for a link).
struct Entry {
    bool exists = false, link = false, regular = false;
    unsigned long long inode = 0;
};
Entry EntryAt(const AnsiString& path);
// The path with every link, "." and ".." resolved, '/' between names;
// empty when it leads nowhere.
AnsiString RealPath(const AnsiString& path);

bool FileExists(const AnsiString& path);
long long FileSize(const AnsiString& path); // -1: no such file
// The names of the plain files in a folder; none when it cannot be read.
std::vector<AnsiString> FileNamesIn(const AnsiString& folder);
// Some entry of the folder (of any kind) has a name `wanted` accepts; the
// names are only read, nothing is looked up of each.
bool AnyNameIn(const AnsiString& folder, const std::function<bool(std::string_view)>& wanted);
bool CreateDirectory(const AnsiString& path);
bool DeleteFile(const AnsiString& path);
// Fails where the target exists, like the C library's rename on the system
// the program was made for.
bool RenameFile(const AnsiString& from, const AnsiString& to);
// Renames, replacing a target; raises EFileError with the reason.
void MoveFile(const AnsiString& from, const AnsiString& to);
// Creates the file empty where it is missing; an existing file keeps its
// content. Never blocks on what is not a regular file.
bool CreateEmptyFile(const AnsiString& path);

// The reason of a failed system call, in Slovak.
AnsiString Reason(int error);
// The path as the user reads it in a message.
AnsiString Shown(const AnsiString& path);
// A path between the program's bytes and Qt: the file system's own bytes on
// Linux, Windows-1250 on Windows.
QString PathToQt(const AnsiString& path);
AnsiString PathFromQt(const QString& path);

// The process's current working directory as the system reports it (no
// trailing separator except for a root), in the file system's bytes.
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);

} // namespace platform
