// Renumbering the group files when groups are deleted.
#include "groups/renumber.h"

#include <gtest/gtest.h>

using groups::FileMove;

namespace {

// Groups A, B, C, D with A and C deleted: velpar1.txt goes, 2, 3, 4 become
// 1, 2, 3; then C, now in velpar2.txt, goes and 3 becomes 2.
TEST(Renumber, WorkedExample) {
    const std::vector<FileMove> want = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {2, 0}, {3, 2}};
    EXPECT_EQ(groups::RenumberPlan(4, {0, 2}), want);
    EXPECT_EQ(groups::GroupShownAfter(4, {0, 2}), 1) << "D, which followed C";
}

TEST(Renumber, PlansAndTheGroupShownNext) {
    struct Case {
        const char* what;
        int groups;
        std::vector<int> deleted;
        std::vector<FileMove> plan;
        int shown;
    };
    const std::vector<Case> cases = {
        {"the middle of three", 3, {1}, {{2, 0}, {3, 2}}, 1},
        {"the last of three", 3, {2}, {{3, 0}}, 0},
        {"the only group", 1, {0}, {{1, 0}}, -1},
        {"all of three", 3, {0, 1, 2}, {{1, 0}, {2, 1}, {3, 2}, {1, 0}, {2, 1}, {1, 0}}, -1},
        {"the first two of four", 4, {0, 1}, {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {1, 0}, {2, 1}, {3, 2}}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(groups::RenumberPlan(c.groups, c.deleted), c.plan) << c.what;
        EXPECT_EQ(groups::GroupShownAfter(c.groups, c.deleted), c.shown) << c.what;
    }
}

// Group files that are missing: each step sees what the steps before it
// left, so a file moved onto a number is moved on or set aside by the later
// steps on that number, and no step moves a file that is not there.
TEST(Renumber, MovesFollowWhichFilesExist) {
    struct Case {
        const char* what;
        int groups;
        std::vector<int> deleted;
        std::set<int> existing;
        std::vector<FileMove> moves;
    };
    const std::vector<Case> cases = {
        {"every file there: the whole plan", 4, {0, 2}, {1, 2, 3, 4}, groups::RenumberPlan(4, {0, 2})},
        {"A and C of A, B, C without velpar2: C, moved to 2, is set aside",
         3,
         {0, 2},
         {1, 3},
         {{1, 0}, {3, 2}, {2, 0}}},
        {"A and B of A, B, C without velpar2: C ends in velpar1", 3, {0, 1}, {1, 3}, {{1, 0}, {3, 2}, {2, 1}}},
        {"B without its file: C moves down", 3, {1}, {1, 3}, {{3, 2}}},
        {"no files at all", 3, {0, 1}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(groups::MovesOfExistingFiles(groups::RenumberPlan(c.groups, c.deleted), c.existing), c.moves)
            << c.what;
}

// No table of a fixed size: the first of 1,000 groups moves 999 files.
TEST(Renumber, AnyNumberOfGroups) {
    const auto plan = groups::RenumberPlan(1000, {0});
    ASSERT_EQ(plan.size(), 1000u);
    EXPECT_EQ(plan.back(), (FileMove{1000, 999}));
    std::vector<int> all(150);
    for (int i = 0; i < 150; ++i) all[static_cast<size_t>(i)] = i;
    EXPECT_EQ(groups::RenumberPlan(150, all).size(), 150u * 151u / 2u);
}

} // namespace
