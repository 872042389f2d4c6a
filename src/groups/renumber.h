#pragma once
// How the group files are renumbered when groups are deleted, so that the
// remaining groups are again held in velpar1.txt up to velpar<n>.txt.
#include <set>
#include <vector>

namespace groups {

// One step: the file numbered `from` gets the number `to`; `to` 0 sets the
// file of a deleted group aside.
struct FileMove {
    int from;
    int to;
    bool operator==(const FileMove&) const = default;
};

// The steps, in the order they are made, for deleting the groups at the
// 0-based positions `deleted` (ascending, no repeats) of `groups` groups:
// for each, its file is set aside and every later file moves down one.
std::vector<FileMove> RenumberPlan(int groups, const std::vector<int>& deleted);

// The steps of `plan` that move a file, given the file numbers that exist
// before the first step. Existence is followed step by step: a group without
// a file has nothing to move, and a later step on its number finds what an
// earlier step moved there.
std::vector<FileMove> MovesOfExistingFiles(const std::vector<FileMove>& plan, std::set<int> existing);

// The 0-based group to show after the deletion: the one that followed the
// last deleted group, else the first, else -1 when none is left.
int GroupShownAfter(int groups, const std::vector<int>& deleted);

} // namespace groups
