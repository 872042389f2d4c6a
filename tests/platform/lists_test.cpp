// List boxes: clicks only from the user, selection modes, index errors.
#include "platform/lists.h"
#include "platform_fixture.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Drives a list box on a shown form through both program calls and simulated mouse clicks. SetUp
// fills four lines and hooks the click handler to Log before the form is shown. ClickLine then
// sends clicks to the Qt view, and the tests compare Log, the selection and the item index.
class ListTest : public PlatformTest {
protected:
    TListBox* list = nullptr;
    void SetUp() override {
        PlatformTest::SetUp();
        list = Place<TListBox>(form, "list", 10, 10, 150, 150);
        list->SetItemHeight(15);
        list->Items()->Assign({"one", "two", "three", "four"});
        list->OnClick = Logs("click");
        ShowForm();
    }
    // The rectangle comes from the view's own layout, so the form must be shown first and i must
    // be a line from 0 to 3.
    void ClickLine(int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        auto* v = static_cast<QAbstractItemView*>(list->Widget());
        QTest::mouseClick(v->viewport(), Qt::LeftButton, mods, v->visualRect(v->model()->index(i, 0)).center());
    }
};

TEST_F(ListTest, OnClickRunsForTheUserNotForTheProgram) {
    list->SetItemIndex(2);
    list->SetMultiSelect(true);
    list->SetSelected(0, true);
    list->ClearSelection();
    EXPECT_TRUE(Log.empty());
    ClickLine(1);
    EXPECT_EQ(Log.size(), 1u);
    EXPECT_TRUE(list->Selected(1));
}

TEST_F(ListTest, SingleSelectionKeepsOnlyTheFocusedLine) {
    list->SetMultiSelect(true);
    ClickLine(0);
    ClickLine(1, Qt::ControlModifier);
    ClickLine(3, Qt::ControlModifier);
    ASSERT_EQ(list->SelCount(), 3);
    list->SetMultiSelect(false);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->Selected(3));
    EXPECT_EQ(list->ItemIndex(), 3);
}

TEST_F(ListTest, SingleSelectionSelectsTheFocusedLineAndKeepsIt) {
    list->SetMultiSelect(true);
    ClickLine(0);
    ClickLine(2, Qt::ControlModifier);
    ClickLine(2, Qt::ControlModifier); // focused, but no longer selected
    ASSERT_FALSE(list->Selected(2));
    list->SetMultiSelect(false);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->Selected(2)) << "the focused line becomes the selected one";
    ClickLine(2, Qt::ControlModifier);
    EXPECT_TRUE(list->Selected(2)) << "Ctrl+click does not leave nothing selected";
    ClickLine(1, Qt::ControlModifier);
    EXPECT_EQ(list->SelCount(), 1);
    EXPECT_TRUE(list->Selected(1));
}

// The rows' font is worked out as the list first shows, for the font and
// row height it has then, and at once for every change after that.
TEST_F(PlatformTest, ListRowsFollowTheFontAndRowHeightSetBeforeOrAfterTheListShows) {
    // Made as the form makes its lists: not shown one by one.
    auto* list = new TListBox(form, "rows");
    list->SetBounds(0, 0, 200, 100);
    TFont mono;
    mono.Name = "Courier New CE";
    mono.Height = -12;
    list->SetFont(mono);
    list->SetItemHeight(12);
    ShowForm();
    EXPECT_EQ(list->Widget()->font(), platform::RowFont(mono, 12)) << "set before it showed";
    list->SetItemHeight(15);
    EXPECT_EQ(list->Widget()->font(), platform::RowFont(mono, 15)) << "a new row height";
    TFont bold = mono;
    bold.Bold = true;
    list->SetFont(bold);
    EXPECT_EQ(list->Widget()->font(), platform::RowFont(bold, 15)) << "a new font";
}

