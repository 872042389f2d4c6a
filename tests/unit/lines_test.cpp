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
