#pragma once
// The data directory DATA: the one door through which the program opens,
// reads, replaces, renames and removes its files. It knows what each file
// was when last read or written, tells a change by another program, merges
// a save into such a change, and enforces what DATA may hold:
// - a symbolic link inside DATA is followed only to a regular file inside
//   DATA's real path (DATA itself may be a link); any other is a file that
//   cannot be read, and nothing is written through it;
// - only regular files are opened, never waiting on a FIFO or device;
// - a group file is read up to a limit; one larger opens read-only;
// - a read-only file is not replaced.
// Every error it raises is EFileError with a Slovak message naming the file.
#include "platform/ansistring.h"
#include "platform/files.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace storage {

class DataFolder {
public:
    // A group file larger than this opens read-only, its first part shown.
    static constexpr unsigned long long DefaultReadLimit = 256ULL << 20;

    // `dir`: the data directory as the program builds it, its separator
    // after it ("…//DATA//").
    void Open(const AnsiString& dir);
    const AnsiString& Dir() const { return dir_; }
    AnsiString GroupFile(int group) const; // velpar<group + 1>.txt
    AnsiString Alias() const { return dir_ + "ALIAS"; }
    AnsiString Settings() const { return dir_ + "NASTAV.ANO"; }
    AnsiString GroupIndex() const { return dir_ + "NASTAV1.ANO"; }
    AnsiString Legacy() const { return dir_ + "velpar.txt"; }
    AnsiString FirstGroup() const { return GroupFile(0); }

    // What the user is told of on the way (a damaged file kept aside, a
    // file too large); the form shows it.
    std::function<void(const AnsiString&)> Notify;
    unsigned long long ReadLimit() const { return limit_; }
    void SetReadLimit(unsigned long long bytes) { limit_ = bytes; }

    // ---- the files of lines: group files and ALIAS
    // The file's lines; a missing file has none. A file holding a NUL is
    // kept whole beside it first (KeepDamagedFile), and its lines end there.
    // `remember`: what it is now becomes what is known of it.
    std::vector<AnsiString> LoadLines(const AnsiString& path, bool remember = true);
    // Replaces the file by the lines. A group file another program changed
    // since it was read (also in the moment before the rename) gets this
    // program's change applied to it as it is now: the lines written are
    // then returned, else nothing.
    std::optional<std::vector<AnsiString>> SaveLines(const AnsiString& path, const std::vector<AnsiString>& lines);
    // The file is no longer what was last read or written: another program
    // changed it. A file never read counts as unchanged.
    bool ChangedElsewhere(const AnsiString& path) const;
    // The file is there (a link counts as what it points at).
    bool Exists(const AnsiString& path) const;

    // A file's content for the search: the same links and the same limit.
    platform::FileContent Read(const AnsiString& path) const;

    // ---- the small files
    // Opens for reading: false for a missing file or one refused.
    bool CanRead(const AnsiString& path) const;
    // The first line, or "" when it has none. Throws EFileError.
    AnsiString FirstLine(const AnsiString& path);
    // Creates the file empty where it is missing; false when it cannot.
    bool CreateEmpty(const AnsiString& path);
    // Replaces a one-line file by `text` without a line end. Throws.
    void WriteText(const AnsiString& path, const AnsiString& text);
    // The same, telling failure instead of throwing.
    bool TryWriteText(const AnsiString& path, const AnsiString& text);
    bool CreateFolder();
    // Renames a file that is there to a name that is not; false otherwise.
    bool Rename(const AnsiString& from, const AnsiString& to);

    // ---- start-up
    // Removes the temporary copies of saves cut short and finishes or
    // undoes a group deletion cut short (its journal).
    void RecoverInterruptedWork();

    // ---- deleting groups
    // Deletes the groups at `positions` (ascending) of `groupCount` with
    // their files, renumbers the files after them and writes `newNames` to
    // ALIAS; `createFirst` makes an empty velpar1.txt for no group left. All
    // or nothing: a failure puts every file back, and a process cut short
    // is finished or undone at the next start.
    void DeleteGroups(int groupCount, const std::vector<int>& positions, const std::vector<AnsiString>& newNames,
                      bool createFirst);

    // A copy of `bytes` as path.bak (or .bak1, …) unless an equal copy is
    // there, and the user told.
    void KeepDamagedFile(const AnsiString& path, const std::string& bytes);

private:
    AnsiString dir_;
    unsigned long long limit_ = DefaultReadLimit;
    struct Known {
        platform::FileStamp stamp;
        std::vector<AnsiString> lines; // of a group file, the base of a merge
        bool hasLines = false;
    };
    std::map<AnsiString, Known> known_;
    std::set<AnsiString> tooLarge_; // opened read-only

    // The file to open for `path`: itself, or the regular file inside DATA
    // that a link there points at. Throws for any other link.
    AnsiString resolve(const AnsiString& path) const;
    AnsiString realDir() const;
    bool isGroupFile(const AnsiString& path) const;
    void remember(const AnsiString& path, const platform::FileStamp& stamp, const std::vector<AnsiString>* lines);
    std::vector<AnsiString> readLines(const AnsiString& path, platform::FileStamp& stamp, bool notify);
};

} // namespace storage
