#pragma once
// Merging two changes of one group file. Records are lines, and a group may
// hold equal lines more than once, so a version is a multiset of lines.
#include "platform/ansistring.h"

#include <vector>

namespace storage {

// `theirs` with the change from `base` to `mine` applied to it: a line whose
// count fell from base to mine is removed from theirs that many times (as
// far as theirs still holds it), a line whose count rose is added that many
// times. Theirs keeps its order; added lines follow in mine's order.
std::vector<AnsiString> MergeLines(const std::vector<AnsiString>& base, const std::vector<AnsiString>& mine,
                                   const std::vector<AnsiString>& theirs);

} // namespace storage
