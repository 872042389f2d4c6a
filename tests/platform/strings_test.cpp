// TStrings: sorted adds, bulk changes, index errors.
#include "platform/application.h"
#include "platform/strings.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

using platform::Cp1250;

namespace {

// The sort must equal adding the lines one by one, each after its equals.
TEST(SortLines, EqualsAddingOneByOne) {
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 rng(7);
    // Words that differ only in case compare as equal yet differ as strings, so a wrong order
    // among equals shows up in the comparison below.
    const char* words[] = {"abc", "ABC", "Abc", "čaj", "chata", "hora", "  x", "1", "b", "B", "á", "a"};
    for (int round = 0; round < 20; ++round) {
        std::vector<AnsiString> lines;
        const int n = 1 + static_cast<int>(rng() % 40);
        for (int i = 0; i < n; ++i) lines.push_back(Cp1250(words[rng() % std::size(words)]));
        // Several runs that are each in order, as when groups are merged.
        if (round % 2) {
            std::stable_sort(lines.begin(), lines.begin() + n / 2,
                             [](auto& a, auto& b) { return platform::CompareText(a, b) < 0; });
            std::stable_sort(lines.begin() + n / 2, lines.end(),
                             [](auto& a, auto& b) { return platform::CompareText(a, b) < 0; });
        }
        // The reference result: each line goes through a sorted Add in its original order. Both
        // SortLines and the bulk AddStrings must match it exactly.
        TStrings one;
        one.SetSorted(true);
        for (const auto& l : lines) one.Add(l);
        std::vector<AnsiString> sorted = lines;
        platform::SortLines(sorted);
        EXPECT_EQ(sorted, one.Lines()) << "round " << round;
        TStrings bulk;
        bulk.SetSorted(true);
        bulk.AddStrings(lines);
        EXPECT_EQ(bulk.Lines(), one.Lines()) << "round " << round;
    }
}

// Views sort as the strings do: in order, a few runs, no order at all, and
// long lists whose order is looked at in pieces side by side, broken right
// where a piece begins.
TEST(SortLines, ViewsSortAsStrings) {
    std::mt19937 rng(11);
    const char* words[] = {"abc", "ABC", "čaj", "chata", "hora", "  x", "1", "b", "á", "a", "ä", "ch"};
    const auto inOrder = [](std::vector<AnsiString>& v) { platform::SortLines(v); };
    std::vector<std::vector<AnsiString>> cases;
    for (const int n : {0, 1, 50, 3000}) {
        std::vector<AnsiString> lines;
        for (int i = 0; i < n; ++i)
            lines.push_back(Cp1250(words[rng() % std::size(words)]) + std::to_string(rng() % 50));
        cases.push_back(lines); // no order
        inOrder(lines);
        cases.push_back(lines); // in order
        if (n > 10) {
            std::swap(lines[n / 3], lines[n / 3 + 1]);
            cases.push_back(lines); // two runs
        }
    }
    std::vector<AnsiString> many;
    for (int i = 0; i < 300000; ++i) many.push_back("r" + std::to_string(1000000 + i));
    for (const size_t at : {size_t{100000}, size_t{150000}, size_t{200000}}) std::swap(many[at - 1], many[at]);
    cases.push_back(many);
    for (const auto& c : cases) {
        std::vector<AnsiString> strings = c;
        platform::SortLines(strings);
        std::vector<std::string_view> views(c.begin(), c.end());
        platform::SortLines(views);
        ASSERT_EQ(std::vector<AnsiString>(views.begin(), views.end()), strings) << c.size() << " lines";
    }
}

// The lines are views into buffers the list keeps alive itself: the file's
// bytes it was given, and copies of what is added or put.
TEST(Strings, LinesOutliveTheBuffersTheyCameFrom) {
    TStrings s;
    s.SetSorted(true);
    {
        auto bytes = std::make_shared<const std::string>("b\r\nd\r\n");
        s.AssignShared(platform::SharedLines::Of(bytes));
    }
    {
        AnsiString added = "c";
        s.Add(added);
        added = "overwritten";
    }
    s.Put(0, "a");
    s.SetChecked(1, true);
    platform::SharedLines kept = s.Unchecked();
    s.Clear();
    EXPECT_EQ(kept.Strings(), (std::vector<AnsiString>{"a", "d"}));
    s.AddShared(std::move(kept));
    EXPECT_EQ(s.Lines(), (std::vector<AnsiString>{"a", "d"}));
    platform::SharedLines taken = s.TakeShared();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(taken.Strings(), (std::vector<AnsiString>{"a", "d"}));
}

// After a save the list holds the bytes written, marks and all, where they
// are its lines joined; other bytes are refused and nothing changes.
TEST(Strings, RebaseOntoTheBytesWritten) {
    TStrings s;
    s.SetSorted(true);
    s.Assign({"b", "a", "c"});
    s.SetChecked(1, true);
    const auto written = std::make_shared<const std::string>(platform::JoinLines(s.Lines()));
    ASSERT_TRUE(s.Rebase(written));
    EXPECT_EQ(s.Lines(), (std::vector<AnsiString>{"a", "b", "c"}));
    EXPECT_TRUE(!s.Checked(0) && s.Checked(1) && !s.Checked(2));
    EXPECT_EQ(s.View(0).data(), written->data());
    for (const char* other : {"a\r\nb\r\nd\r\n", "a\r\nbb\r\nc\r\n", "a\r\nb\r\n", "a\nb\nc\n"}) {
        EXPECT_FALSE(s.Rebase(std::make_shared<const std::string>(other))) << other;
        EXPECT_EQ(s.Lines(), (std::vector<AnsiString>{"a", "b", "c"}));
    }
    EXPECT_FALSE(s.Rebase(nullptr));
}

TEST(SortedStrings, AddGoesAfterEqualLines) {
    TStrings list;
    list.SetSorted(true);
    list.Add("b");
    list.Add("a");
    // The list is a, b at this point. B equals b when case is ignored, so it goes after it, at
    // index 2.
    EXPECT_EQ(list.Add("B"), 2);
    EXPECT_EQ(list.Lines(), (std::vector<AnsiString>{"a", "b", "B"}));
    // Put does not sort again even in a sorted list, so zzz stays at 0 in front of b.
    list.Put(0, "zzz"); // a replaced line keeps its place
    EXPECT_EQ(list[0], "zzz");
}

TEST(Strings, EveryIndexFaultIsOneListError) {
    TStrings list;
    list.Assign({"a", "b", "c"});
    struct Case {
        const char* what;
        int index;
        std::function<void(TStrings&, int)> op;
    };
    // The list has three lines, so 3 is the first bad index for most calls. Insert also accepts 3,
    // the place after the last line, so its first bad index is 4.
    const std::vector<Case> cases = {
        {"Delete", -1, [](TStrings& l, int i) { l.Delete(i); }},
        {"Delete", 3, [](TStrings& l, int i) { l.Delete(i); }},
        {"Put", 3, [](TStrings& l, int i) { l.Put(i, "x"); }},
        {"Put", -2, [](TStrings& l, int i) { l.Put(i, "x"); }},
        {"Strings", 3, [](TStrings& l, int i) { (void)l[i]; }},
        {"Checked", -1, [](TStrings& l, int i) { (void)l.Checked(i); }},
        {"SetChecked", 3, [](TStrings& l, int i) { l.SetChecked(i, true); }},
        {"Insert", 4, [](TStrings& l, int i) { l.Insert(i, "x"); }},
        {"Insert", -1, [](TStrings& l, int i) { l.Insert(i, "x"); }},
    };
    for (const Case& c : cases) {
        try {
            c.op(list, c.index);
            ADD_FAILURE() << c.what << "(" << c.index << ") raised nothing";
        } catch (const EListError& e) {
            EXPECT_EQ(std::string(e.what()), "Index zoznamu mimo rozsahu (" + std::to_string(c.index) + ")") << c.what;
        }
        // The cases share one list, so a call that changed it before throwing would also spoil the
        // cases after it.
        EXPECT_EQ(list.Lines(), (std::vector<AnsiString>{"a", "b", "c"})) << c.what << " changed the list";
    }
    list.Insert(3, "d"); // at the end is a place
    EXPECT_EQ(list[3], "d");
}

// An index fault in a handler is shown, and the program goes on.
TEST(Strings, AListErrorInAHandlerIsShown) {
    std::vector<AnsiString> shown;
    // The sink holds a reference to the local vector, so it is cleared again before the test ends.
    platform::testing::MessageSink = [&](const AnsiString& m) { shown.push_back(m); };
    TStrings list;
    // Deleting from an empty list throws inside Dispatch, which must catch the error and pass its
    // text to the sink. The shown text ends with a full stop that the exception's own text lacks.
    platform::Dispatch([&] { list.Delete(0); });
    platform::testing::MessageSink = nullptr;
    EXPECT_EQ(shown, std::vector<AnsiString>{"Index zoznamu mimo rozsahu (0)."});
}

// Counts full resets apart from single-line notices, so a test can tell one bulk notice from many
// small ones.
class CountingObserver : public TStringsObserver {
public:
    int resets = 0, others = 0;
    void StringsReset() override { ++resets; }
    void StringsInserted(int, int) override { ++others; }
    void StringsRemoved(int, int) override { ++others; }
    void StringsChanged(int) override { ++others; }
};

TEST(Strings, AnUpdateTellsTheViewOnce) {
    TStrings list;
    CountingObserver seen;
    list.SetObserver(&seen);
    list.BeginUpdate();
    // Updates nest: the first EndUpdate only closes the inner one, and the observer hears nothing
    // until the outer one ends. The 101 changes then arrive as one reset.
    list.BeginUpdate();
    for (int i = 0; i < 100; ++i) list.Add("line");
    list.Delete(0);
    list.EndUpdate();
    EXPECT_EQ(seen.resets + seen.others, 0) << "still inside the outer update";
    list.EndUpdate();
    EXPECT_EQ(seen.resets, 1);
    EXPECT_EQ(seen.others, 0);
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(seen.resets, 1) << "nothing changed, nothing told";
    // Outside an update a change is reported at once, as a single-line notice and not a reset.
    list.Add("x");
    EXPECT_EQ(seen.others, 1);
}

} // namespace
