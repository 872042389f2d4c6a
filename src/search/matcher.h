#pragma once
// Finding the lines of a group file that hold a search text, on the file's
// bytes: the file is folded once and its lines are known by their offsets,
// so a search builds no string per line.
#include "platform/ansistring.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace search {

// A group file's bytes, their folded copy and where each line stands. The
// lines are those a string list reads: a line ends at CR LF, CR or LF, a NUL
// ends the text, a final line end adds no empty line.
class FoldedText {
public:
    FoldedText() = default;
    explicit FoldedText(std::string bytes);

    size_t LineCount() const { return begins_.size(); }
    std::string_view Line(size_t i) const { return std::string_view(raw_).substr(begins_[i], ends_[i] - begins_[i]); }
    // Indices of the lines that hold `foldedNeedle` (already folded, not
    // empty), in file order, each once; appended to `out`.
    void FindLines(std::string_view foldedNeedle, std::vector<std::uint32_t>& out) const;
    size_t Bytes() const { return raw_.size(); }

private:
    std::string raw_;
    std::string folded_;
    std::vector<std::uint32_t> begins_, ends_;
    // Whole lines in blocks of about a kilobyte, each with the set of the
    // three-byte runs its lines hold (hashed into 8,192 bits): a block that
    // lacks one of the search text's runs cannot hold it and is not scanned.
    static constexpr size_t BlockBytes = 1024, BlockWords = 128;
    std::vector<std::uint32_t> blockLines_; // the first line of each block, then the line count
    std::vector<std::uint64_t> blockRuns_;  // BlockWords words a block
    void findIn(size_t firstLine, size_t endLine, std::string_view needle, std::vector<std::uint32_t>& out) const;
};

// FindLines for each of `texts`, side by side on the processor's cores:
// out[i] gets the lines of texts[i], exactly as FindLines would give them.
void FindLinesInEach(const std::vector<const FoldedText*>& texts, std::string_view foldedNeedle,
                     std::vector<std::vector<std::uint32_t>>& out);

// The first place in [begin, end) where `needle` (not empty) starts, or end.
const char* FindBytes(const char* begin, const char* end, std::string_view needle);

// The same with a given way of comparing many places at once; FindBytes
// takes the best one this processor has. For tests.
enum class Blocks { Plain, Sse2, Avx2 };
const char* FindBytes(const char* begin, const char* end, std::string_view needle, Blocks blocks);
bool Supports(Blocks blocks);

// A result line: the group's name, "  ->  ", the line as stored.
AnsiString ResultLine(std::string_view groupName, std::string_view line);

} // namespace search
