// List boxes: clicks only from the user, selection modes, index errors.
#include "platform/lists.h"
#include "platform_fixture.h"

#include <QAbstractItemView>
#include <QTest>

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

TEST_F(ListTest, AnIndexOutsideTheLinesIsAListError) {
    // With four lines the valid indexes are 0 to 3; these are the nearest ones outside.
    for (int bad : {-1, 4}) {
        EXPECT_THROW(list->Selected(bad), EListError) << bad;
        EXPECT_THROW(list->SetSelected(bad, true), EListError) << bad;
    }
}

} // namespace
