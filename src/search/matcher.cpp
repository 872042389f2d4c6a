/*
 * Finds the lines of a folded text that hold a folded needle. The constructor folds the bytes,
 * notes where each line begins and ends, and gives each block of lines a bit set of its three-byte
 * runs. FindLines uses those sets to pass over blocks, and findIn scans the remaining stretches
 * with FindBytes, turning hits back into line numbers. FindBytes tests many places at once where
 * the processor allows and finishes with a plain loop. Searches only read the finished text, which
 * lets FindLinesInEach run them side by side.
 */
#include "search/matcher.h"

#include "platform/parallel.h"
#include "search/fold.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define BREVALO_SSE2 1
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BREVALO_AVX2 1
#endif

namespace search {

namespace {

// Where a run of three folded bytes falls among a block's 8,192 bits.
inline unsigned runBit(const char* p) {
    const std::uint32_t v = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16;
    // The product wraps at 32 bits and its top 13 bits are kept, giving 0 to 8191. Different runs
    // may share a bit, which can only cause a needless scan, not a missed line.
    return (v * 2654435761u) >> 19;
}

} // namespace

FoldedText::FoldedText(std::string bytes) : raw_(std::move(bytes)) {
    // Cut before folding, so both copies have the same length and share one set of offsets.
    if (const auto nul = raw_.find('\0'); nul != std::string::npos) raw_.resize(nul);
    const auto& table = FoldTable();
    folded_.resize(raw_.size());
    for (size_t i = 0; i < raw_.size(); ++i) folded_[i] = static_cast<char>(table[static_cast<unsigned char>(raw_[i])]);
    const size_t n = raw_.size();
    size_t start = 0;
    while (start < n) {
        const char* p = raw_.data() + start;
        // The next CR or LF, whichever comes first.
        const void* lf = std::memchr(p, '\n', n - start);
        const size_t lfAt = lf ? static_cast<size_t>(static_cast<const char*>(lf) - raw_.data()) : n;
        // CR is looked for only up to the LF already found, so the nearer of the two ends the
        // line.
        const void* cr = std::memchr(p, '\r', lfAt - start);
        const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - raw_.data()) : lfAt;
        begins_.push_back(static_cast<std::uint32_t>(start));
        ends_.push_back(static_cast<std::uint32_t>(end));
        start = end + 1;
        if (end < n && raw_[end] == '\r' && end + 1 < n && raw_[end + 1] == '\n') ++start;
    }
    // The blocks and their runs.
    size_t line = 0;
    while (line < begins_.size()) {
        blockLines_.push_back(static_cast<std::uint32_t>(line));
        const size_t block = blockRuns_.size();
        blockRuns_.resize(block + BlockWords, 0);
        // Taken after the resize, which may move the array.
        std::uint64_t* bits = blockRuns_.data() + block;
        const std::uint32_t first = begins_[line];
        // The first line goes in whatever its length, so the loop always advances; a line over
        // 1024 bytes has a block to itself.
        do {
            const char* p = folded_.data() + begins_[line];
            const char* e = folded_.data() + ends_[line];
            // Runs stay inside one line, and a line under three bytes adds none.
            for (; p + 3 <= e; ++p) {
                const unsigned b = runBit(p);
                bits[b >> 6] |= std::uint64_t{1} << (b & 63);
            }
            ++line;
        } while (line < begins_.size() && ends_[line] - first <= BlockBytes);
    }
    // The closing entry makes blockLines_[k + 1] the end of block k for the last block too.
    blockLines_.push_back(static_cast<std::uint32_t>(begins_.size()));
}

