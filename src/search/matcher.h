#pragma once
// Finding the lines of a group file that hold a search text, on the file's
// bytes: the file is folded once and its lines are known by their offsets,
// so a search builds no string per line.
#include "platform/ansistring.h"

#include <cstdint>
#include <memory>
#include <string>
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
    // Bytes held elsewhere as well (a large group file as the program read
    // it), neither copied nor folded ahead: only where every tenth line or
    // so starts is kept, and a search folds a piece at a time on threads of
    // its own. For files from SharedFrom bytes, where a copy, its folded
    // twin and the index would take several times the file's size.
    explicit FoldedText(std::shared_ptr<const std::string> bytes);
    static constexpr size_t SharedFrom = size_t{32} << 20;

    size_t LineCount() const { return shared_ ? sharedLines_ : begins_.size(); }
    std::string_view Line(size_t i) const {
        if (shared_) return sharedLine(i);
        return std::string_view(raw_).substr(begins_[i], ends_[i] - begins_[i]);
    }
    // Indices of the lines that hold `foldedNeedle` (already folded, not
    // empty), in file order, each once; appended to `out`.
    void FindLines(std::string_view foldedNeedle, std::vector<std::uint32_t>& out) const;
    size_t Bytes() const { return shared_ ? text_.size() : raw_.size(); }

private:
    std::shared_ptr<const std::string> shared_;
    std::string_view text_;      // the shared bytes up to a NUL
    std::vector<size_t> starts_; // where line k * MarkEvery starts
    size_t sharedLines_ = 0;
    static constexpr size_t MarkEvery = 16;
    std::string_view sharedLine(size_t i) const;
    void findShared(std::string_view needle, std::vector<std::uint32_t>& out) const;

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
