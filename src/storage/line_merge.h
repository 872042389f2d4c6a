#pragma once
// Merging two changes of one group file. Records are lines, and a group may
// hold equal lines more than once, so a version is a multiset of lines.
#include "platform/ansistring.h"

#include <optional>
#include <vector>

namespace storage {

// Two versions of a group file merged over their base: a line whose count
// fell on a side was deleted there, that many times; a line whose count
// rose was added. Where both sides made the same change it counts once.
// Theirs keeps its order; the lines only mine has follow in mine's order.
std::vector<AnsiString> MergeLines(const std::vector<AnsiString>& base, const std::vector<AnsiString>& mine,
                                   const std::vector<AnsiString>& theirs);

// Two versions with no common base: every line of either, as often as the
// version that holds it more often; `a`'s order, then what only `b` adds.
std::vector<AnsiString> UnionLines(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b);
// The same lines as often, in any order.
bool SameLines(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b);

// Changes made to a group applied again to a version of it: each added
// line put in until the version holds it as often as it was added, each
// deleted line taken out once. True where that changed the version.
bool ApplyChanges(std::vector<AnsiString>& lines, const std::vector<AnsiString>& added,
                  const std::vector<AnsiString>& deleted);

// The lines of `a` less those of `b`, counted: a line twice in `a` and
// once in `b` stays once.
std::vector<AnsiString> Without(const std::vector<AnsiString>& a, const std::vector<AnsiString>& b);

// Two versions of the group names (ALIAS), a group being its place in the
// list. Merged only where that is safe: one side unchanged; or both of the
// base's length, no place changed differently on the two sides; or one side
// appending groups to the base and the other renaming within it. Without a
// base, one version must extend the other. Nothing where it is not safe.
std::optional<std::vector<AnsiString>> MergeNames(const std::optional<std::vector<AnsiString>>& base,
                                                  const std::vector<AnsiString>& ours,
                                                  const std::vector<AnsiString>& theirs);

// Where a group stands in `now` that stood at `was` in `before`: found by
// its name, and where the name is there more than once, by its neighbours;
// -1 when it is gone.
int FindGroupAgain(const std::vector<AnsiString>& before, int was, const std::vector<AnsiString>& now);

} // namespace storage
