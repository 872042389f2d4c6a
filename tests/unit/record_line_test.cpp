// The record line that adding builds.
#include "records/record_line.h"

#include <gtest/gtest.h>

using records::BuildRecordLine;

// The text starts at offset 19 for each of these keys, so a " - " inside the key or the text needs
// no escaping, and blanks at either end survive.
TEST(RecordLine, KeyFilledToFifteenColumnsNothingTrimmed) {
    struct Case {
        const char* key;
        const char* text;
        const char* line;
    } cases[] = {
        {"abc", "hello", " abc             - hello"},   {"123456789012345", "t", " 123456789012345 - t"},
        {"", "text", "                 - text"},        {" a ", "  x  ", "  a              -   x  "},
        {"a - b", "c - d", " a - b           - c - d"},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildRecordLine(c.key, c.text), c.line) << c.key;
    EXPECT_EQ(BuildRecordLine("abc", "hello").size(), 24u); // 1 + 15 + 3 + 5
    // An empty key still fills its columns: 1 + 15 + 3 + 54.
    EXPECT_EQ(BuildRecordLine("", std::string(54, 'x')).size(), 73u);
}
