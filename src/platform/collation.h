#pragma once
// The Slovak order of sorted lists, fast: the same answer as the collator
// behind CompareText, for a fraction of its cost on typical lines.
#include <string_view>

namespace platform {

// Compares Windows-1250 text case-insensitively in Slovak alphabetical order;
// negative, zero or positive with the very sign of the Slovak QCollator
// (case-insensitive, punctuation counted, no numeric mode) on the decoded text.
int CompareSlovak(std::string_view a, std::string_view b);

} // namespace platform
