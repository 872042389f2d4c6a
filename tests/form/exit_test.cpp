// "&Koniec" and Escape.
#include "form/form_fixture.h"

#include <QTest>
#include <QWidget>

// The first Escape only leaves the edit line and selects the typed key; the second, now sent to
// Edit1, hides the window.
TEST_F(FormTest, EscapeInTheEditLineReturnsToTheKeyInsteadOfEnding) {
    Start();
    TypeInto(f()->Edit1, "key");
    f()->Edit3->SetFocus();
    KeyClick(f()->Edit3->Widget(), Qt::Key_Escape);
    EXPECT_TRUE(f()->Widget()->isVisible());
    EXPECT_TRUE(HasFocus(f()->Edit1));
    EXPECT_EQ(f()->Edit1->LineEdit()->selectedText(), "key");
    KeyClick(f()->Edit1->Widget(), Qt::Key_Escape);
    EXPECT_FALSE(f()->Widget()->isVisible()) << "the second Escape ends the program";
}

// The same call is made twice with the panel shown. The first finds the focus in the edit line and
// keeps the window; the second no longer does, so both panel and window go.
TEST_F(FormTest, KoniecHidesTheHelpPanelFirst) {
    Start();
    f()->Panel20->Show();
    f()->Edit3->SetFocus();
    f()->Button4Click(nullptr);
    EXPECT_FALSE(f()->Panel20->Visible());
    EXPECT_TRUE(f()->Widget()->isVisible()) << "the edit line had the focus";
    f()->Panel20->Show();
    f()->Button4Click(nullptr);
    EXPECT_FALSE(f()->Panel20->Visible());
    EXPECT_FALSE(f()->Widget()->isVisible());
}

TEST_F(FormTest, KoniecClickEndsWithoutWriting) {
    WriteGroups({{"A", {"a"}}});
    WriteData("NASTAV1.ANO", "1");
    WriteData("NASTAV.ANO", "1 1");
    Start();
    // Equal bytes would not reveal a file saved again unchanged; a new file put in its place would
    // show as another inode.
    const auto inode = DataInode("velpar1.txt");
    QTest::mouseClick(f()->Button4->Widget(), Qt::LeftButton);
    EXPECT_FALSE(f()->Widget()->isVisible());
    EXPECT_EQ(DataInode("velpar1.txt"), inode);
    EXPECT_EQ(ReadData("NASTAV1.ANO"), "1");
}
