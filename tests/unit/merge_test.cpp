// Merging what two computers changed: the conflict copies' names, group
// files as multisets of lines, the group names by place, and a group found
// again after another computer renumbered them.
#include "storage/line_merge.h"
#include "storage/sync_names.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<AnsiString>;

// Two kinds of marks are cut out of a name, ".sync-conflict-" with date, time and id, and a
// bracketed "conflicted copy", and what follows the mark is kept: "NASTAV1" + ".ANO". The date
// must have its eight digits ("-2026-" is refused), and something must stand before the mark.
TEST(Merge, ConflictCopiesAreKnownByTheirNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"velpar1.sync-conflict-20261225-101010-ABCDEFG.txt", "velpar1.txt"},
        {"ALIAS.sync-conflict-20261225-101010-ABCDEFG", "ALIAS"},
        {"NASTAV1.sync-conflict-20261225-101010-Q7XQ2LM.ANO", "NASTAV1.ANO"},
        {"velpar.sync-conflict-20261225-101010-ABCDEFG.journal", "velpar.journal"},
        {"velpar12 (conflicted copy 2026-12-25 101010).txt", "velpar12.txt"},
        {"ALIAS (conflicted copy 2026-12-25 101010)", "ALIAS"},
        {"velpar2 (Peter's conflicted copy 2026-12-25).txt", "velpar2.txt"},
        {"velpar2 (Peter's conflicted copy 2026-12-25 (1)).txt", "velpar2.txt"},
        // Not conflict copies.
        {"velpar1.txt", nullptr},
        {"ALIAS.zaloha", nullptr},
        {"velpar1.sync-conflict-2026-101010-ABCDEFG.txt", nullptr},
        {".syncthing.velpar1.txt.tmp", nullptr},
        {"~syncthing~velpar1.txt.tmp", nullptr},
        {"velpar1 (copy).txt", nullptr},
        {".sync-conflict-20261225-101010-ABCDEFG.txt", nullptr},
    };
    for (const auto& [name, original] : cases) {
        const auto got = storage::ConflictCopyOf(name);
        if (original)
            EXPECT_EQ(got.value_or("<none>"), original) << name;
        else
            EXPECT_FALSE(got) << name << " -> " << *got;
    }
}

// Counts matter: a group may hold a line twice.
TEST(Merge, GroupFilesMergeAsMultisetsOfLines) {
    struct Case {
        const char* what;
        Lines base, mine, theirs, merged;
    };
    const Case cases[] = {
        {"both add", {"a"}, {"a", "m"}, {"a", "t"}, {"a", "t", "m"}},
        {"the same line added on both sides: one change", {"a"}, {"a", "x"}, {"a", "x"}, {"a", "x"}},
        {"two copies added on one side", {"a"}, {"a", "x", "x"}, {"a"}, {"a", "x", "x"}},
        {"a base older than both: nothing doubled", {}, {"y", "y2"}, {"y", "x"}, {"y", "x", "y2"}},
        {"a deletion here, an add there", {"a", "b"}, {"a"}, {"a", "b", "t"}, {"a", "t"}},
        {"one of two equal lines deleted", {"x", "x", "y"}, {"x", "y"}, {"x", "x", "y", "t"}, {"x", "y", "t"}},
        {"deleted on both sides", {"a", "b"}, {"a"}, {"a"}, {"a"}},
        {"a line edited here, deleted there", {"a", "b"}, {"a", "b2"}, {"a"}, {"a", "b2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(storage::MergeLines(c.base, c.mine, c.theirs), c.merged) << c.what;
    EXPECT_EQ(storage::UnionLines({"a", "x", "x"}, {"x", "b", "x", "x"}), (Lines{"a", "x", "x", "b", "x"}));
    EXPECT_EQ(storage::Without({"a", "x", "x", "b"}, {"x", "b", "c"}), (Lines{"a", "x"}));
    EXPECT_TRUE(storage::SameLines({"a", "x", "x"}, {"x", "a", "x"}));
    EXPECT_FALSE(storage::SameLines({"a", "x", "x"}, {"a", "a", "x"}));
}

TEST(Merge, GroupNamesMergeByPlaceOnlyWhereSafe) {
    struct Case {
        const char* what;
        std::optional<Lines> base;
        Lines ours, theirs;
        // No value means that the names are not merged at all, which is not the same as an empty
        // list.
        std::optional<Lines> merged;
    };
    // Each place is compared with the same place in the base, and places past the base's end are
    // new groups. That breaks down once a group is deleted: with A gone, B stands in place 0 and
    // would pass for a rename of A, so that row expects no merge. Without a base only a list that
    // begins with the whole other one can be taken.
    const Case cases[] = {
        {"theirs only", Lines{"A", "B"}, {"A", "B"}, {"A", "Bee"}, Lines{"A", "Bee"}},
        {"a rename on each side", Lines{"A", "B"}, {"Aa", "B"}, {"A", "Bb"}, Lines{"Aa", "Bb"}},
        {"one place renamed twice", Lines{"A", "B"}, {"A1", "B"}, {"A2", "B"}, std::nullopt},
        {"a new group and a rename", Lines{"A", "B"}, {"A", "B", "C"}, {"A", "Bee"}, Lines{"A", "Bee", "C"}},
        {"a new group on each side", Lines{"A"}, {"A", "B"}, {"A", "C"}, std::nullopt},
        {"the same new group on both", Lines{"A"}, {"A", "Velpar2"}, {"A", "Velpar2"}, Lines{"A", "Velpar2"}},
        {"a group deleted on one side, renamed on the other", Lines{"A", "B"}, {"B"}, {"A", "Bee"}, std::nullopt},
        {"no base, one extends the other", std::nullopt, {"A"}, {"A", "B"}, Lines{"A", "B"}},
        {"no base, different", std::nullopt, {"A", "X"}, {"A", "B"}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(storage::MergeNames(c.base, c.ours, c.theirs), c.merged) << c.what;
}

TEST(Merge, AGroupIsFoundAgainByItsNameAndNeighbours) {
    struct Case {
        const char* what;
        Lines before;
        int was;
        Lines now;
        int found;
    };
    // Places count from 0, and -1 means gone. In the row with two A's the wanted one stood between
    // Y and Z; now the A in place 1 has X and A beside it and the one in place 2 has A and Z, so 2
    // is found. A renamed group is not guessed from its place, though place 1 still exists.
    const Case cases[] = {
        {"the group before it deleted", {"A", "B", "C"}, 2, {"B", "C"}, 1},
        {"itself deleted", {"A", "B", "C"}, 1, {"A", "C"}, -1},
        {"renamed elsewhere: gone by name", {"A", "B"}, 1, {"A", "Bee"}, -1},
        {"a name twice: the one with its neighbours", {"X", "A", "Y", "A", "Z"}, 3, {"X", "A", "A", "Z"}, 2},
        {"a name twice, the first", {"X", "A", "Y", "A", "Z"}, 1, {"X", "A", "Y", "A"}, 1},
        {"a new group before it", {"A", "B"}, 1, {"N", "A", "B"}, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(storage::FindGroupAgain(c.before, c.was, c.now), c.found) << c.what;
}

} // namespace
