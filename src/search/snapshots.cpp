#include "search/snapshots.h"

#include "platform/files.h"

#include <QtGlobal>

#include <algorithm>
#include <chrono>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace search {

bool Snapshots::stampOf(const AnsiString& path, Stamp& stamp) {
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp.device = static_cast<unsigned long long>(st.st_dev);
    stamp.inode = static_cast<unsigned long long>(st.st_ino);
    stamp.size = static_cast<unsigned long long>(st.st_size);
    stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    stamp.changed = static_cast<long long>(st.st_ctim.tv_sec) * 1000000000LL + st.st_ctim.tv_nsec;
    return true;
#else
    // Without a stamp to trust, every search reads the file.
    (void)stamp;
    return platform::FileExists(path);
#endif
}

std::shared_ptr<const FoldedText> Snapshots::Get(const AnsiString& path) {
    Stamp now;
    if (!stampOf(path, now)) {
        entries_.erase(path);
        static const auto none = std::make_shared<const FoldedText>();
        return none;
    }
    auto it = entries_.find(path);
#ifdef Q_OS_UNIX
    if (it != entries_.end() && it->second.settled && it->second.stamp == now) return it->second.text;
#endif
    Entry e;
    e.stamp = now;
    e.text = std::make_shared<const FoldedText>(platform::ReadWholeFile(path));
    ++reads_;
    // Settled once its last change lies well behind the clock.
    const long long nowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
    e.settled = nowNs - std::max(now.modified, now.changed) > 2000000000LL;
    // The stamp must still be the one read with: a change while reading
    // leaves the entry unsettled.
    Stamp after;
    if (!stampOf(path, after) || !(after == now)) e.settled = false;
    auto text = e.text;
    entries_[path] = std::move(e);
    return text;
}

} // namespace search
