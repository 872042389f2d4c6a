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
#include "platform/text_lines.h"

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace storage {

// What the merges of a synced DATA decide, a line each, where a test tool
// wants to follow them (empty: nothing is made of it).
extern std::function<void(const std::string&)> SyncTrace;
std::string TraceKeys(const std::vector<AnsiString>& lines); // each line's first word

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
    // The same as views into the file's bytes, which what is known of the
    // file and the search share.
    platform::SharedLines LoadShared(const AnsiString& path, bool remember = true);
    // Replaces the file by the lines. A group file another program changed
    // since it was read (also in the moment before the rename) gets this
    // program's change applied to it as it is now: the lines written are
    // then returned, else nothing.
    std::optional<std::vector<AnsiString>> SaveLines(const AnsiString& path, const std::vector<AnsiString>& lines);
    std::optional<std::vector<AnsiString>> SaveLineViews(const AnsiString& path,
                                                         const std::vector<std::string_view>& lines);
    // The bytes of a group file as last read or written, while it is still
    // so; else null.
    platform::SharedBytes Held(const AnsiString& path) const;
    // The file is no longer what was last read or written: another program
    // changed it. A file never read counts as unchanged.
    bool ChangedElsewhere(const AnsiString& path) const;
    // The file is there (a link counts as what it points at).
    bool Exists(const AnsiString& path) const;

    // A file's content for the search: the same links and the same limit.
    platform::FileContent Read(const AnsiString& path) const;
    // The same, sharing the bytes last read or written while the file is
    // still so.
    struct Shared {
        platform::SharedBytes bytes; // null where read anew: `own` holds them
        std::string own;
        platform::FileStamp stamp;
    };
    Shared ReadShared(const AnsiString& path) const;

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

    // ---- several computers on one DATA through a file-sync engine
    // The folder outside DATA where this machine keeps the last version of
    // each group file and of ALIAS it saw: the base of a merge with what
    // another computer changed. Nothing is kept while it is not set.
    void SetStateFolder(const AnsiString& folder);
    const AnsiString& StateFolder() const { return state_; }
    // This machine's state folder for the data directory `dir`:
    // ${XDG_STATE_HOME:-~/.local/state}/brevalo/<digest of DATA's real path>/.
    static AnsiString StateFolderFor(const AnsiString& dir);
    // This machine, to the journals a file-sync engine carries between
    // computers: a random name kept in the state folder.
    AnsiString MachineId();
    // What the engine left, put right: conflict copies of group files and
    // ALIAS merged into their files and removed, those of the small files
    // removed (this machine's version wins), a group file that no group
    // name points at any more merged into the group it belongs to. What
    // cannot be merged safely stays, and the user is told once.
    struct SyncChanges {
        bool groupNames = false;         // ALIAS changed
        std::set<AnsiString> groupFiles; // group files changed
        bool Any() const { return groupNames || !groupFiles.empty(); }
    };
    SyncChanges MergeSyncedCopies();
    // Lines this machine deleted from a group whose file no longer held
    // them (another computer's version came meanwhile): kept as its own
    // deletions until seen, as a save's are, so a version that brings them
    // back loses them again. Only in a synced folder.
    void NoteDeleted(const AnsiString& path, const std::vector<AnsiString>& lines);
    // A file as this machine last read or wrote it, to be put back where a
    // merge above rewrote it under a list that still shows the earlier
    // version (marks or an edit would go if it were shown again): the file
    // then counts as changed, and the list's next save merges the two.
    struct Seen {
        bool known = false;
        platform::FileStamp stamp;
        platform::SharedBytes bytes;
    };
    Seen SeenOf(const AnsiString& path) const;
    void RestoreSeen(const AnsiString& path, const Seen& seen);
    // A group's file renumbered elsewhere: what was known of `from` is the
    // base of the next save to `to`, which counts as changed.
    void Moved(const AnsiString& from, const AnsiString& to);
    // The group file holds its group: not another group's lines that the
    // engine brought under this number ahead of the names (or the names
    // ahead of the files) while another computer renumbers. Told by what
    // this machine last knew of the group by its name: a version from
    // outside that lacks more than half of it is taken for another group's
    // for `SettleSeconds`, and a save to the group waits until it holds
    // its group again. Always true outside a synced folder.
    bool HoldsItsGroup(const AnsiString& path);
    static constexpr long long SettleSeconds = 30;
    // A group file that has held another group's lines this long is put
    // right: they join their group, and it gets back its own.
    static constexpr long long RepairSeconds = 5;
    static constexpr long long WentSeconds = 600;
    // Seconds since the epoch; tests set it.
    std::function<long long()> Seconds;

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

    // ---- reading ahead
    // A load in two steps: ReadAhead only reads and changes nothing (so it
    // may run on another thread, on a DataFolder of its own opened on the
    // same folder); LoadReadAhead then does the rest.
    struct Loaded {
        platform::FileStamp stamp; // before reading where the file is missing
        bool missing = false, whole = true;
        platform::SharedBytes bytes; // whole lines, up to the limit and a NUL
        std::string damaged;         // the whole content, where it holds a NUL
        platform::SharedLines lines; // views into `bytes`, in any order; none: made on loading
        // The base kept in the state folder, where it held these very bytes
        // when read ahead, and its stamp then: not compared again.
        AnsiString baseFile;
        platform::FileStamp baseStamp;
    };
    // `stateFolder`: the one start-up will set, whose base of the file is
    // compared with what was read (it is not made where it is missing).
    Loaded ReadAhead(const AnsiString& path, const AnsiString& stateFolder) const;
    // LoadShared from `ahead`, where it is a read of the file as the file
    // is now (the same file, unchanged since); nothing, and nothing done,
    // where it is not. `inOrder`: the lines are ahead's, in their order
    // (loading changed none).
    std::optional<platform::SharedLines> LoadReadAhead(const AnsiString& path, bool remember, Loaded&& ahead,
                                                       bool& inOrder);

private:
    Loaded readForLoad(const AnsiString& path) const;
    void accept(const AnsiString& path, Loaded& loaded, bool remember);
    bool writtenHere(const AnsiString& path, const platform::FileStamp& stamp);

    AnsiString dir_;
    AnsiString state_;
    AnsiString machine_;
    // This machine's own changes of each group (by name) not yet seen in a
    // version of its file that came from outside: a file-sync engine may
    // have put another computer's version over them unmerged.
    struct Pending {
        std::vector<AnsiString> added, deleted;
        platform::FileStamp written; // this machine's last version of the file
        long long seen = 0;          // first seen whole from outside (seconds), or 0
    };
    std::map<AnsiString, Pending> pending_;
    // Of each group by name, its lines as this machine last knew them, in
    // the state folder (the name first); and since when a group's file has
    // not held its group.
    AnsiString byNameFile(const AnsiString& name) const;
    std::optional<std::vector<AnsiString>> knownByName(const AnsiString& name) const;
    void keepByName(const AnsiString& name, const std::vector<AnsiString>& lines);
    void forgetNamesBut(const std::vector<AnsiString>& names);
    void learnGroups(const std::vector<AnsiString>& groupNames);
    void repairMisplaced(const std::vector<AnsiString>& groupNames, SyncChanges& changes);
    // A group deleted (here or elsewhere), the last twenty: what was known
    // of it and the lines it `held` as it went.
    void keepGone(const AnsiString& name, const std::vector<AnsiString>& held = {});
    std::vector<std::vector<AnsiString>> goneGroups() const;
    bool isGoneName(const AnsiString& name) const;
    std::vector<std::vector<AnsiString>> goneKept() const; // each as kept, its name first
    void ownChangesWentWith(const AnsiString& name);       // a group deleted elsewhere
    // This machine's saves that went with a group deleted elsewhere (the
    // user was told so), with when: for `WentSeconds` a version of any
    // group from outside that brings one back (the other computer merged a
    // file of the deleted group into a group that stands) loses it again.
    // This machine's own save of such a line ends that.
    std::map<AnsiString, long long> went_;
    bool wentLoaded_ = false;
    std::map<AnsiString, platform::FileStamp> wentLooked_;
    void loadWent();
    void saveWent();
    void dropWentLines(const std::vector<AnsiString>& groupNames, SyncChanges& changes);
    // Places from `doubtfulFrom` on may hold new groups instead (the last
    // ones renamed look the same as those deleted and new ones made).
    void renamedGroups(const std::vector<AnsiString>& before, const std::vector<AnsiString>& after,
                       size_t doubtfulFrom = std::numeric_limits<size_t>::max());
    void changedElsewhere(const std::vector<AnsiString>& before, const std::vector<AnsiString>& after);
    void noteNamesChangedElsewhere();
    std::map<AnsiString, long long> unsettled_;
    std::map<AnsiString, platform::FileStamp> looked_; // group files as last looked at for the above
    bool unsettledLoaded_ = false;
    void loadUnsettled();
    void saveUnsettled();
    long long now() const;
    // `lines`: the file's at `path` now; false while they are taken for
    // another group's. A version that holds its group is kept as the
    // group's, unless `keep` is false.
    static size_t sharedLines(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b);
    std::vector<AnsiString> expectedOf(const AnsiString& name, std::vector<AnsiString> known);
    std::vector<AnsiString> ownOf(const AnsiString& name, const std::vector<AnsiString>& lines);
    bool holdsItsGroup(const AnsiString& path, const std::vector<AnsiString>& lines, bool keep);
    std::vector<AnsiString> names_; // the group names as last read or written
    bool pendingLoaded_ = false;
    // DATA lies in a folder a file-sync engine keeps (its mark in DATA or a
    // folder above): only there are own changes kept until seen.
    bool synced_ = false;
    static bool inSyncedFolder(const AnsiString& dir);
    void loadPending();
    void savePending();
    AnsiString groupNameOf(const AnsiString& path) const; // by ALIAS's names now
    AnsiString groupNameOf(const AnsiString& path, const std::vector<AnsiString>& names) const;
    AnsiString groupSavedFor(const AnsiString& path) const; // by the names as last read
    std::vector<AnsiString> currentNames() const;           // ALIAS's names now
    bool aliasAsKnown() const;                              // ALIAS unchanged since last read or written
    // A version of the names read or written: kept, and one from outside
    // taken for what it tells of renames and deletions.
    void takeNames(const std::vector<AnsiString>& now, bool own);
    // The merge of `ours` (the file's lines now) written where it differs
    // from them, and what is known of the file either way.
    bool replaceMerged(const AnsiString& file, const std::vector<AnsiString>& merged,
                       const std::vector<AnsiString>& ours, const AnsiString& forGroup = AnsiString());
    void notePending(const AnsiString& name, const AnsiString& path, const std::vector<AnsiString>& before,
                     const std::vector<AnsiString>& after);
    // A version from outside: this machine's own changes that it lacks are
    // applied to it again (and written); those it holds are done with.
    bool reconcile(const AnsiString& path, std::vector<AnsiString>& lines);
    std::map<AnsiString, platform::FileStamp> baseStamp_; // the version kept as base
    std::set<AnsiString> told_;                           // copies the user was told of
    unsigned long long limit_ = DefaultReadLimit;
    struct Known {
        platform::FileStamp stamp;
        platform::SharedBytes bytes; // of a group file, the base of a merge
        bool hasLines = false;
        std::vector<AnsiString> lines() const {
            return bytes ? platform::SplitLines(*bytes) : std::vector<AnsiString>{};
        }
    };
    std::map<AnsiString, Known> known_;
    std::set<AnsiString> tooLarge_; // opened read-only

    // The file to open for `path`: itself, or the regular file inside DATA
    // that a link there points at. Throws for any other link.
    AnsiString resolve(const AnsiString& path) const;
    AnsiString realDir() const;
    bool isGroupFile(const AnsiString& path) const;
    // What a file is now; `own`: this machine wrote it.
    void remember(const AnsiString& path, const platform::FileStamp& stamp, const std::vector<AnsiString>* lines,
                  bool own);
    // The same with the file's bytes; null: no lines known.
    void remember(const AnsiString& path, const platform::FileStamp& stamp, const platform::SharedBytes& bytes,
                  bool own);
    std::map<AnsiString, platform::FileStamp> lastWrite_;            // this machine's own last version
    std::map<AnsiString, std::vector<platform::FileStamp>> written_; // the last few by file name, kept
    bool writtenLoaded_ = false;
    void loadWritten();
    void noteWritten(const AnsiString& path, const platform::FileStamp& stamp);
    std::vector<AnsiString> readLines(const AnsiString& path, platform::FileStamp& stamp, bool notify);
    // The group each of this machine's last writes of a group file was for
    // ("DIGEST NAME", the digest of its lines), kept in DATA as
    // brevalo.<machine>.saves, which the engine brings to the other
    // computers: a version under another number, or beyond the names, is
    // told by the computer that wrote it.
    std::vector<AnsiString> savedFor_;
    bool savedForLoaded_ = false;
    struct Notes {
        platform::FileStamp stamp;
        std::multimap<AnsiString, AnsiString> byDigest;
    };
    mutable std::map<AnsiString, Notes> notes_; // every computer's, as last read
    void noteSavedFor(const std::vector<AnsiString>& lines, const AnsiString& name);
    // A group file written whole, and noted as `forGroup`'s where that is
    // known ("": not noted; a merge may write under a number whose group
    // the names on their way do not give yet).
    void writeGroup(const AnsiString& file, const std::vector<AnsiString>& lines, const AnsiString& forGroup);
    // The group a computer wrote these lines for; "" where none did, or
    // several did.
    AnsiString writtenFor(const std::vector<AnsiString>& lines) const;
    // Versions of group files this machine went past (it wrote a later
    // version made from each), by digest, the last few hundred kept: a
    // conflict copy that holds one deletes nothing.
    std::vector<AnsiString> superseded_;
    bool supersededLoaded_ = false;
    void loadSuperseded();
    void supersede(const std::vector<const std::vector<AnsiString>*>& versions);
    bool isSuperseded(const std::vector<AnsiString>& lines);
    bool wentPast(const AnsiString& original, const AnsiString& copy); // such a copy: taken
    bool emptyForNow(const AnsiString& path);                          // a group's file emptied for a moment
    // The file's bytes cut to whole lines within the limit and at a NUL;
    // `damaged` gets the whole content where it holds a NUL.
    platform::SharedBytes readBytes(const AnsiString& path, platform::FileStamp& stamp, bool& whole,
                                    std::string& damaged) const;
    // What follows a read on the program's thread: the damaged file kept,
    // the user told of a file too large.
    void afterRead(const AnsiString& path, bool whole, const std::string& damaged, bool notify);
    // The base kept for a file of DATA (by its name); the names this
    // machine knew, newest first (`age` 0 to 4).
    std::optional<std::vector<AnsiString>> base(const AnsiString& name) const;
    std::optional<std::vector<AnsiString>> names(int age) const;
    std::optional<std::vector<AnsiString>> keptLines(const AnsiString& file) const;
    // Lines kept in the state folder under `name`; a failure leaves the
    // file as it was.
    void keepState(const AnsiString& name, const std::vector<AnsiString>& lines);
    void keepBase(const AnsiString& name, const std::string& bytes);
    void keepNames(const std::vector<AnsiString>& lines);
    void moveBase(const AnsiString& from, const AnsiString& to); // "" to: dropped
    void tell(const AnsiString& key, const AnsiString& message);
    // `mine`: the copy holds this machine's own version.
    bool mergeGroupCopy(const AnsiString& original, const AnsiString& copy, bool mine);
    // Whose turn it is to merge a copy: this machine's at once where it
    // holds its own version, the other computer's first otherwise.
    enum class CopyTurn { Mine, Theirs, Wait };
    CopyTurn copyTurn(const AnsiString& original, const AnsiString& copy);
    // True where done with: merged, or left to wait for the files to follow.
    bool mergeGroupCopyByName(const AnsiString& original, const AnsiString& copy, SyncChanges& changes);
    // `lines` are mostly `owner`'s as this machine knew it: by lines, or
    // where they share none, by their records' keys.
    bool mostlyOf(const AnsiString& owner, const std::vector<AnsiString>& lines) const;
    bool ofGoneGroup(const std::vector<AnsiString>& lines, const std::vector<AnsiString>& groupNames) const;
    AnsiString groupOfLines(const std::vector<AnsiString>& lines, const std::vector<AnsiString>& groupNames,
                            const AnsiString& fallback) const;
    AnsiString groupHolding(const std::vector<AnsiString>& lines, const AnsiString& preferred,
                            const AnsiString& besides = {});
    AnsiString lastMerged_;
    bool mergeAliasCopy(const AnsiString& copy);
    bool mergeOrphan(int number, const std::vector<AnsiString>& groupNames, SyncChanges& changes);
};

} // namespace storage
