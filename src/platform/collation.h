#pragma once
// The Slovak order of sorted lists, fast: the same answer as the collator
// behind CompareText, for a fraction of its cost on typical lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Compares Windows-1250 text case-insensitively in Slovak alphabetical order;
// negative, zero or positive with the very sign of the Slovak QCollator
// (case-insensitive, punctuation counted, no numeric mode) on the decoded text.
int CompareSlovak(std::string_view a, std::string_view b);

// The base-letter classes of a text's units, in order, as CompareSlovak
// walks them, appended to `out`. They end with the text (`whole` true) or
// before its first unit that only the collator can weigh, or after `limit`
// units. Where two texts' keys first differ, the smaller class is the smaller
// text; a whole key that is a beginning of a longer key is the smaller text
// too; in every other case CompareSlovak must decide.
void AppendSlovakKey(std::string_view text, std::vector<std::uint16_t>& out, bool& whole, size_t limit);

// The table of classes the two above walk, as the C++ source of
// platform/collation_table.inc: the one built in (`learned` false), or the
// one this machine's Slovak collator teaches now, which takes some 10 ms.
std::string SlovakTableSource(bool learned);

} // namespace platform
