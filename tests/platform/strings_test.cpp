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
