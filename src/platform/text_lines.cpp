#include "platform/text_lines.h"

#include "platform/collation.h"
#include "platform/parallel.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

std::vector<AnsiString> SplitLines(std::string_view bytes) {
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    std::vector<AnsiString> lines;
    size_t start = 0;
    const size_t n = bytes.size();
    while (start < n) {
        size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
        lines.emplace_back(bytes.substr(start, end - start));
        if (end < n && bytes[end] == '\r' && end + 1 < n && bytes[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<AnsiString>& lines) {
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

// The Slovak order is the collator's; CompareSlovak gives its answer from a
// table for most pairs of lines and asks the collator for the rest.
int CompareText(std::string_view a, std::string_view b) { return CompareSlovak(a, b); }

namespace {

// Lines in no order: each line's base-letter key is made once, and most
// comparisons are settled on the keys alone. Large lists are cut into
// pieces, each keyed and sorted on a thread of its own, then merged pairwise
// side by side; the line number settles every tie, so the order is the one
// a single sort gives.
struct Key {
    std::uint64_t head; // the first four classes, so most comparisons stay in the keys' array
    const std::uint16_t* classes;
    std::uint32_t line, length;
    bool whole;
};

void sortInNoOrder(std::vector<AnsiString>& lines) {
    const size_t n = lines.size();
    constexpr size_t piecesAtLeast = 20000; // lines; smaller pieces cost more than they save
    const size_t pieces = std::max<size_t>(1, std::min(ParallelThreads(), n / piecesAtLeast));
    std::vector<std::vector<std::uint16_t>> classes(pieces);
    std::vector<Key> keys(n);
    const auto less = [&](const Key& a, const Key& b) {
        if (a.head != b.head && a.length >= 4 && b.length >= 4) return a.head < b.head;
        const std::uint32_t m = std::min(a.length, b.length);
        const auto [pa, pb] = std::mismatch(a.classes, a.classes + m, b.classes);
        if (pa != a.classes + m) return *pa < *pb;
        if (a.length < b.length && a.whole) return true;
        if (b.length < a.length && b.whole) return false;
        const int r = CompareSlovak(lines[a.line], lines[b.line]);
        return r != 0 ? r < 0 : a.line < b.line;
    };
    const auto bound = [&](size_t piece) { return n * piece / pieces; };
    ParallelFor(pieces, [&](size_t piece) {
        std::vector<std::uint16_t>& c = classes[piece];
        const size_t from = bound(piece), to = bound(piece + 1);
        c.reserve((to - from) * 16); // no growing copies: the keys point into it
        std::vector<std::uint32_t> begins;
        begins.reserve(to - from);
        for (size_t i = from; i < to; ++i) {
            begins.push_back(static_cast<std::uint32_t>(c.size()));
            bool whole = false;
            // A record's space and key: where most lines already differ.
            AppendSlovakKey(lines[i], c, whole, 16);
            const auto length = static_cast<std::uint32_t>(c.size() - begins.back());
            std::uint64_t head = 0;
            for (std::uint32_t k = 0; k < 4; ++k) head = head << 16 | (k < length ? c[begins.back() + k] : 0);
            keys[i] = {head, nullptr, static_cast<std::uint32_t>(i), length, whole};
        }
        for (size_t i = from; i < to; ++i) keys[i].classes = c.data() + begins[i - from];
        std::sort(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.begin() + static_cast<std::ptrdiff_t>(to),
                  less);
    });
    // Sorted pieces merged two by two, the pairs of a round side by side.
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= pieces; ++p) bounds.push_back(bound(p));
    std::vector<Key> merged(bounds.size() > 2 ? n : 0);
    while (bounds.size() > 2) {
        const size_t pairs = (bounds.size() - 1) / 2;
        ParallelFor(pairs, [&](size_t p) {
            const auto at = [&](std::vector<Key>& v, size_t i) { return v.begin() + static_cast<std::ptrdiff_t>(i); };
            std::merge(at(keys, bounds[2 * p]), at(keys, bounds[2 * p + 1]), at(keys, bounds[2 * p + 1]),
                       at(keys, bounds[2 * p + 2]), at(merged, bounds[2 * p]), less);
        });
        // A piece without a partner is carried over as it is.
        if ((bounds.size() - 1) % 2 == 1)
            std::copy(keys.begin() + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]), keys.end(),
                      merged.begin() + static_cast<std::ptrdiff_t>(bounds[bounds.size() - 2]));
        keys.swap(merged);
        std::vector<size_t> next;
        for (size_t i = 0; i < bounds.size(); i += 2) next.push_back(bounds[i]);
        if (next.back() != n) next.push_back(n);
        bounds = std::move(next);
    }
    std::vector<AnsiString> sorted;
    sorted.reserve(n);
    for (const Key& k : keys) sorted.push_back(std::move(lines[k.line]));
    lines = std::move(sorted);
}

} // namespace

void SortLines(std::vector<AnsiString>& lines) {
    // Equal lines keep their order. A file the program wrote is one run in
    // order (one comparison per line confirms it), and the lines of several
    // groups are a few runs, merged pairwise in a few passes; lines in no
    // order at all (a file another program wrote) take a plain stable sort.
    const size_t n = lines.size();
    if (n < 2) return;
    const auto less = [](const AnsiString& a, const AnsiString& b) { return CompareSlovak(a, b) < 0; };
    constexpr size_t fewRuns = 64;
    std::vector<size_t> bounds{0};
    for (size_t i = 1; i < n; ++i) {
        if (!less(lines[i], lines[i - 1])) continue;
        bounds.push_back(i);
        if (bounds.size() > fewRuns) {
            sortInNoOrder(lines);
            return;
        }
    }
    if (bounds.size() == 1) return;
    bounds.push_back(n);
    const auto at = [&](size_t i) { return lines.begin() + static_cast<std::ptrdiff_t>(i); };
    while (bounds.size() > 2) {
        std::vector<size_t> next{0};
        for (size_t r = 0; r + 2 < bounds.size(); r += 2) {
            std::inplace_merge(at(bounds[r]), at(bounds[r + 1]), at(bounds[r + 2]), less);
            next.push_back(bounds[r + 2]);
        }
        if (next.back() != n) next.push_back(n);
        bounds = std::move(next);
    }
}

} // namespace platform
