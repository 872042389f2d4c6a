// The search's results made line by line as the list asks for them: the
// same lines, in the same order, as making them all at once.
#include "search/fold.h"
#include "search/results.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(Results, EachLineAsAllAtOnceWouldMakeIt) {
    struct Group {
        const char* name;
        const char* file;
    };
    const Group groups[] = {
        {"Pr\xE1\x63\x61", " kos\r\n auto\r\n kohut\r\n"},
        {"Pr\xE1zdna", ""},
        {"Nikde", " bez\r\n"},
        {"Domov", " Kocka\n koza"},
        {"Koniec", " ko"},
    };
    const AnsiString needle = search::FoldText("ko");
    search::Results results;
    std::vector<AnsiString> eager;
    for (const auto& g : groups) {
        auto text = std::make_shared<const search::FoldedText>(g.file);
        std::vector<std::uint32_t> lines;
        text->FindLines(needle, lines);
        for (std::uint32_t l : lines) eager.push_back(search::ResultLine(g.name, text->Line(l)));
        results.AddGroup(g.name, text, std::move(lines));
    }
    ASSERT_EQ(results.Count(), static_cast<int>(eager.size()));
    ASSERT_EQ(eager.size(), 5u);
    // Asked for out of order, as a list scrolled back and forth asks.
    for (int i : {4, 0, 3, 1, 2, 0, 4}) EXPECT_EQ(results.Line(i), eager[static_cast<size_t>(i)]) << "line " << i;
    EXPECT_THROW(results.Line(5), std::out_of_range);
    EXPECT_THROW(results.Line(-1), std::out_of_range);
    EXPECT_EQ(search::Results().Count(), 0);
}

} // namespace
