#pragma once
// The group files as the search last read them. A file is read again
// whenever it may have changed, so a search always sees what a fresh read
// of every file would see.
#include "search/matcher.h"

#include <memory>
#include <unordered_map>

namespace search {

class Snapshots {
public:
    // The file's lines now: the copy kept from the last read while the file
    // is still the one read then (device, inode, size, modification and
    // change times), else read anew. A file that does not exist has no
    // lines; one that cannot be read raises EFileError.
    std::shared_ptr<const FoldedText> Get(const AnsiString& path);
    void Clear() { entries_.clear(); }
    // How many times a file was read, for tests and benchmarks.
    long long Reads() const { return reads_; }

private:
    struct Stamp {
        unsigned long long device = 0, inode = 0, size = 0;
        long long modified = 0, changed = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        // Read so soon after its last change that a change within the same
        // tick of the file system's clock would not show in the stamp: the
        // next search reads it again.
        bool settled = false;
        std::shared_ptr<const FoldedText> text;
    };
    std::unordered_map<AnsiString, Entry> entries_;
    long long reads_ = 0;
    static bool stampOf(const AnsiString& path, Stamp& stamp);
};

} // namespace search
