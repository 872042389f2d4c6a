#pragma once
// File access of the platform layer. Paths are the file system's own bytes
// (they are never shown in a widget); file contents are raw bytes.
#include "platform/ansistring.h"
#include "platform/exceptions.h"

#include <vector>

namespace platform {

// Whole content of a file. Throws EFileError when it cannot be read.
std::string ReadWholeFile(const AnsiString& path);

// The one routine for every write that replaces a file: the bytes go to a
// temporary file beside the target, which is renamed over it only when every
// byte was written and flushed. On failure the old file stays byte for byte
// as it was and EFileError is thrown.
void ReplaceWholeFile(const AnsiString& path, std::string_view bytes);
// What the temporary file of a whole-file write is named: the file's own
// name, this mark and six letters or digits.
inline constexpr const char* TemporaryMark = ".brevalo-";

bool FileExists(const AnsiString& path);
long long FileSize(const AnsiString& path); // -1: no such file
// What a file is now: whether it is there, its size, inode and modification
// time. Another program's write changes one of them.
struct FileStamp {
    bool exists = false;
    unsigned long long size = 0, inode = 0;
    long long modifiedNs = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const AnsiString& path);
// The names of the plain files in a folder; none when it cannot be read.
std::vector<AnsiString> FileNamesIn(const AnsiString& folder);
bool CreateDirectory(const AnsiString& path);
bool DeleteFile(const AnsiString& path);
bool RenameFile(const AnsiString& from, const AnsiString& to);
// The same, raising EFileError with the system's reason when it fails.
void MoveFile(const AnsiString& from, const AnsiString& to);

// The process's current working directory as the system reports it (no
// trailing separator except for a root), in the file system's bytes.
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);

} // namespace platform

// The stream through which the small files are probed, created and written.
// It is never kept open between events: each call opens and closes it.
class TWorkFile {
public:
    // Probe: can the file be opened for reading?
    bool CanOpenForReading(const AnsiString& path) const;
    // Create the file empty by opening it for appending; an existing file
    // keeps its content.
    bool CreateEmpty(const AnsiString& path) const;
    // Replace the file by `text`, written without a line end. Reports failure
    // instead of throwing: the caller decides whether it matters.
    bool WriteText(const AnsiString& path, const AnsiString& text) const;
};
