#include "search/snapshots.h"

#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#ifndef _WIN32
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#endif

namespace search {

Snapshots::~Snapshots() {
    stopAside_ = true;
    takeAside();
    stopWatching();
}

bool Snapshots::stampOf(const AnsiString& path, Stamp& stamp) {
    stamp = platform::StampOf(path);
    return stamp.exists;
}

// The system's change notification: snapshots_win.cpp on Windows.
#ifndef _WIN32
namespace {

// Whether every change of the file shows as a change of its entry in the
// folder: not a symbolic link, and no other name.
bool watchable(const AnsiString& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

} // namespace

void Snapshots::WatchFolder(const AnsiString& folder) {
    takeAside();
    stopWatching();
    // Only where every change passes through this system's kernel: not on
    // network or user-space file systems.
    struct statfs fs {};
    if (::statfs(folder.c_str(), &fs) != 0) return;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
        break;
    default:
        return;
    }
    notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notify_ < 0) return;
    watch_ = ::inotify_add_watch(notify_, folder.c_str(),
                                 IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
    if (watch_ < 0) {
        stopWatching();
        return;
    }
    folder_ = folder;
    // What was read before the watch began may have changed unseen.
    unsettle({});
}

void Snapshots::stopWatching() {
    if (notify_ >= 0) ::close(notify_);
    notify_ = watch_ = -1;
    folder_.clear();
}

#else
bool watchable(const AnsiString& path);
#endif

void Snapshots::unsettle(const AnsiString& name) {
    if (name.empty()) {
        for (auto& [path, e] : entries_) e.settled = false;
        return;
    }
    if (auto it = entries_.find(folder_ + name); it != entries_.end()) it->second.settled = false;
}

#ifndef _WIN32
void Snapshots::Refresh() {
    // The changes notified meanwhile apply to what the read aside read.
    takeAside();
    if (notify_ < 0) return;
    alignas(inotify_event) char buf[16384];
    for (;;) {
        const ssize_t n = ::read(notify_, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                // The notification broke down: back to stamps.
                unsettle({});
                stopWatching();
            }
            return;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                // Changes may have been lost, or the folder itself went.
                unsettle({});
                if (e->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                    stopWatching();
                    return;
                }
            } else if (e->len > 0) {
                unsettle(AnsiString(e->name));
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
}

#endif

bool Snapshots::watched(const AnsiString& path) const {
    return watch_ >= 0 && path.size() > folder_.size() && path.compare(0, folder_.size(), folder_) == 0 &&
           path.find('/', folder_.size()) == AnsiString::npos;
}

Snapshots::Entry Snapshots::readEntry(const AnsiString& path, const Stamp& now, bool watched, long long& reads,
                                      bool shared) const {
    static const auto none = std::make_shared<const FoldedText>();
    Entry e;
    if (!now.exists) {
        // No file, no lines. (Watched, it stays so until it is created.)
        e.settled = watched;
        e.text = none;
        return e;
    }
    e.watchable = watchable(path);
    // What the program holds of the file is shared only on the window's
    // thread, where the data folder keeps it.
    if (shared && ReadShared) {
        SharedContent content = ReadShared(path);
        e.stamp = content.stamp;
        // A large file is searched where it is; a small one is copied and
        // folded, which its search is faster for.
        if (!content.shared && content.own.size() >= FoldedText::SharedFrom)
            content.shared = std::make_shared<const std::string>(std::move(content.own));
        if (content.shared && content.shared->size() >= FoldedText::SharedFrom)
            e.text = std::make_shared<const FoldedText>(std::move(content.shared));
        else
            e.text = std::make_shared<const FoldedText>(content.shared ? *content.shared : std::move(content.own));
    } else {
        platform::FileContent content = Read ? Read(path) : platform::ReadRegularFile(path);
        e.stamp = content.stamp;
        e.text = std::make_shared<const FoldedText>(std::move(content.bytes));
    }
    ++reads;
    if (watched && e.watchable) {
        // A change while reading is notified, and unsettles it again.
        e.settled = true;
    } else {
        // Settled once its last change lies well behind the clock.
        const long long nowNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        e.settled = nowNs - std::max(e.stamp.modifiedNs, e.stamp.changedNs) > 2000000000LL;
        // The stamp must still be the one read with.
        Stamp after;
        if (!stampOf(path, after) || !(after == e.stamp)) e.settled = false;
    }
    return e;
}

void Snapshots::ReadAside(std::vector<AnsiString> paths) {
    // The changes notified so far came before this read.
    Refresh();
    std::vector<std::pair<AnsiString, bool>> todo;
    for (auto& p : paths) {
        const bool w = watched(p);
        todo.emplace_back(std::move(p), w);
    }
    stopAside_ = false;
    aside_ = std::thread([this, todo = std::move(todo)] {
        for (const auto& [path, w] : todo) {
            if (stopAside_) return;
            try {
                Stamp now;
                stampOf(path, now);
                // A large file is left to the first search, which shares
                // the program's own copy of it instead of reading another.
                if (ReadShared && now.size >= FoldedText::SharedFrom) continue;
                asideEntries_[path] = readEntry(path, now, w, asideReads_, false);
            } catch (const std::exception&) {
                // Left to Get, which says why.
            }
        }
    });
}

void Snapshots::takeAside() {
    if (!aside_.joinable()) return;
    aside_.join();
    // Nothing else read meanwhile: Get waits here first.
    for (auto& [path, e] : asideEntries_) entries_.insert_or_assign(path, std::move(e));
    asideEntries_.clear();
    reads_ += asideReads_;
    asideReads_ = 0;
}

std::shared_ptr<const FoldedText> Snapshots::Get(const AnsiString& path) {
    takeAside();
    const bool inFolder = watched(path);
    auto it = entries_.find(path);
    // Watched and not changed since it was read: nothing to look at.
    if (inFolder && it != entries_.end() && it->second.settled && it->second.watchable) return it->second.text;
    Stamp now;
    stampOf(path, now);
    if (now.exists && it != entries_.end() && it->second.settled && it->second.stamp == now &&
        (!inFolder || !it->second.watchable))
        return it->second.text;
    Entry e = readEntry(path, now, inFolder, reads_, true);
    auto text = e.text;
    entries_[path] = std::move(e);
    return text;
}

} // namespace search
