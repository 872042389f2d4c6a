#pragma once
// The rules by which lines are read from and written to files and kept in
// order. Plain functions over Windows-1250 bytes; they need no widget.
#include "platform/ansistring.h"

#include <memory>
#include <string_view>
#include <vector>

namespace platform {

// Lines of a file's bytes: a line ends at CR LF, a lone CR or a lone LF; a NUL
// byte ends the text; a final line end adds no empty line.
std::vector<AnsiString> SplitLines(std::string_view bytes);

// A file's bytes from lines: every line, the last one included, ends in CR LF.
std::string JoinLines(const std::vector<AnsiString>& lines);
std::string JoinLineViews(const std::vector<std::string_view>& lines);

// Bytes shared by everything that holds lines of them, never changed once
// made: a file read once is held once, by the list that shows it, by what
// is known of the file and by the search.
using SharedBytes = std::shared_ptr<const std::string>;

// Lines as views into the bytes that hold them, with no string per line.
struct SharedLines {
    std::vector<std::string_view> lines;
    std::vector<std::shared_ptr<const void>> owners; // what the views point into

    // The lines of `bytes` by SplitLines' rules, viewing into them.
    static SharedLines Of(SharedBytes bytes);
    // Strings held as the lines' owner.
    static SharedLines Own(std::vector<AnsiString> lines);
    // The lines as strings of their own.
    std::vector<AnsiString> Strings() const;
    // `more`'s lines after these.
    void Append(SharedLines&& more);
};

// SplitLines' lines as views into `bytes`, which must outlive them.
std::vector<std::string_view> LineViews(std::string_view bytes);

// A line longer than this is shown cut, with a mark that says so; its bytes
// stay as they are.
constexpr size_t ShownLineLimit = 4096;
// The line as a list shows it: itself, or its start and the mark.
AnsiString ShownLine(std::string_view line);

// The order of sorted lists: case-insensitive, in Slovak alphabetical order
// (accented letters and "ch" in their places), a space before digits and
// letters. Negative, zero or positive like strcmp.
int CompareText(std::string_view a, std::string_view b);

// Sorts lines in place in that order, keeping equal lines in their order.
void SortLines(std::vector<AnsiString>& lines);
void SortLines(std::vector<std::string_view>& lines);

} // namespace platform
