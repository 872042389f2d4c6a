// The printed listings and the sheet estimate.
#include "printing/listing.h"

#include <gtest/gtest.h>

using printing::Group;

namespace {

TEST(Listing, HeadersAndTheirUnderlines) {
    const auto block = [](const AnsiString& header) {
        std::vector<AnsiString> listing;
        printing::AppendBlock(listing, header, {" a"});
        return listing;
    };
    EXPECT_EQ(block(printing::GroupHeader(3, "Velpar1", "28.1.2004")),
              (std::vector<AnsiString>{"( 3 ) Velpar1 ( 28.1.2004 )", std::string(27, '-'), " a"}));
    // The found header keeps two blanks where a group's name would stand.
    const AnsiString found = printing::FoundHeader(12, "28.1.2004");
    EXPECT_EQ(found, "( 12 )  ( 28.1.2004 )");
    EXPECT_EQ(found.size(), 21u);
    EXPECT_EQ(block(found)[1], std::string(21, '-'));
    // Windows-1250 letters count one each.
    EXPECT_EQ(block(printing::GroupHeader(0,
                                          "Pr\xE1"
                                          "ca",
                                          "1.2.2026"))[1]
                  .size(),
              24u);
}

TEST(Listing, PrintAllAndPrintSelected) {
    const std::vector<Group> groups = {{"A", {"a1", "a2"}}, {"B", {}}, {"C", {"c1", "c2", "c3", "c4", "c5"}}};
    const auto all = printing::GroupsListing(groups, "d", true);
    EXPECT_EQ(all.size(), 16u) << "5 + 3 + 8 lines";
    const std::vector<AnsiString> empty = {"( 0 ) B ( d )", std::string(13, '-'), ""};
    EXPECT_EQ(std::vector<AnsiString>(all.begin() + 5, all.begin() + 8), empty) << "an empty group";
    EXPECT_EQ(all.back(), "") << "an empty line after the last block too";

    const auto selected = printing::GroupsListing(groups, "d", false);
    EXPECT_EQ(selected.size(), 13u) << "4 + 2 + 7 lines";
    EXPECT_EQ(selected[4], "( 0 ) B ( d )") << "a header right under the last line before it";
}

TEST(Listing, FoundLinesAsOneBlock) {
    const auto listing = printing::FoundListing({"G  ->   x", "G  ->   y"}, "d");
    EXPECT_EQ(listing, (std::vector<AnsiString>{"( 2 )  ( d )", std::string(12, '-'), "G  ->   x", "G  ->   y"}));
}

TEST(Listing, SheetEstimate) {
    const std::pair<long long, long long> cases[] = {{0, 0}, {1, 1}, {16, 1}, {74, 1}, {75, 2}, {148, 2}, {149, 3}};
    for (const auto& [lines, sheets] : cases) EXPECT_EQ(printing::SheetEstimate(lines), sheets) << lines;
}

// A line longer than the sheet is wide takes as many printed lines as it
// wraps into; an empty line takes one.
TEST(Listing, PrintedLinesCountWrappedLines) {
    struct Case {
        std::vector<AnsiString> listing;
        long long columns, printed;
    };
    const Case cases[] = {
        {{}, 80, 0},
        {{"", "a", std::string(80, 'x')}, 80, 3},
        {{std::string(81, 'x')}, 80, 2},
        {{std::string(160, 'x'), std::string(161, 'x')}, 80, 5},
        {{"abc"}, 0, 3}, // no width at all: a character a line
    };
    for (const Case& c : cases) EXPECT_EQ(printing::PrintedLines(c.listing, c.columns), c.printed) << c.columns;
}

} // namespace