// A list box makes its view only when it first shows (or the view is asked
// for): until then its selection and caret answer as a shown list's do,
// and the view made later starts with them, in the list's colours.
TEST_F(PlatformTest, AListWithoutItsViewYetAnswersAsOneWithIt) {
    auto* whole = Place<TListBox>(form, "whole", 10, 10, 100, 60);
    whole->Widget(); // its view made at once
    auto* later = Place<TListBox>(form, "later", 120, 10, 100, 60);
    later->Hide();
    int clicks = 0;
    later->OnClick = [&](TObject*) { ++clicks; };
    using Step = std::function<void(TListBox*)>;
    const std::vector<std::pair<const char*, Step>> steps{
        {"lines",
         [](TListBox* l) {
             l->Items()->Assign({"a", "b", "c", "d"});
         }},
        {"a line chosen", [](TListBox* l) { l->SetItemIndex(2); }},
        {"several", [](TListBox* l) { l->SetMultiSelect(true); }},
        {"one more", [](TListBox* l) { l->SetSelected(0, true); }},
        {"one less", [](TListBox* l) { l->SetSelected(2, false); }},
        {"single again", [](TListBox* l) { l->SetMultiSelect(false); }},
        {"several again", [](TListBox* l) { l->SetMultiSelect(true); }},
        {"another", [](TListBox* l) { l->SetSelected(3, true); }},
        {"a line added", [](TListBox* l) { l->Items()->Add("e"); }},
    };
    for (const auto& [what, step] : steps) {
        step(whole);
        step(later);
        EXPECT_EQ(later->ItemIndex(), whole->ItemIndex()) << what;
        EXPECT_EQ(later->SelCount(), whole->SelCount()) << what;
        for (int i = 0; i < whole->LineCount(); ++i) EXPECT_EQ(later->Selected(i), whole->Selected(i)) << what << i;
    }
    later->SetColor(clBlack);
    later->SetEnabled(false);
    later->SetHint("hint");
    ShowForm();
    later->Show();
    auto* v = static_cast<QAbstractItemView*>(later->Widget());
    EXPECT_TRUE(v->isVisible());
    EXPECT_EQ(v->geometry(), QRect(120, 10, 100, 60));
    EXPECT_FALSE(v->isEnabled());
    EXPECT_EQ(v->toolTip(), "hint");
    EXPECT_EQ(v->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(v->currentIndex().row(), 3);
    for (int i = 0; i < whole->LineCount(); ++i)
        EXPECT_EQ(v->selectionModel()->isSelected(v->model()->index(i, 0)), whole->Selected(i)) << i;
    EXPECT_EQ(clicks, 0);
}

// The view made at the first show takes the place of its stand-in: under
// what was made after it, and where Tab went to the stand-in.
TEST_F(PlatformTest, AViewMadeLaterKeepsTheListsPlace) {
    auto* before = Place<TEdit>(form, "before", 10, 10, 100, 21);
    auto* list = Place<TListBox>(form, "list", 10, 40, 100, 60);
    list->Hide();
    auto* after = Place<TEdit>(form, "after", 10, 110, 100, 21);
    auto* over = Place<TPanel>(form, "over", 10, 40, 100, 60);
    over->Hide();
    ShowForm();
    list->Show();
    over->Show();
    const QObjectList order = form->Widget()->children();
    EXPECT_LT(order.indexOf(before->Widget()), order.indexOf(list->Widget()));
    EXPECT_LT(order.indexOf(list->Widget()), order.indexOf(over->Widget())) << "the panel made later stays above";
    EXPECT_EQ(form->Widget()->childAt(50, 70), over->Widget());
    before->SetFocus();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(list->Focused());
    Press(Qt::Key_Tab);
    EXPECT_TRUE(after->Focused());
}

TEST_F(ListTest, AnIndexOutsideTheLinesIsAListError) {
    // With four lines the valid indexes are 0 to 3; these are the nearest ones outside.
    for (int bad : {-1, 4}) {
        EXPECT_THROW(list->Selected(bad), EListError) << bad;
        EXPECT_THROW(list->SetSelected(bad, true), EListError) << bad;
    }
}

// A list far longer than it shows: the view places, draws and picks rows by
// their number alone, scrolled anywhere.
class LongListTest : public PlatformTest {
protected:
    static constexpr int Lines = 1000;
    TListBox* list = nullptr;
    QAbstractItemView* view = nullptr;
    void SetUp() override {
        PlatformTest::SetUp();
        list = Place<TListBox>(form, "list", 10, 10, 150, 150);
        list->SetItemHeight(15);
        std::vector<AnsiString> lines;
        for (int i = 0; i < Lines; ++i) lines.push_back("line " + std::to_string(i));
        list->Items()->Assign(lines);
        list->OnClick = Logs("click");
        ShowForm();
        view = static_cast<QAbstractItemView*>(list->Widget());
        list->SetFocus();
    }
    int page() const { return view->viewport()->height() / 15; }
    QRect rowRect(int i) const { return view->visualRect(view->model()->index(i, 0)); }
    bool shown(int i) const { return view->viewport()->rect().contains(rowRect(i)); }
    void ClickLine(int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_TRUE(shown(i)) << i;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, rowRect(i).center());
    }
};

TEST_F(LongListTest, KeysMoveTheCaretAndKeepItInSight) {
    ASSERT_GT(page(), 2);
    list->SetItemIndex(0);
    struct Case {
        Qt::Key key;
        int line;
    };
    const int p = page() - 1; // a page keeps one row of the last in sight
    for (const Case& c : std::vector<Case>{{Qt::Key_End, Lines - 1},
                                           {Qt::Key_Up, Lines - 2},
                                           {Qt::Key_Home, 0},
                                           {Qt::Key_Up, 0},
                                           {Qt::Key_PageDown, p},
                                           {Qt::Key_PageDown, 2 * p},
                                           {Qt::Key_Down, 2 * p + 1},
                                           {Qt::Key_PageUp, p + 1},
                                           {Qt::Key_End, Lines - 1},
                                           {Qt::Key_Down, Lines - 1},
                                           {Qt::Key_PageDown, Lines - 1}}) {
        Press(c.key);
        EXPECT_EQ(list->ItemIndex(), c.line) << c.key;
        EXPECT_TRUE(list->Selected(c.line)) << c.key;
        EXPECT_EQ(list->SelCount(), 1) << c.key;
        EXPECT_TRUE(shown(c.line)) << c.key;
    }
    EXPECT_EQ(Log.size(), 8u) << "each move but the three that stay at an end is a click";
}

