#include "storage/line_merge.h"

#include <algorithm>
#include <unordered_map>

namespace storage {

std::vector<AnsiString> MergeLines(const std::vector<AnsiString>& base, const std::vector<AnsiString>& mine,
                                   const std::vector<AnsiString>& theirs) {
    struct Counts {
        long long base = 0, mine = 0, theirs = 0;
    };
    std::unordered_map<AnsiString, Counts> counts;
    for (const AnsiString& l : base) ++counts[l].base;
    for (const AnsiString& l : mine) ++counts[l].mine;
    for (const AnsiString& l : theirs) ++counts[l].theirs;
    // How often each line stands in the result: the base's count, less the
    // larger deletion, plus the larger addition of the two sides. A change
    // both sides made counts once, so a base older than the sides' common
    // version neither loses nor doubles a line.
    std::unordered_map<AnsiString, long long> left;
    for (const auto& [line, c] : counts) {
        const long long deleted = std::max({0LL, c.base - c.mine, c.base - c.theirs});
        const long long added = std::max({0LL, c.mine - c.base, c.theirs - c.base});
        left[line] = std::max(0LL, c.base - deleted + added);
    }
    std::vector<AnsiString> merged;
    merged.reserve(theirs.size() + mine.size());
    for (const std::vector<AnsiString>* side : {&theirs, &mine})
        for (const AnsiString& l : *side) {
            long long& n = left[l];
            if (n <= 0) continue;
            --n;
            merged.push_back(l);
        }
    return merged;
}

std::vector<AnsiString> Without(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b) {
    std::unordered_map<AnsiString, long long> inB;
    for (const AnsiString& l : b) ++inB[l];
    std::vector<AnsiString> left;
    for (const AnsiString& l : a) {
        auto it = inB.find(l);
        if (it != inB.end() && it->second > 0) {
            --it->second;
            continue;
        }
        left.push_back(l);
    }
    return left;
}

bool ApplyChanges(std::vector<AnsiString>& lines, const std::vector<AnsiString>& added,
                  const std::vector<AnsiString>& deleted) {
    std::unordered_map<AnsiString, long long> have, want;
    for (const AnsiString& l : lines) ++have[l];
    bool changed = false;
    for (const AnsiString& l : added)
        if (++want[l] > have[l]) {
            lines.push_back(l);
            changed = true;
        }
    for (const AnsiString& l : deleted)
        if (const auto at = std::find(lines.begin(), lines.end(), l); at != lines.end()) {
            lines.erase(at);
            changed = true;
        }
    return changed;
}

bool SameLines(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b) {
    return a.size() == b.size() && Without(a, b).empty();
}

std::vector<AnsiString> UnionLines(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b) {
    std::vector<AnsiString> merged = a;
    for (AnsiString& l : Without(b, a)) merged.push_back(std::move(l));
    return merged;
}

namespace {

bool startsWith(const std::vector<AnsiString>& longer, const std::vector<AnsiString>& prefix) {
    return longer.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), longer.begin());
}

// Same length as the base: place by place, at most one side's change.
std::optional<std::vector<AnsiString>> byPlace(const std::vector<AnsiString>& base, const std::vector<AnsiString>& ours,
                                               const std::vector<AnsiString>& theirs) {
    std::vector<AnsiString> merged = base;
    for (size_t i = 0; i < base.size(); ++i) {
        const bool oursChanged = ours[i] != base[i], theirsChanged = theirs[i] != base[i];
        if (oursChanged && theirsChanged && ours[i] != theirs[i]) return std::nullopt;
        merged[i] = oursChanged ? ours[i] : theirs[i];
    }
    return merged;
}

} // namespace

std::optional<std::vector<AnsiString>> MergeNames(const std::optional<std::vector<AnsiString>>& base,
                                                  const std::vector<AnsiString>& ours,
                                                  const std::vector<AnsiString>& theirs) {
    if (ours == theirs) return ours;
    if (!base) {
        if (startsWith(ours, theirs)) return ours;
        if (startsWith(theirs, ours)) return theirs;
        return std::nullopt;
    }
    if (ours == *base) return theirs;
    if (theirs == *base) return ours;
    const size_t n = base->size();
    // Each side of the base's length, or the base's length plus groups
    // added after it; groups added on both sides go one after the other.
    if (ours.size() < n || theirs.size() < n) return std::nullopt;
    const std::vector<AnsiString> oursHead(ours.begin(), ours.begin() + static_cast<long>(n));
    const std::vector<AnsiString> theirsHead(theirs.begin(), theirs.begin() + static_cast<long>(n));
    auto merged = byPlace(*base, oursHead, theirsHead);
    if (!merged) return std::nullopt;
    merged->insert(merged->end(), ours.begin() + static_cast<long>(n), ours.end());
    // The same groups added on both sides (the same new names) count once.
    const std::vector<AnsiString> oursTail(ours.begin() + static_cast<long>(n), ours.end());
    const std::vector<AnsiString> theirsTail(theirs.begin() + static_cast<long>(n), theirs.end());
    if (oursTail != theirsTail) {
        if (!oursTail.empty() && !theirsTail.empty()) return std::nullopt; // new groups on both: their files clash
        merged->insert(merged->end(), theirsTail.begin(), theirsTail.end());
    }
    return merged;
}

int FindGroupAgain(const std::vector<AnsiString>& before, int was, const std::vector<AnsiString>& now) {
    if (was < 0 || was >= static_cast<int>(before.size())) return -1;
    const AnsiString& name = before[static_cast<size_t>(was)];
    std::vector<int> places;
    for (int i = 0; i < static_cast<int>(now.size()); ++i)
        if (now[static_cast<size_t>(i)] == name) places.push_back(i);
    if (places.size() <= 1) return places.empty() ? -1 : places[0];
    // The same name more than once: the place whose neighbours match best.
    const auto at = [](const std::vector<AnsiString>& v, int i) -> const AnsiString* {
        return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<size_t>(i)] : nullptr;
    };
    const auto same = [](const AnsiString* a, const AnsiString* b) { return a && b ? *a == *b : a == b; };
    // Which of the name's occurrences it was, counted from the start.
    int nth = 0;
    for (int i = 0; i < was; ++i)
        if (before[static_cast<size_t>(i)] == name) ++nth;
    int best = -1, bestScore = -1;
    for (size_t k = 0; k < places.size(); ++k) {
        const int p = places[k];
        const int score = (same(at(before, was - 1), at(now, p - 1)) ? 2 : 0) +
                          (same(at(before, was + 1), at(now, p + 1)) ? 2 : 0) + (static_cast<int>(k) == nth ? 1 : 0);
        if (score > bestScore) {
            bestScore = score;
            best = p;
        }
    }
    return best;
}

} // namespace storage
