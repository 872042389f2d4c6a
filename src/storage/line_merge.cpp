#include "storage/line_merge.h"

#include <unordered_map>

namespace storage {

std::vector<AnsiString> MergeLines(const std::vector<AnsiString>& base, const std::vector<AnsiString>& mine,
                                   const std::vector<AnsiString>& theirs) {
    // What mine changed: per line, how many more (positive) or fewer.
    std::unordered_map<AnsiString, long long> change;
    for (const AnsiString& l : mine) ++change[l];
    for (const AnsiString& l : base) --change[l];
    std::vector<AnsiString> merged;
    merged.reserve(theirs.size());
    for (const AnsiString& l : theirs) {
        const auto it = change.find(l);
        if (it != change.end() && it->second < 0) {
            ++it->second; // one of the removed copies
            continue;
        }
        merged.push_back(l);
    }
    for (const AnsiString& l : mine) {
        const auto it = change.find(l);
        if (it == change.end() || it->second <= 0) continue;
        --it->second;
        merged.push_back(l);
    }
    return merged;
}

} // namespace storage