TEST_F(LongListTest, AClickPicksTheRowShownThereWhereverTheListIsScrolled) {
    list->SetItemIndex(700);
    EXPECT_TRUE(shown(700)) << "a line selected by program is scrolled into sight";
    EXPECT_TRUE(Log.empty());
    const int top = view->verticalScrollBar()->value();
    ClickLine(top + 1);
    EXPECT_EQ(list->ItemIndex(), top + 1);
    EXPECT_EQ(view->indexAt(rowRect(top + 1).center()).data().toString(),
              QString::fromStdString("line " + std::to_string(top + 1)));
    EXPECT_EQ(Log.size(), 1u);
}

TEST_F(LongListTest, AShiftRangeReachesALineScrolledAway) {
    list->SetMultiSelect(true);
    ClickLine(2);
    view->verticalScrollBar()->setValue(500);
    ASSERT_FALSE(shown(2));
    ClickLine(505, Qt::ShiftModifier);
    EXPECT_EQ(list->SelCount(), 504);
    EXPECT_TRUE(list->Selected(2));
    EXPECT_TRUE(list->Selected(505));
    EXPECT_FALSE(list->Selected(1));
    EXPECT_FALSE(list->Selected(506));
    ClickLine(503, Qt::ControlModifier);
    EXPECT_FALSE(list->Selected(503));
    EXPECT_EQ(list->SelCount(), 503);
}

TEST_F(LongListTest, FewerLinesShowFromTheTop) {
    Press(Qt::Key_End);
    ASSERT_GT(view->verticalScrollBar()->value(), 0);
    list->Items()->Assign({"one", "two"});
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    EXPECT_EQ(rowRect(0).top(), 0);
    EXPECT_FALSE(view->indexAt(QPoint(5, rowRect(1).bottom() + 2)).isValid()) << "below the last line is no line";
    list->Items()->Add("three");
    EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(LongListTest, AScreenReaderReadsAListOfTheLines) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(list->Widget());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::List);
    EXPECT_EQ(a->childCount(), Lines);
    list->SetItemIndex(500);
    QAccessibleInterface* line = a->child(500);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->role(), QAccessible::ListItem);
    EXPECT_EQ(line->text(QAccessible::Name), "line 500");
    EXPECT_TRUE(line->state().selected);
    EXPECT_EQ(line->rect(), QRect(view->viewport()->mapToGlobal(rowRect(500).topLeft()), rowRect(500).size()));
}

TEST_F(LongListTest, ACheckBoxScrolledIntoSightTogglesItsOwnLine) {
    auto* checks = Place<TCheckListBox>(form, "checks", 170, 10, 150, 150);
    checks->SetItemHeight(15);
    std::vector<AnsiString> lines;
    for (int i = 0; i < Lines; ++i) lines.push_back("line " + std::to_string(i));
    checks->Items()->Assign(lines);
    checks->OnClickCheck = Logs("check");
    auto* v = static_cast<QAbstractItemView*>(checks->Widget());
    v->verticalScrollBar()->setValue(600);
    const QModelIndex line = v->model()->index(603, 0);
    QStyleOptionViewItem option;
    option.initFrom(v);
    option.rect = v->visualRect(line);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, v).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, box);
    EXPECT_TRUE(checks->Checked(603));
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "check"), 1);
    // A click on a box leaves the caret; a click on the text moves it.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(v->model()->index(604, 0)).center());
    ASSERT_EQ(checks->ItemIndex(), 604);
    EXPECT_FALSE(checks->Checked(604));
    QTest::keyClick(v, Qt::Key_Space);
    EXPECT_TRUE(checks->Checked(604));
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "check"), 2);
    int checked = 0;
    for (int i = 0; i < Lines; ++i) checked += checks->Checked(i) ? 1 : 0;
    EXPECT_EQ(checked, 2);
}

// A source of many lines: the list asks only for those it shows.
class CountedLines : public TLineSource {
public:
    int Count() const override { return 10'000'000; }
    AnsiString Line(int index) const override {
        ++asked;
        return "result " + std::to_string(index);
    }
    mutable int asked = 0;
};

TEST_F(LongListTest, ASourceOfTenMillionLinesIsAskedOnlyForTheRowsShown) {
    auto source = std::make_shared<CountedLines>();
    list->SetLineSource(source);
    view->viewport()->repaint();
    EXPECT_EQ(view->verticalScrollBar()->maximum(), source->Count() - page());
    EXPECT_LT(source->asked, 20 * (page() + 1));
    Press(Qt::Key_Down);
    EXPECT_EQ(list->ItemIndex(), 0) << "without a caret a key goes to the first line";
    Press(Qt::Key_End);
    EXPECT_EQ(list->ItemIndex(), source->Count() - 1);
    EXPECT_TRUE(shown(source->Count() - 1));
    view->viewport()->repaint();
    EXPECT_LT(source->asked, 40 * (page() + 1));
    EXPECT_EQ(view->indexAt(rowRect(source->Count() - 1).center()).data().toString(), "result 9999999");
}

} // namespace
