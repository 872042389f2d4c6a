// Names and one-line formats of the data directory's files.
#include "storage/data_files.h"

#include <gtest/gtest.h>

#include <limits>

using namespace storage;

// The folder is appended even to a path that ends in a slash, hence three slashes for the root.
// Group indexes count from 0 but file names from 1: index 11 is velpar12.txt.
TEST(DataFiles, PathsAreJoinedAsTheyStand) {
    EXPECT_EQ(DataDirOf("/home/u/notes"), "/home/u/notes//DATA//");
    EXPECT_EQ(DataDirOf("/"), "///DATA//");
    EXPECT_EQ(GroupFilePath("d//DATA//", 0), "d//DATA//velpar1.txt");
    EXPECT_EQ(GroupFilePath("d//DATA//", 11), "d//DATA//velpar12.txt");
}

// The first digit is stay-on-top, the second the tray. Only an exact digit, space, digit is
// accepted; otherwise both options take their defaults, on top and no tray. So "0 0 " with its
// trailing space gives true and false, not two falses.
TEST(DataFiles, WindowOptionsLine) {
    struct Case {
        const char* line;
        bool top, tray;
    } cases[] = {
        {"1 1", true, true}, {"0 0", false, false}, {"0 1", false, true}, {"1 0", true, false},  {"x", true, false},
        {"", true, false},   {"0 0 ", true, false}, {"00", true, false},  {" 0 1", true, false},
    };
    for (const auto& c : cases) {
        const WindowOptions o = ParseWindowOptions(c.line);
        EXPECT_EQ(o.stayOnTop, c.top) << '"' << c.line << '"';
        EXPECT_EQ(o.minimiseToTray, c.tray) << '"' << c.line << '"';
    }
    EXPECT_EQ(WindowOptionsText(true, true), "1 1");
    EXPECT_EQ(WindowOptionsText(true, false), "1 0");
    EXPECT_EQ(WindowOptionsText(false, true), "0 1");
    EXPECT_EQ(WindowOptionsText(false, false), "0 0");
}

// Leading blanks and a sign are skipped, then digits count up to the first other character; with
// no digits the result is 0. Numbers too large stop at the limit, and negative ones at -big, one
// above the type's minimum.
TEST(DataFiles, GroupNumberReadLeniently) {
    constexpr long long big = std::numeric_limits<long long>::max();
    struct Case {
        const char* line;
        long long number;
    } cases[] = {
        {"7", 7},
        {"2abc", 2},
        {"  3", 3},
        {"\t+4x", 4},
        {"-2", -2},
        {"", 0},
        {"abc", 0},
        {"+", 0},
        {"0012", 12},
        {"1 2", 1},
        {"99999999999999999999999", big},
        {"-99999999999999999999999", -big},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseGroupNumber(c.line), c.number) << '"' << c.line << '"';
}

// The number counts from 1 and the index from 0, held to the groups there are: 7 of 3 gives 2, -5
// gives 0. With no groups the result is still 0, which then names no group.
TEST(DataFiles, CurrentGroupStaysWithinTheGroups) {
    struct Case {
        long long number;
        int groups, index;
    } cases[] = {
        {1, 3, 0},
        {2, 3, 1},
        {3, 3, 2},
        {7, 3, 2},
        {0, 3, 0},
        {-5, 3, 0},
        {std::numeric_limits<long long>::max(), 3, 2},
        {1, 1, 0},
        {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CurrentGroupFor(c.number, c.groups), c.index) << c.number << " of " << c.groups;
}
