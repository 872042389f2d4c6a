// Which files to import are read as UTF-8 and which byte for byte.
#include "import/import_text.h"

#include <gtest/gtest.h>

using importing::ImportedText;

TEST(ImportedText, UtfEightWithSlovakLettersBecomesWindows1250) {
    struct Case {
        const char* why;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"Slovak letters", "\xC5\xA1\xC3\xA1rka \xC4\xBE\x61n\r\n", "\x9a\xE1rka \xBE\x61n\r\n"},
        {"the euro sign and a dash", "5 \xE2\x82\xAC \xE2\x80\x93 x", "5 \x80 \x96 x"},
        {"a byte-order mark is dropped", "\xEF\xBB\xBF\xC4\x8D", "\xE8"},
        {"a mark before ASCII alone",
         "\xEF\xBB\xBF"
         "abc",
         "abc"},
        {"ASCII stays", "plain\nlines\r\n", "plain\nlines\r\n"},
        {"the text ends at a NUL",
         std::string("\xC5\xBE"
                     "a\0\xFF\xFE",
                     5),
         "\x9E"
         "a"},
        {"an empty file", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ImportedText(c.bytes), c.text) << c.why;
}

TEST(ImportedText, EverythingElseIsTakenByteForByte) {
    const std::string cases[] = {
        "\x9a\xE1rka \xBE\x61n",            // Windows-1250 already
        "\xC5\xA1 and \xD0\xB6",            // UTF-8 with a Cyrillic letter the code page lacks
        "emoji \xF0\x9F\x98\x80",           // beyond the code page
        "\xC0\xAF",                         // an overlong slash
        "\xED\xA0\x80",                     // a surrogate
        "\xF4\x90\x80\x80",                 // past U+10FFFF
        "cut \xC5",                         // a sequence cut short
        "\xC5\xA1\x80",                     // a lone continuation byte
        std::string("\x81\x00\xC5\xA1", 4), // ... and the NUL still ends it
    };
    for (const std::string& c : cases) {
        const std::string before = c.substr(0, c.find('\0'));
        EXPECT_EQ(ImportedText(c), before) << testing::PrintToString(c);
    }
}

TEST(ImportedText, LongLinesStayWhole) {
    const std::string line(120, 'x');
    const std::string utf8 = line + "\xC5\xA1" + line;
    EXPECT_EQ(ImportedText(utf8), line + "\x9a" + line);
}
