// "Vždy navrchu" and "Minimalizovať do Tray" clicked on the shown window.
#include "form/form_fixture.h"
#include "platform/files.h"
#include "storage/data_files.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

TEST_F(FormTest, StayOnTopChangesTheShownWindowInPlace) {
    WriteData("NASTAV.ANO", "1 1");
    Start();
    int hides = 0;
    f()->OnHide = [&](TObject*) { ++hides; };
    f()->Edit2->SetFocus();
    QWindow* const window = f()->Widget()->windowHandle();
    ASSERT_TRUE(window);
    const QString iconText = f()->Widget()->windowIconText();

    for (bool onTop : {false, true}) {
        QTest::mouseClick(f()->CheckBox1->Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(f()->CheckBox1->Checked(), onTop);
        EXPECT_EQ(f()->FormStyle(), onTop ? fsStayOnTop : fsNormal);
        EXPECT_EQ(f()->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        EXPECT_EQ(window->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        // The same native window, still shown, with its icon text.
        EXPECT_EQ(f()->Widget()->windowHandle(), window);
        EXPECT_TRUE(f()->Widget()->isVisible());
        EXPECT_EQ(f()->Widget()->windowIconText(), iconText);
        EXPECT_EQ(ReadData("NASTAV.ANO"), onTop ? "1 1" : "0 1");
    }
    EXPECT_EQ(hides, 0);

    // Ending the program closes the window; that is not a hide either.
    f()->Close();
    EXPECT_EQ(hides, 0);
    f()->Show();
    f()->Hide();
    EXPECT_EQ(hides, 1);
}

TEST_F(FormTest, MinimiseToTrayOptionIsStored) {
    WriteData("NASTAV.ANO", "0 1");
    Start();
    QTest::mouseClick(f()->CheckBox2->Widget(), Qt::LeftButton);
    EXPECT_EQ(ReadData("NASTAV.ANO"), "0 0");
    EXPECT_EQ(f()->FormStyle(), fsNormal);
    QTest::mouseClick(f()->CheckBox2->Widget(), Qt::LeftButton);
    EXPECT_EQ(ReadData("NASTAV.ANO"), "0 1");
}

// Start-up sets the two boxes from NASTAV.ANO: a file that holds them is
// not written (a file-sync engine would carry every write to the other
// computers), and one that does not gets them whole, once.
TEST_F(FormTest, StartUpWritesTheOptionsOnlyWhereTheFileDoesNotHoldThem) {
    const struct {
        const char* held;
        bool written;
    } cases[] = {{"0 0", false}, {"1 0", false}, {"0 1", false}, {"0", true}};
    for (const auto& c : cases) {
        WriteData("NASTAV.ANO", c.held);
        const platform::FileStamp before = platform::StampOf(WorkDir() + "/DATA/NASTAV.ANO");
        Start();
        EXPECT_EQ(ReadData("NASTAV.ANO"),
                  storage::WindowOptionsText(f()->CheckBox1->Checked(), f()->CheckBox2->Checked()))
            << c.held;
        EXPECT_EQ(platform::StampOf(WorkDir() + "/DATA/NASTAV.ANO") != before, c.written) << c.held;
        Stop();
    }
}
