// Letter folding, finding lines, and the result line.
#include "search/fold.h"
#include "search/matcher.h"

#include <gtest/gtest.h>

#include <random>

using search::FoldedText;

namespace {

TEST(Fold, TheTableOfSlovakAndCzechLetters) {
    const std::pair<const char*, char> table[] = {
        {"\xE1\xE4\xC1", 'a'}, {"\xE8\xC8", 'c'},         {"\xEF\xCF", 'd'}, {"\xE9\xEC\xC9\xCC", 'e'},
        {"\xED\xCD", 'i'},     {"\xBE\xE5\xBC\xC5", 'l'}, {"\xF2\xD2", 'n'}, {"\xF3\xF4\xD3", 'o'},
        {"\xF8\xE0\xC0", 'r'}, {"\x9A\x8A", 's'},         {"\x9D\x8D", 't'}, {"\xFA\xF9\xDA", 'u'},
        {"\xFD\xDD", 'y'},     {"\x9E\x8E", 'z'},
    };
    // Counts the bytes in the table, so that the number 36 used below rests on the table itself.
    int folded = 0;
    for (const auto& [bytes, letter] : table) {
        for (const char* b = bytes; *b; ++b, ++folded) {
            // Plain char may be signed, so a byte such as 0xE1 has to go through unsigned char to
            // keep its value; the mask does the same for the message.
            EXPECT_EQ(search::FoldLetter(static_cast<unsigned char>(*b)), letter) << std::hex << (*b & 0xFF);
        }
    }
    EXPECT_EQ(folded, 36);
    // Every other byte stays: the four capitals that match only themselves,
    // letters of other languages, ASCII (FoldLetter does not lower it).
    int unchanged = 0;
    for (int b = 0; b < 256; ++b)
        if (search::FoldLetter(static_cast<unsigned char>(b)) == b) ++unchanged;
    // The 36 table bytes all change, so exactly 220 unchanged bytes prove that no byte outside the
    // table folds.
    EXPECT_EQ(unchanged, 256 - 36);
    for (int c : {0xC4, 0xD4, 0xD8, 0xD9, 0xF6, 0xFC, 0xDF, int('A'), int('Z')})
        EXPECT_EQ(search::FoldLetter(static_cast<unsigned char>(c)), c) << std::hex << c;
}

TEST(Fold, CapitalsBecomeSmallThenAccentsGo) {
    EXPECT_EQ(search::FoldText("ABC xyz"), "abc xyz");
    EXPECT_EQ(search::FoldText("\x8E\x9E\x5A\x7A"), "zzzz"); // Ž ž Z z
    // The expected text is split in two because a hex escape takes every hex digit after it, and
    // the "a" would become part of it.
    EXPECT_EQ(search::FoldText("\xC4\xE4"), "\xC4"
                                            "a"); // Ä stays, ä folds
    EXPECT_EQ(search::FoldText("\xD8\xF8\xD9\xF9\xD4\xF4"), "\xD8r\xD9u\xD4o");
}

// Gives the numbers of the matching lines, counted from 0. FindLines compares with folded text, so
// the query has to be folded first; a capital or an accent left in it would find nothing.
std::vector<std::uint32_t> found(const std::string& file, const std::string& query) {
    std::vector<std::uint32_t> lines;
    FoldedText(file).FindLines(search::FoldText(query), lines);
    return lines;
}

TEST(Match, LinesThatHoldTheText) {
    const std::string longLine = std::string(300, 'x') + "needle";
    struct Case {
        const char* what;
        std::string file, query;
        std::vector<std::uint32_t> lines;
    };
    const std::vector<Case> cases = {
        {"a repeated first letter", "aaab\r\n", "aab", {0}},
        {"not across a line end", "xa\r\nbx\r\n", "ab", {}},
        {"not across a lone LF or CR", "xa\nbx\rab\n", "ab", {2}},
        {"empty lines are never found", "\r\n\r\n \r\n", " ", {2}},
        {"a line found once however often it holds the text", "abab ab\r\nab\r\n", "ab", {0, 1}},
        {"file order, several lines", "one\r\ntwo\r\nthree\r\nbone\r\n", "one", {0, 3}},
        {"a long line is searched whole", "short\r\n" + longLine + "\r\n", "needle", {1}},
        {"the last line without a line end", "a\r\nlast", "last", {1}},
        {"a NUL ends the text", std::string("find\r\nx\0find\r\n", 14), "find", {0}},
        {"case and accents",
         "\x8E"
         "aba\r\nzaba\r\nZABA\r\nsaba\r\n",
         "\x9E"
         "aba",
         {0, 1, 2}},
        {"\xC4 only itself", "\xC4\r\n\xE4\r\na\r\nA\r\n", "\xC4", {0}},
        {"\xE4 finds a, A, \xE1, \xC1, \xE4 but not \xC4",
         "a\r\nA\r\n\xE1\r\n\xC1\r\n\xE4\r\n\xC4\r\n",
         "\xE4",
         {0, 1, 2, 3, 4}},
        {"nothing in an empty file", "", "a", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(found(c.file, c.query), c.lines) << c.what;
    EXPECT_TRUE(found("abc\r\n", "").empty()) << "an empty text finds nothing";
}

// The block-wise finders against a plain search, on texts and needles of
// every length around their 16- and 32-byte steps.
TEST(Match, FindBytesEqualsAPlainSearch) {
    for (const auto blocks : {search::Blocks::Plain, search::Blocks::Sse2, search::Blocks::Avx2}) {
        // A processor without these instructions could not run this finder, so its round is left
        // out.
        if (!search::Supports(blocks)) continue;
        // The fixed seed repeats the same texts on each run, and seeding inside the loop gives
        // every finder the same ones.
        std::mt19937 rng(5);
        for (int round = 0; round < 3000; ++round) {
            // Lengths run from 0 to 129, so the text may be empty, shorter than the needle, or end
            // just before or after a block. Three letters only make near misses frequent.
            std::string hay(rng() % 130, ' ');
            for (char& c : hay) c = "abc"[rng() % 3];
            std::string needle(1 + rng() % 5, ' ');
            for (char& c : needle) c = "abc"[rng() % 3];
            const size_t want = hay.find(needle);
            const char* got = search::FindBytes(hay.data(), hay.data() + hay.size(), needle, blocks);
            // FindBytes returns the end of the text when nothing is found, which is turned into
            // npos to compare with std::string::find.
            ASSERT_EQ(got == hay.data() + hay.size() ? std::string::npos : static_cast<size_t>(got - hay.data()), want)
                << hay << " / " << needle << " / " << static_cast<int>(blocks);
        }
    }
}

// Files of many blocks, lines of every length, texts of one to six letters:
// the lines found equal a plain search of every folded line.
TEST(Match, FindLinesEqualsAPlainSearchOfEveryLine) {
    std::mt19937 rng(9);
    // 'A' and 0xE1 both fold to 'a', so many matches exist only after folding.
    const char letters[] = {'a', 'b', 'c', 'A', '\xE1', ' '};
    for (int round = 0; round < 40; ++round) {
        std::string file;
        std::vector<std::string> lines;
        const int count = 1 + static_cast<int>(rng() % 400);
        for (int i = 0; i < count; ++i) {
            // About one line in nine may reach 1,499 bytes, the others at most 39; length 0 gives
            // empty lines.
            std::string line(rng() % 9 == 0 ? rng() % 1500 : rng() % 40, ' ');
            for (char& c : line) c = letters[rng() % std::size(letters)];
            lines.push_back(line);
            // Every line gets a line end, the last one too, so the numbers in the file match the
            // indexes in the list.
            file += line + (rng() % 3 == 0 ? "\n" : "\r\n");
        }
        for (int q = 0; q < 20; ++q) {
            std::string query(1 + rng() % 6, ' ');
            for (char& c : query) c = letters[rng() % std::size(letters)];
            const AnsiString needle = search::FoldText(query);
            // Searching each line alone cannot match across a line end, which makes it the measure
            // for the search of the whole file.
            std::vector<std::uint32_t> want;
            for (size_t i = 0; i < lines.size(); ++i)
                if (search::FoldText(lines[i]).find(needle) != std::string::npos)
                    want.push_back(static_cast<std::uint32_t>(i));
            ASSERT_EQ(found(file, query), want) << "round " << round << ", text '" << query << "'";
        }
    }
}

// Many groups searched side by side, among them empty ones and one larger
// than the rest: each gets what FindLines alone gives it.
TEST(Match, FindLinesInEachEqualsFindLinesOfEach) {
    std::mt19937 rng(21);
    const char letters[] = {'a', 'b', 'k', 'O', '\xF4', ' '};
    std::vector<FoldedText> texts;
    for (int g = 0; g < 300; ++g) {
        std::string file;
        // Groups 0, 17, 34 and so on are empty, and group 5 has 20,000 lines against at most 299
        // in the rest.
        const int count = g % 17 == 0 ? 0 : g == 5 ? 20000 : static_cast<int>(rng() % 300);
        for (int i = 0; i < count; ++i) {
            std::string line(rng() % 60, ' ');
            for (char& c : line) c = letters[rng() % std::size(letters)];
            file += line + "\r\n";
        }
        texts.emplace_back(file);
    }
    // The pointers are taken only once all texts are in place, because a growing vector moves its
    // elements and would leave earlier pointers dangling.
    std::vector<const FoldedText*> plain;
    for (const auto& t : texts) plain.push_back(&t);
    std::vector<std::vector<std::uint32_t>> each{{7, 7}}; // what was there goes
    // The same result lists serve every query, so leftovers of the one before would show. No
    // letter used here folds to z, so "zzz" must leave every list empty.
    for (const char* query : {"a", "ko", "\xF4k", "bak", "zzz"}) {
        const AnsiString needle = search::FoldText(query);
        search::FindLinesInEach(plain, needle, each);
        // Checked before the loop, which reads one list per text.
        ASSERT_EQ(each.size(), texts.size());
        for (size_t g = 0; g < texts.size(); ++g) {
            std::vector<std::uint32_t> alone;
            texts[g].FindLines(needle, alone);
            ASSERT_EQ(each[g], alone) << "group " << g << ", text '" << query << "'";
        }
    }
}

TEST(Match, LinesKeepTheirBytes) {
    // The "a" after 0x8A is written as \x61, since a plain one would be read as part of the
    // escape.
    const FoldedText text(" Pe\x9Ater - \x8A\x61ty\r\n\r\nlast");
    // The empty line counts, and so does the last one without a line end.
    ASSERT_EQ(text.LineCount(), 3u);
    EXPECT_EQ(text.Line(0), " Pe\x9Ater - \x8A\x61ty");
    EXPECT_EQ(text.Line(1), "");
    // Folding serves only the search; the result shows the line as written. Of the three blanks
    // after the arrow the last is the line's own.
    EXPECT_EQ(search::ResultLine("Pr\xE1\x63\x61", text.Line(0)), "Pr\xE1\x63\x61  ->   Pe\x9Ater - \x8A\x61ty");
}

} // namespace

namespace {

// A text searched where it is, in pieces on threads, against a copy of it:
// the same lines, line count and line bytes.
void expectSharedEqualsCopy(const std::string& file, const std::vector<std::string>& queries) {
    const FoldedText copy(file);
    const FoldedText shared(std::make_shared<const std::string>(file));
    ASSERT_EQ(shared.LineCount(), copy.LineCount());
    EXPECT_EQ(shared.Bytes(), copy.Bytes());
    for (size_t i = 0; i < copy.LineCount(); ++i) ASSERT_EQ(shared.Line(i), copy.Line(i)) << "line " << i;
    for (const std::string& q : queries) {
        const AnsiString needle = search::FoldText(q);
        std::vector<std::uint32_t> want, got{7}; // appended after what is there
        copy.FindLines(needle, want);
        shared.FindLines(needle, got);
        ASSERT_EQ(got.front(), 7u);
        got.erase(got.begin());
        ASSERT_EQ(got, want) << "text '" << q << "'";
    }
}

} // namespace

TEST(Match, ASharedTextFindsWhatACopyFinds) {
    for (const std::string& file : {std::string(), std::string("a"), std::string("\r\n\r\n"),
                                    std::string("Abc\rx\nabc\r\r\n\xC1"
                                                "bc"),
                                    std::string("ab\0ab\r\n", 7)})
        expectSharedEqualsCopy(file, {"a", "ab", "bc", "x"});
    // Megabytes of lines of every length and line end: cut into pieces at
    // line starts, marked and searched side by side.
    std::mt19937 rng(5);
    const char letters[] = {'a', 'b', 'K', '\xE1', ' ', 'z'};
    const char* const ends[] = {"\r\n", "\n", "\r"};
    std::string file;
    while (file.size() < (size_t{9} << 20)) {
        std::string line(rng() % 200 == 0 ? rng() % 5000 : rng() % 60, ' ');
        for (char& c : line) c = letters[rng() % std::size(letters)];
        file += line + ends[rng() % 16 == 0 ? 1 + rng() % 2 : 0];
    }
    expectSharedEqualsCopy(file, {"a", "ka", "zz", "\xC1z", "abkz", "q"});
}
