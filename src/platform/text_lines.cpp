#include "platform/text_lines.h"

#include "platform/collation.h"
#include "platform/parallel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Calls line(view) for each line of `bytes` by SplitLines' rules. The line
// ends are found with memchr, which goes through memory many bytes at once.
template <typename F> void forEachLine(std::string_view bytes, F&& line) {
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    const char* const base = bytes.data();
    const size_t n = bytes.size();
    size_t start = 0;
    while (start < n) {
        const void* lf = std::memchr(base + start, '\n', n - start);
        const size_t lfAt = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : n;
        const void* cr = std::memchr(base + start, '\r', lfAt - start);
        const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - base) : lfAt;
        line(bytes.substr(start, end - start));
        start = end + 1;
        if (end < n && base[end] == '\r' && end + 1 < n && base[end + 1] == '\n') ++start;
    }
}

} // namespace

std::vector<AnsiString> SplitLines(std::string_view bytes) {
    std::vector<AnsiString> lines;
    forEachLine(bytes, [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

std::vector<std::string_view> LineViews(std::string_view bytes) {
    std::vector<std::string_view> lines;
    // About fifty bytes a record line: one allocation for most files.
    lines.reserve(bytes.size() / 48 + 16);
    forEachLine(bytes, [&](std::string_view l) { lines.push_back(l); });
    lines.shrink_to_fit();
    return lines;
}

SharedLines SharedLines::Of(SharedBytes bytes) {
    SharedLines out;
    if (!bytes || bytes->empty()) return out;
    out.lines = LineViews(*bytes);
    out.owners.push_back(std::move(bytes));
    return out;
}

SharedLines SharedLines::Own(std::vector<AnsiString> lines) {
    auto held = std::make_shared<const std::vector<AnsiString>>(std::move(lines));
    SharedLines out;
    out.lines.assign(held->begin(), held->end());
    if (!held->empty()) out.owners.push_back(std::move(held));
    return out;
}

std::vector<AnsiString> SharedLines::Strings() const { return {lines.begin(), lines.end()}; }

void SharedLines::Append(SharedLines&& more) {
    if (lines.empty()) {
        *this = std::move(more);
        return;
    }
    lines.insert(lines.end(), more.lines.begin(), more.lines.end());
    owners.insert(owners.end(), std::make_move_iterator(more.owners.begin()),
                  std::make_move_iterator(more.owners.end()));
    more = {};
}

AnsiString ShownLine(std::string_view line) {
    if (line.size() <= ShownLineLimit) return AnsiString(line);
    // Cut where a list can still lay it out at once; the rest stays in the
    // file. "… (skrátené, N znakov)" in Windows-1250.
    AnsiString out(line.substr(0, ShownLineLimit));
    out += " \x85 (skr\xE1ten\xE9, ";
    out += std::to_string(line.size());
    out += " znakov)";
    return out;
}

namespace {

template <typename Line> std::string joinLines(const std::vector<Line>& lines) {
    size_t total = 0;
    for (const auto& l : lines) total += l.size() + 2;
    std::string out;
    out.resize(total);
    // A large file's lines copied in pieces side by side, each piece from
    // where the lines before it end.
    constexpr size_t piecesAtLeast = 200000; // lines
    const size_t pieces = std::max<size_t>(1, std::min(ParallelThreads(), lines.size() / piecesAtLeast));
    std::vector<size_t> from(pieces + 1, lines.size()), at(pieces + 1, total);
    for (size_t k = 0, line = 0, bytes = 0; k < pieces; ++k) {
        const size_t first = lines.size() * k / pieces;
        for (; line < first; ++line) bytes += lines[line].size() + 2;
        from[k] = first;
        at[k] = bytes;
    }
    ParallelFor(pieces, [&](size_t k) {
        char* p = out.data() + at[k];
        for (size_t i = from[k]; i < from[k + 1]; ++i) {
            const auto& l = lines[i];
            std::memcpy(p, l.data(), l.size());
            p += l.size();
            *p++ = '\r';
            *p++ = '\n';
        }
    });
    return out;
}

} // namespace

std::string JoinLines(const std::vector<AnsiString>& lines) { return joinLines(lines); }
std::string JoinLineViews(const std::vector<std::string_view>& lines) { return joinLines(lines); }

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

template <typename Line> void sortInNoOrder(std::vector<Line>& lines) {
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
    // A pair is merged in as many stretches as leave no thread idle, each
    // stretch's start found on the merge path (no two keys are equal: the
    // line number settles every tie), so the last rounds are no slower than
    // the first.
    std::vector<size_t> bounds;
    for (size_t p = 0; p <= pieces; ++p) bounds.push_back(bound(p));
    std::vector<Key> merged(bounds.size() > 2 ? n : 0);
    while (bounds.size() > 2) {
        const size_t pairs = (bounds.size() - 1) / 2;
        const size_t stretches = std::max<size_t>(1, ParallelThreads() / pairs);
        ParallelFor(pairs * stretches, [&](size_t task) {
            const size_t p = task / stretches, s = task % stretches;
            const Key* a = keys.data() + bounds[2 * p];
            const Key* b = keys.data() + bounds[2 * p + 1];
            const size_t na = bounds[2 * p + 1] - bounds[2 * p], nb = bounds[2 * p + 2] - bounds[2 * p + 1];
            // How many of the first `out` merged keys come from a.
            const auto split = [&](size_t out) {
                size_t lo = out > nb ? out - nb : 0, hi = std::min(out, na);
                while (lo < hi) {
                    const size_t mid = (lo + hi) / 2;
                    if (less(b[out - mid - 1], a[mid]))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                return lo;
            };
            const size_t from = (na + nb) * s / stretches, to = (na + nb) * (s + 1) / stretches;
            const size_t ia = split(from), ja = split(to);
            std::merge(a + ia, a + ja, b + (from - ia), b + (to - ja), merged.data() + bounds[2 * p] + from, less);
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
    std::vector<Line> sorted;
    sorted.reserve(n);
    for (const Key& k : keys) sorted.push_back(std::move(lines[k.line]));
    lines = std::move(sorted);
}

// Where the order breaks (a line before the one before it), up to `most`
// of them, in ascending order. A long list is looked at in pieces side by
// side: a file in order, the common case, is confirmed in a fraction of the
// time one thread takes.
template <typename Line> std::vector<size_t> orderBreaks(const std::vector<Line>& lines, size_t most) {
    const size_t n = lines.size();
    const auto less = [](const Line& a, const Line& b) { return CompareSlovak(a, b) < 0; };
    constexpr size_t piecesAtLeast = 100000;
    const size_t pieces = std::max<size_t>(1, std::min(ParallelThreads(), n / piecesAtLeast));
    std::vector<std::vector<size_t>> found(pieces);
    ParallelFor(pieces, [&](size_t piece) {
        const size_t from = std::max<size_t>(1, n * piece / pieces), to = n * (piece + 1) / pieces;
        for (size_t i = from; i < to && found[piece].size() <= most; ++i)
            if (less(lines[i], lines[i - 1])) found[piece].push_back(i);
    });
    std::vector<size_t> breaks;
    for (auto& f : found) {
        breaks.insert(breaks.end(), f.begin(), f.end());
        if (breaks.size() > most) break;
    }
    return breaks;
}

template <typename Line> void sortLines(std::vector<Line>& lines) {
    // Equal lines keep their order. A file the program wrote is one run in
    // order (one comparison per line confirms it), and the lines of several
    // groups are a few runs, merged pairwise in a few passes; lines in no
    // order at all (a file another program wrote) take a plain stable sort.
    const size_t n = lines.size();
    if (n < 2) return;
    const auto less = [](const Line& a, const Line& b) { return CompareSlovak(a, b) < 0; };
    constexpr size_t fewRuns = 64;
    std::vector<size_t> bounds{0};
    const std::vector<size_t> breaks = orderBreaks(lines, fewRuns);
    if (breaks.size() >= fewRuns) {
        sortInNoOrder(lines);
        return;
    }
    bounds.insert(bounds.end(), breaks.begin(), breaks.end());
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

} // namespace

void SortLines(std::vector<AnsiString>& lines) { sortLines(lines); }
void SortLines(std::vector<std::string_view>& lines) { sortLines(lines); }

} // namespace platform
