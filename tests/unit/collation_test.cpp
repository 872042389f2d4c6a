// The fast Slovak comparison against the collator it stands in for: the very
// sign on every input, be it settled by the table or handed back.
#include "platform/ansistring.h"
#include "platform/collation.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

using platform::CompareSlovak;
using platform::Cp1250;

namespace {

// The collator sorted lists have always used, set up here on its own.
const QCollator& collator() {
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::Slovak, QLocale::Slovakia));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        k.setIgnorePunctuation(false);
        k.setNumericMode(false);
        return k;
    }();
    return c;
}

int reference(const std::string& a, const std::string& b) {
    return collator().compare(platform::ToQt(a), platform::ToQt(b));
}

int sign(int v) { return (v > 0) - (v < 0); }

std::string shown(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Checks many pairs, both ways round, and reports the first few that differ
// rather than one failure per pair.
class Disagreements {
public:
    void check(const std::string& a, const std::string& b) {
        ++checked_;
        for (int way = 0; way < 2; ++way) {
            const std::string& x = way ? b : a;
            const std::string& y = way ? a : b;
            const int want = sign(reference(x, y));
            const int got = sign(CompareSlovak(x, y));
            if (got == want) continue;
            if (found_.size() < 10)
                found_.push_back(shown(x) + " vs " + shown(y) + ": " + std::to_string(got) + ", collator " +
                                 std::to_string(want));
            ++count_;
        }
    }
    ::testing::AssertionResult none() const {
        if (count_ == 0) return ::testing::AssertionSuccess() << checked_ << " pairs";
        auto r = ::testing::AssertionFailure() << count_ << " disagreements in " << checked_ << " pairs:";
        for (const auto& f : found_) r << "\n  " << f;
        return r;
    }

private:
    std::vector<std::string> found_;
    long count_ = 0;
    long checked_ = 0;
};

void sortByCollator(std::vector<std::string>& v) {
    // Decoded once, not at every comparison.
    std::vector<std::pair<QString, std::string>> keyed;
    for (auto& s : v) keyed.emplace_back(platform::ToQt(s), std::move(s));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return collator().compare(a.first, b.first) < 0; });
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::move(keyed[i].second);
}

} // namespace

TEST(CompareSlovak, SlovakOrder) {
    struct Case {
        const char* a;
        const char* b;
        int order; // sign of a against b
    };
    const Case cases[] = {
        {"h", "ch", -1},       {"hz", "ch", -1},   {"ch", "i", -1},     {"cukor", "chlieb", -1},
        {"c", "č", -1},        {"cz", "č", -1},    {"č", "d", -1},      {"Chata", "CHATA", 0},
        {"cH", "ch", 0},       {"Abc", "aBC", 0},  {"žltý", "ŽLTÝ", 0}, {"a", "á", -1},
        {"á", "ab", -1},       {"az", "á", 1},     {"á", "ä", -1},      {"az", "ä", -1}, // ä is a letter, á is not
        {"ä", "b", -1},        {"oz", "ô", -1},    {"o", "ö", -1},      {"rz", "ř", -1},
        {"ł", "lz", -1},       {"đ", "dz", -1},    {"dz", "dž", -1},    {"sz", "š", -1},
        {"ss", "ß", -1},       {"ß", "ssa", -1},   {"...", "…", 0},     {"TM", "™", 0},
        {" z", "0", -1},       {"-", "0", -1},     {"a ", "a-", -1},    {"a b", "ab", -1},
        {"9", "a", -1},        {"ž", "µ", -1},     {"l·a", "la", 1},    {"l·", "l\t", -1}, // "l·" is one l
        {"a\u00ADb", "ab", 0}, {"\u00A0", " ", 0}, {"", "\u00AD", -1}, // Qt puts empty text first, even before the
                                                                       // ignorable
    };
    for (const auto& c : cases) {
        const std::string a = Cp1250(c.a), b = Cp1250(c.b);
        EXPECT_EQ(sign(reference(a, b)), c.order) << c.a << " vs " << c.b << ": the collator itself";
        EXPECT_EQ(sign(CompareSlovak(a, b)), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(CompareSlovak(b, a)), -c.order) << c.b << " vs " << c.a;
    }
}

TEST(CompareSlovak, EveryPairOfSingleBytes) {
    Disagreements d;
    for (int x = 0; x < 256; ++x)
        for (int y = x; y < 256; ++y)
            d.check(std::string(1, static_cast<char>(x)), std::string(1, static_cast<char>(y)));
    EXPECT_TRUE(d.none());
}

