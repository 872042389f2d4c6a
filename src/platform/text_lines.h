#pragma once
// The rules by which lines are read from and written to files and kept in
// order. Plain functions over Windows-1250 bytes; they need no widget.
#include "platform/ansistring.h"

#include <string_view>
#include <vector>

namespace platform {

// Lines of a file's bytes: a line ends at CR LF, a lone CR or a lone LF; a NUL
// byte ends the text; a final line end adds no empty line.
std::vector<AnsiString> SplitLines(std::string_view bytes);

// A file's bytes from lines: every line, the last one included, ends in CR LF.
std::string JoinLines(const std::vector<AnsiString>& lines);

// The order of sorted lists: case-insensitive, in Slovak alphabetical order
// (accented letters and "ch" in their places), a space before digits and
// letters. Negative, zero or positive like strcmp.
int CompareText(std::string_view a, std::string_view b);

// Sorts lines in place in that order, keeping equal lines in their order.
void SortLines(std::vector<AnsiString>& lines);

} // namespace platform
