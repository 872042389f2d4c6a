// The line rules of reading and writing files.
#include "platform/text_lines.h"

#include <gtest/gtest.h>

using platform::JoinLines;
using platform::SplitLines;
using Lines = std::vector<AnsiString>;

TEST(SplitLines, LineEndsNulAndFinalLineEnd) {
    struct Case {
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\n\r", {"a", ""}},     // LF ends "a", the lone CR an empty line
        {"a\r\n\r\n", {"a", ""}}, // only the last line end adds nothing
        {"\r\n", {""}},
        {"\n\n\n", {"", "", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {std::string("a\0b\r\nc", 6), {"a"}}, // NUL ends the text
        {std::string("\0x", 2), {}},
        {"  lead and trail  \r\n", {"  lead and trail  "}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.bytes), c.lines) << "bytes: " << c.bytes;
}

TEST(SplitLines, HighBytesStayAsTheyAre) {
    std::string all;
    for (int b = 0x80; b <= 0xFF; ++b) all.push_back(static_cast<char>(b));
    const Lines lines = SplitLines(all + "\r\n" + all);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], all);
    EXPECT_EQ(JoinLines(lines), all + "\r\n" + all + "\r\n");
}

TEST(JoinLines, EveryLineEndsInCrLf) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// Views into a file's bytes are the lines SplitLines makes of them, and
// joined they give the bytes JoinLines gives.
TEST(LineViews, TheLinesOfSplitLines) {
    const std::string cases[] = {
        "",
        "a",
        "a\r\n",
        "a\r\nb",
        "a\rb\r",
        "a\nb\n",
        "a\n\r",
        "a\r\n\r\n",
        "\r\n",
        "\n\n\n",
        "a\r\r\nb",
        "\r",
        "x\xE1\r\ny\n",
        std::string("a\0b\r\nc", 6),
        std::string("\0x", 2),
    };
    for (const std::string& bytes : cases) {
        const std::vector<std::string_view> views = platform::LineViews(bytes);
        EXPECT_EQ(Lines(views.begin(), views.end()), SplitLines(bytes)) << "bytes: " << bytes;
        EXPECT_EQ(platform::JoinLineViews(views), JoinLines(SplitLines(bytes)));
        const auto shared = platform::SharedLines::Of(std::make_shared<const std::string>(bytes));
        EXPECT_EQ(shared.Strings(), SplitLines(bytes));
    }
}

// Lines longer than a list lays out at once are shown cut, saying so and
// how long they are; the rest as they are.
TEST(ShownLine, OnlyAVeryLongLineIsCut) {
    const std::string limit(platform::ShownLineLimit, 'x');
    EXPECT_EQ(platform::ShownLine(""), "");
    EXPECT_EQ(platform::ShownLine(limit), limit);
    const std::string longer = limit + "yz";
    const AnsiString shown = platform::ShownLine(longer);
    EXPECT_EQ(shown.substr(0, limit.size()), limit);
    EXPECT_NE(shown.find(platform::Cp1250("skrátené")), std::string::npos) << shown.substr(limit.size());
    EXPECT_NE(shown.find(std::to_string(longer.size())), std::string::npos);
    EXPECT_EQ(shown.find('y'), std::string::npos);
}