namespace {

// The places from p on where the needle's first and last bytes both stand
// are compared whole, `width` places at a time; returns the match, or where
// the blocks ended (the rest is the plain loop's).
#ifdef BREVALO_SSE2
const char* sse2Blocks(const char* p, const char* last, std::string_view needle, const char*& found) {
    // The needle must have at least two bytes, since the whole comparison below covers the m - 2
    // between its first and last.
    const size_t m = needle.size();
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i final = _mm_set1_epi8(needle[m - 1]);
    // With p + 15 at most last, the second load ends at p + m + 14, still before the end of the
    // text.
    for (; p + 16 <= last + 1; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + m - 1));
        auto mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
        while (mask) {
            // The lowest set bit is the earliest place, so the first match wins.
            const int bit = std::countr_zero(mask);
            if (std::memcmp(p + bit + 1, needle.data() + 1, m - 2) == 0) {
                found = p + bit;
                return p;
            }
            // Clears the lowest set bit, for example 1010 to 1000, to try the next place.
            mask &= mask - 1;
        }
    }
    return p;
}
#endif

#ifdef BREVALO_AVX2
// The same steps as sse2Blocks, 32 places at a time. Only this function is built with AVX2
// instructions, so it may run only on a processor that has them.
__attribute__((target("avx2"))) const char* avx2Blocks(const char* p, const char* last, std::string_view needle,
                                                       const char*& found) {
    const size_t m = needle.size();
    const __m256i first = _mm256_set1_epi8(needle[0]);
    const __m256i final = _mm256_set1_epi8(needle[m - 1]);
    for (; p + 32 <= last + 1; p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + m - 1));
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, final))));
        while (mask) {
            const int bit = std::countr_zero(mask);
            if (std::memcmp(p + bit + 1, needle.data() + 1, m - 2) == 0) {
                found = p + bit;
                return p;
            }
            mask &= mask - 1;
        }
    }
    return p;
}
#endif

Blocks best() {
#ifdef BREVALO_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) return Blocks::Avx2;
#endif
#ifdef BREVALO_SSE2
    return Blocks::Sse2;
#else
    return Blocks::Plain;
#endif
}

} // namespace

bool Supports(Blocks blocks) {
    switch (blocks) {
    case Blocks::Plain:
        return true;
    case Blocks::Sse2:
#ifdef BREVALO_SSE2
        return true;
#else
        return false;
#endif
    case Blocks::Avx2:
        // AVX2 is preferred wherever it is present, so best() naming anything else means it is not
        // available.
        return best() == Blocks::Avx2;
    }
    return false;
}

const char* FindBytes(const char* begin, const char* end, std::string_view needle) {
    static const Blocks blocks = best();
    return FindBytes(begin, end, needle, blocks);
}

// The caller must pass a way that Supports accepts. The wide loops run first and leave p at the
// first place not yet tested, from where the plain loop goes on.
const char* FindBytes(const char* begin, const char* end, std::string_view needle, Blocks blocks) {
    const size_t m = needle.size();
    // Also keeps end - m below from falling before begin.
    if (static_cast<size_t>(end - begin) < m) return end;
    // A single byte has no separate first and last, which the block loops need.
    if (m == 1) {
        const void* p = std::memchr(begin, needle[0], static_cast<size_t>(end - begin));
        return p ? static_cast<const char*>(p) : end;
    }
    const char* last = end - m; // the last place a match can start
    const char* p = begin;
    const char* found = nullptr;
#ifdef BREVALO_AVX2
    if (blocks == Blocks::Avx2) p = avx2Blocks(p, last, needle, found);
#endif
#ifdef BREVALO_SSE2
    // After AVX2 this takes up a remainder of 16 to 31 places.
    if (!found && blocks != Blocks::Plain) p = sse2Blocks(p, last, needle, found);
#endif
    if (found) return found;
    for (; p <= last; ++p) {
        // Looks only at places where a whole needle still fits, so the comparison stays inside the
        // text.
        const void* q = std::memchr(p, needle[0], static_cast<size_t>(last - p) + 1);
        if (!q) return end;
        p = static_cast<const char*>(q);
        if (std::memcmp(p + 1, needle.data() + 1, m - 1) == 0) return p;
    }
    return end;
}

