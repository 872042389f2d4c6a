// A group file that cannot be written: the message box, and the old file
// whole. The disk is made full with the file size limit, which stops root.
#include "common/disk_full.h"
#include "form/form_fixture.h"

#include <QTest>



TEST_F(FormTest, FailedSaveShowsTheErrorAndKeepsTheFile) {
    const std::string before = " abc             - first\r\n";
    WriteGroups({{"A", {" abc             - first"}}});
    WriteData("NASTAV1.ANO", "1");
    WriteData("NASTAV.ANO", "1 1");
    Start();
    f()->Edit1->SetText("key");
    f()->Edit2->SetText(std::string(50, 'x'));
    {
        DiskFull full(before.size() + 5);
        QTest::mouseClick(f()->Button1->Widget(), Qt::LeftButton);
    }
    // The click ran as a handler: its error reached the application.
    EXPECT_EQ(ReadData("velpar1.txt"), before);
    EXPECT_EQ(f()->CheckListBox1->Items()->Count(), 2) << "the list keeps the added line";
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].find("velpar1.txt"), std::string::npos) << Messages[0];
    EXPECT_TRUE(f()->Widget()->isVisible()) << "the program goes on";
}