TEST(CompareSlovak, ShortStringsNeighboursAndRandomPairs) {
    // Every string of one or two bytes. In the collator's order neighbours
    // are the closest calls: the letter against its accented or doubled
    // forms, "c" + x against "ch", a letter against the same one and an
    // ignorable.
    std::vector<std::string> all;
    for (int x = 0; x < 256; ++x) {
        all.emplace_back(1, static_cast<char>(x));
        for (int y = 0; y < 256; ++y) all.push_back({static_cast<char>(x), static_cast<char>(y)});
    }
    sortByCollator(all);
    Disagreements d;
    for (size_t i = 1; i < all.size(); ++i) d.check(all[i - 1], all[i]);
    // And neighbours among those that begin alike, where the first byte
    // agrees but may join the second ("cz" against "ch").
    std::vector<std::string> byFirst = all;
    std::stable_sort(byFirst.begin(), byFirst.end(), [](const auto& a, const auto& b) {
        return static_cast<unsigned char>(a[0]) < static_cast<unsigned char>(b[0]);
    });
    for (size_t i = 1; i < byFirst.size(); ++i)
        if (byFirst[i - 1][0] == byFirst[i][0]) d.check(byFirst[i - 1], byFirst[i]);
    std::mt19937 random(1250);
    std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
    for (int n = 0; n < 150000; ++n) d.check(all[pick(random)], all[pick(random)]);
    EXPECT_TRUE(d.none());
}

namespace {

// Lines as the record list holds them: a space, the key filled with spaces
// to 15 columns, " - ", the text. Keys and texts often repeat or share a
// beginning, letters lean to Slovak ones and to "c", "h" and "ch", and now
// and then there is a character the table leaves to the collator.
class RecordLines {
public:
    explicit RecordLines(unsigned seed) : random_(seed) {}

    std::string next() {
        std::string key = field(keys_, 15);
        std::string text = field(texts_, chance(0.05) ? 300 : 54); // a few longer than any record
        std::string line = " " + key;
        if (key.size() < 15) line.append(15 - key.size(), ' ');
        return line + " - " + text;
    }

private:
    std::mt19937 random_;
    std::vector<std::string> keys_, texts_;

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    size_t below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    std::string letter() {
        static const std::vector<std::string> common = [] {
            std::vector<std::string> v;
            for (const char* s : {"a", "á", "ä", "b", "c", "č", "d", "ď", "e", "é", "f", "g", "h", "ch", "i",
                                  "í", "j", "k", "l", "ĺ", "ľ", "m", "n", "ň", "o", "ó", "ô", "p", "r",  "ŕ",
                                  "s", "š", "t", "ť", "u", "ú", "v", "x", "y", "ý", "z", "ž", "c", "h",  "ch"})
                v.push_back(Cp1250(s));
            return v;
        }();
        static const std::vector<std::string> rare = [] {
            std::vector<std::string> v;
            for (const char* s :
                 {"0", "1", "7", "9", " ", "-", ".", ",",      "'",      "(",  ")",    "/",  "q", "w", "ł",
                  "ö", "ř", "ü", "đ", "ß", "…", "™", "\u00AD", "\u00A0", "\t", "\x01", "l·", "€", "µ"})
                v.push_back(Cp1250(s));
            return v;
        }();
        const std::string& s = chance(0.9) ? common[below(common.size())] : rare[below(rare.size())];
        std::string out; // each character in either case: "Ch" and "cH" too
        for (char c : s) {
            std::string one(1, c);
            if (chance(0.3))
                if (const QString upper = platform::ToQt(one).toUpper(); platform::CanHold(upper))
                    platform::FromQt(upper, one);
            out += one;
        }
        return out;
    }

    // A new field, or one seen before, whole or its beginning with more
    // after it.
    std::string field(std::vector<std::string>& seen, size_t limit) {
        std::string s;
        if (!seen.empty() && chance(0.6)) {
            s = seen[below(seen.size())];
            if (chance(0.3)) return s;
            s.resize(below(s.size() + 1));
        }
        const size_t length = s.size() + 1 + below(limit);
        while (s.size() < length) s += letter();
        if (s.size() > limit) s.resize(limit);
        if (seen.size() < 400) seen.push_back(s);
        return s;
    }
};

} // namespace

TEST(CompareSlovak, RecordLinesNeighboursAndRandomPairs) {
    RecordLines make(20240601);
    std::vector<std::string> lines;
    for (int n = 0; n < 20000; ++n) lines.push_back(make.next());
    Disagreements d;
    std::mt19937 random(1250);
    std::uniform_int_distribution<size_t> pick(0, lines.size() - 1);
    for (int n = 0; n < 50000; ++n) d.check(lines[pick(random)], lines[pick(random)]);
    sortByCollator(lines);
    for (size_t i = 1; i < lines.size(); ++i) d.check(lines[i - 1], lines[i]);
    EXPECT_TRUE(d.none());
}

TEST(CompareSlovak, SortsRecordLinesLikeTheCollator) {
    RecordLines make(7);
    std::vector<std::string> lines;
    for (int n = 0; n < 5000; ++n) lines.push_back(make.next());
    std::vector<std::string> fast = lines;
    sortByCollator(lines);
    std::stable_sort(fast.begin(), fast.end(), [](const auto& a, const auto& b) { return CompareSlovak(a, b) < 0; });
    EXPECT_TRUE(fast == lines);
}

// The table is built into the program; this machine's collator must still
// teach the very same one, or the comparisons above could only agree by luck.
// (Windows learns its table from its own collator at first use.)
#ifndef _WIN32
TEST(CompareSlovak, BuiltInTableIsTheOneTheCollatorTeaches) {
    EXPECT_EQ(platform::SlovakTableSource(false), platform::SlovakTableSource(true))
        << "the Slovak collator orders otherwise now: write src/platform/collation_table.inc anew with "
           "brevalo_collation_table";
}
#endif