void FoldedText::FindLines(std::string_view needle, std::vector<std::uint32_t>& out) const {
    // A default-constructed text has no closing block entry either, so this return must come
    // before blockLines_.size() - 1.
    if (needle.empty() || begins_.empty()) return;
    // A needle under three bytes has no run to test, so every line is scanned.
    if (needle.size() < 3) return findIn(0, begins_.size(), needle, out);
    // The search text's runs; a block must hold every one of them.
    std::vector<unsigned> runs;
    // "abcd" gives two runs, "abc" and "bcd".
    for (size_t i = 0; i + 3 <= needle.size(); ++i) runs.push_back(runBit(needle.data() + i));
    const size_t blocks = blockLines_.size() - 1;
    size_t from = blocks; // the first block of a stretch to scan
    // Goes one step past the last block, where nothing is a candidate, to close a stretch still
    // open. With blocks 2 and 3 of 5 as candidates, one scan at k = 4 covers both.
    for (size_t k = 0; k <= blocks; ++k) {
        bool candidate = false;
        if (k < blocks) {
            const std::uint64_t* bits = blockRuns_.data() + k * BlockWords;
            candidate = true;
            for (unsigned r : runs)
                if (!(bits[r >> 6] & (std::uint64_t{1} << (r & 63)))) {
                    candidate = false;
                    break;
                }
        }
        if (candidate) {
            if (from == blocks) from = k;
        } else if (from != blocks) {
            findIn(blockLines_[from], blockLines_[k], needle, out);
            from = blocks;
        }
    }
}

// Needs at least one line in the range. Hits come in rising order, so the line index only moves
// forward.
void FoldedText::findIn(size_t firstLine, size_t endLine, std::string_view needle,
                        std::vector<std::uint32_t>& out) const {
    const char* const base = folded_.data();
    const char* const end = base + ends_[endLine - 1];
    const char* p = base + begins_[firstLine];
    size_t line = firstLine;
    while (p < end) {
        const char* hit = FindBytes(p, end, needle);
        if (hit == end) return;
        const auto at = static_cast<std::uint32_t>(hit - base);
        // The line holding it: the lines are in order, so walk on.
        while (line < endLine && ends_[line] < at + needle.size()) ++line;
        if (line == endLine) return;
        if (begins_[line] <= at) {
            out.push_back(static_cast<std::uint32_t>(line));
            // Each line once: go on after it.
            if (++line == endLine) return;
            p = base + begins_[line];
        } else {
            // Across a line end: only a needle holding CR or LF does that,
            // and no line holds it there.
            p = hit + 1;
        }
    }
}

void FindLinesInEach(const std::vector<const FoldedText*>& texts, std::string_view needle,
                     std::vector<std::vector<std::uint32_t>>& out) {
    out.resize(texts.size());
    // Groups in batches of about 256 KB of text: enough to be worth a
    // thread's turn, small enough to share the work evenly.
    std::vector<size_t> batches{0};
    size_t bytes = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        // Emptied first, because FindLines appends and the caller may pass used lists.
        out[i].clear();
        bytes += texts[i]->Bytes();
        if (bytes >= (size_t{256} << 10)) {
            // Texts of 100, 200 and 50 KB give the bounds 0, 2, 3: the first two together, the
            // third alone.
            batches.push_back(i + 1);
            bytes = 0;
        }
    }
    if (batches.back() != texts.size()) batches.push_back(texts.size());
    platform::ParallelFor(batches.size() - 1, [&](size_t b) {
        // Each index belongs to one batch, so no two threads write the same list.
        for (size_t i = batches[b]; i < batches[b + 1]; ++i) texts[i]->FindLines(needle, out[i]);
    });
}

AnsiString ResultLine(std::string_view groupName, std::string_view line) {
    AnsiString out;
    // The 6 is the length of the "  ->  " separator.
    out.reserve(groupName.size() + 6 + line.size());
    out.append(groupName).append("  ->  ").append(line);
    return out;
}

} // namespace search
