// Windows-1250 text at the widget boundary, and the order of sorted lists.
#include "platform/ansistring.h"
#include "platform/text_lines.h"
#include "records/record_line.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using platform::Cp1250;

TEST(Cp1250, SlovakLettersConvertBothWays) {
    const QString slovak = QString::fromUtf8("ľščťžýáíéúäôňĺŕď ĽŠČŤŽÝÁÍÉÚÄÔŇĹŔĎ €");
    AnsiString bytes;
    ASSERT_TRUE(platform::FromQt(slovak, bytes));
    EXPECT_EQ(bytes.size(), static_cast<size_t>(slovak.size())) << "one byte per character";
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xBE); // ľ
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x9A); // š
    EXPECT_EQ(platform::ToQt(bytes), slovak);
}

TEST(Cp1250, CharactersOutsideTheCodePageAreRefused) {
    AnsiString out = "kept";
    for (const char* s : {"ж", "😀", "a中b"}) {
        EXPECT_FALSE(platform::CanHold(QString::fromUtf8(s))) << s;
        EXPECT_FALSE(platform::FromQt(QString::fromUtf8(s), out)) << s;
    }
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(platform::CanHold(QString::fromUtf8("öüß")));
}

namespace {
int cmp(const char* a, const char* b) { return platform::CompareText(Cp1250(a), Cp1250(b)); }
} // namespace

TEST(Collation, SlovakOrderSpaceFirstCaseIgnored) {
    // Each pair: first sorts before second.
    const std::pair<const char*, const char*> before[] = {
        {" z", "0"}, {"0", "a"},  {" ", "a"},  {"a", "á"},   {"á", "b"}, {"c", "č"},
        {"č", "d"},  {"h", "ch"}, {"ch", "i"}, {"hz", "ch"}, {"s", "š"}, {"š", "t"},
        {"z", "ž"},  {"l", "ľ"},  {"o", "ô"},  {"a", "B"},   {"A", "b"}, {"ab ", "abc"},
    };
    for (const auto& [a, b] : before) {
        EXPECT_LT(cmp(a, b), 0) << a << " < " << b;
        EXPECT_GT(cmp(b, a), 0) << b << " > " << a;
    }
    EXPECT_EQ(cmp("Práca", "PRÁCA"), 0);
    EXPECT_EQ(cmp("žltý", "ŽLTÝ"), 0);
}

TEST(Collation, RecordsOrderByKeyThenText) {
    using records::BuildRecordLine;
    const AnsiString empty = BuildRecordLine("", "zzz");
    const AnsiString ab = BuildRecordLine("ab", "zzz");
    const AnsiString abc = BuildRecordLine("abc", "aaa");
    const AnsiString abcLater = BuildRecordLine("abc", "bbb");
    EXPECT_LT(platform::CompareText(empty, ab), 0) << "empty key first";
    EXPECT_LT(platform::CompareText(ab, abc), 0) << "shorter key before the longer one it begins";
    EXPECT_LT(platform::CompareText(abc, abcLater), 0) << "equal keys by text";
}

