#pragma once
// The group files as the search last read them. A file is read again
// whenever it may have changed, so a search always sees what a fresh read
// of every file would see at that moment.
#include "platform/files.h"
#include "search/matcher.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

namespace search {

class Snapshots {
public:
    Snapshots() = default;
    ~Snapshots();
    Snapshots(const Snapshots&) = delete;
    Snapshots& operator=(const Snapshots&) = delete;

    // Learns of changes to the files of `folder` from the system's change
    // notification, where the folder's file system reports every change (a
    // local one): no file is then looked at again until it changes. Elsewhere,
    // or without the notification, each search compares every file's stamp.
    void WatchFolder(const AnsiString& folder);
    bool Watching() const { return watch_ >= 0; }

    // Takes in the changes notified since the last call; once a search.
    void Refresh();

    // Reads `paths` on a thread of its own, as Get would read them, so that
    // the first search finds them ready. Whatever is called next (Get,
    // Refresh, Clear, WatchFolder) first waits until that read is done and
    // takes in what it read: a search that comes sooner still sees every
    // file. A file the read could not read is left to Get, which raises as
    // usual. `Read` must be safe to call on that thread.
    void ReadAside(std::vector<AnsiString> paths);

    // The file's lines now: the copy kept from the last read while the file
    // is still the one read then, else read anew. A file that does not
    // exist has no lines; one that cannot be read raises EFileError.
    std::shared_ptr<const FoldedText> Get(const AnsiString& path);
    void Clear() {
        takeAside();
        entries_.clear();
    }
    // The copy kept of a file the program has just written: it would be
    // read again anyway, and a large one held meanwhile beside the new
    // version doubles what the group takes.
    void Forget(const AnsiString& path) {
        takeAside();
        entries_.erase(path);
    }
    // How a file is read: the data folder's way (its links and its size
    // limit) in the program; a plain read of a regular file by default.
    std::function<platform::FileContent(const AnsiString&)> Read;
    // Where set, read so instead: bytes shared with what else holds them
    // (the data folder's, for a file as it last read or wrote it), or bytes
    // of its own. The program's looks at what the data folder knows, so it
    // is called on the window's thread only; a read on another thread takes
    // Read.
    struct SharedContent {
        std::shared_ptr<const std::string> shared;
        std::string own; // where `shared` is null
        platform::FileStamp stamp;
    };
    std::function<SharedContent(const AnsiString&)> ReadShared;
    // How many times a file was read, for tests and benchmarks.
    long long Reads() const { return reads_; }

private:
    using Stamp = platform::FileStamp;
    struct Entry {
        Stamp stamp;
        // Compared by stamp: read so soon after its last change that a
        // change within the same tick of the file system's clock would not
        // show, so it is read again next time. Watched: no change notified
        // since it was read.
        bool settled = false;
        // A symbolic link or a file of several names changes under another
        // name than the one watched: its stamp is compared at every search.
        bool watchable = true;
        std::shared_ptr<const FoldedText> text;
    };
    std::unordered_map<AnsiString, Entry> entries_;
    // The read on a thread of its own and what it read.
    std::thread aside_;
    std::unordered_map<AnsiString, Entry> asideEntries_;
    std::atomic<bool> stopAside_{false};
    long long asideReads_ = 0;
    void takeAside();
    // A file read now, as Get reads it; `watched` whether its folder is.
    // `shared`: on the window's thread, where ReadShared may be asked.
    Entry readEntry(const AnsiString& path, const Stamp& now, bool watched, long long& reads, bool shared) const;
    bool watched(const AnsiString& path) const;
    long long reads_ = 0;
    int notify_ = -1, watch_ = -1;
#ifdef _WIN32
    struct DirectoryWatch; // ReadDirectoryChangesW's folder, event and buffer
    DirectoryWatch* directory_ = nullptr;
#endif
    AnsiString folder_; // as given, with the separator the paths have after it
    static bool stampOf(const AnsiString& path, Stamp& stamp);
    void stopWatching();
    void unsettle(const AnsiString& name); // empty: every file
};

} // namespace search
