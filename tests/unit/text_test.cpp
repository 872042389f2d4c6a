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

// What a paste keeps of characters the code page lacks: the nearest letter
// without the accent, else nothing; `|` marks the cursor before and after.
TEST(Cp1250, CharactersOutsideTheCodePageBecomeTheirNearestLetter) {
    const std::pair<const char*, const char*> cases[] = {
        {"Zürich, Øresund|", "Zürich, Oresund|"},
        {"Ærøskøbing|", "AEroskobing|"},
        {"Œuvre, Þór, Ðað|", "OEuvre, Thór, Dad|"},
        {"Ħal Tarxien, Ŧ, ı|", "Hal Tarxien, T, i|"},
        {"ǒ ǎ ȘȚ ș ğ ñ å|", "o a ST s g n a|"}, // decomposed, the accent left out
        {"ﬁle Ａ ① ½|x", "file A 1 |x"},        // compatibility forms; ½ has none that fits
        {"a😀b|c", "ab|c"},                      // emoji go
        {"👍🏽|", "|"},                     // with its skin tone
        {"ab|😀", "ab|"},
        {"αβγ ж 中|", "  |"},                       // no letter without accent: dropped
        {"Pra\u0301ca|", "Práca|"},                 // an accent apart joins its letter
        {"x\u0301|", "x|"},                         // ... where the code page has the pair
        {"Łódź Đ đ ß ő ű €|", "Łódź Đ đ ß ő ű €|"}, // all in the code page: unchanged
        {"\u200B|", "|"},                           // zero width space
        {"\u2003|", " |"},                          // em space
    };
    for (const auto& [in, want] : cases) {
        QString text = QString::fromUtf8(in);
        int pos = static_cast<int>(text.indexOf('|'));
        text.remove(pos, 1);
        QString got = platform::NearestHoldable(text, &pos);
        EXPECT_TRUE(platform::CanHold(got)) << in;
        got.insert(pos, '|');
        EXPECT_EQ(got.toStdString(), want) << in;
    }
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

// However the lines stand (in order, in a few runs, in none), the sort is a
// stable sort by CompareText: equal lines keep their order.
TEST(SortLines, EqualsAStableSortByCompareText) {
    std::mt19937 rng(11);
    // Letters, "ch", accents, case, and bytes only the collator can weigh
    // (soft hyphen, ß, the ellipsis, a control character).
    const char* pieces[] = {"a", "A", "\xE1", "\xE4", "c",    "C",    "h",    "ch", "Ch", "\xE8", "z", "\x9E",
                            "1", " ", "-",    "\xAD", "\xDF", "\x85", "\x01", "ss", "o",  "\xF4", "l", "\xBE"};
    const auto line = [&] {
        AnsiString l;
        const size_t n = 1 + rng() % 8;
        for (size_t i = 0; i < n; ++i) l += pieces[rng() % std::size(pieces)];
        return l;
    };
    // 70,000 lines in no order are sorted in three pieces side by side,
    // merged in two rounds, one carrying a piece over; 200,000 in up to ten,
    // whose pairs are merged in stretches side by side.
    const std::pair<size_t, size_t> cases[] = {{5000, 1}, {5000, 3}, {5000, 5000}, {70000, 70000}, {200000, 200000}};
    for (const auto& [count, runs] : cases) {
        std::vector<AnsiString> lines;
        for (size_t i = 0; i < count; ++i) lines.push_back(line());
        // `runs` stretches, each in order.
        const size_t per = lines.size() / runs;
        for (size_t r = 0; r < runs && per > 1; ++r)
            std::stable_sort(lines.begin() + static_cast<std::ptrdiff_t>(r * per),
                             lines.begin() + static_cast<std::ptrdiff_t>((r + 1) * per),
                             [](auto& a, auto& b) { return platform::CompareText(a, b) < 0; });
        std::vector<AnsiString> want = lines;
        std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return platform::CompareText(a, b) < 0; });
        platform::SortLines(lines);
        EXPECT_EQ(lines, want) << count << " lines, " << runs << " runs";
    }
}
