// The drive box keeps paths in the file system's bytes.
#include "platform/browse.h"
#include "platform_fixture.h"

#include <QComboBox>

namespace {

TEST_F(PlatformTest, DrivePathsStayFileSystemBytes) {
    auto* drives = Place<TDriveComboBox>(form, "drives", 10, 10, 120, 21);
    const AnsiString prace = "/tmp/Pr\xC3\xA1" "ca";       // "Práca" in UTF-8
    const AnsiString japanese = "/mnt/\xE6\x97\xA5\xE6\x9C\xAC"; // no Windows-1250 byte
    drives->SetDrives({prace, "/", japanese}, japanese);
    ASSERT_EQ(drives->ItemCount(), 3);
    EXPECT_EQ(drives->Item(0), "/") << "the root first";
    EXPECT_EQ(drives->Item(1), prace);
    EXPECT_EQ(drives->Item(2), japanese);
    EXPECT_EQ(drives->Text(), japanese) << "the current volume, byte for byte";
    EXPECT_EQ(drives->Drive(), japanese);
    EXPECT_EQ(drives->Combo()->itemText(1), QString::fromUtf8("/tmp/Práca")) << "shown decoded";
    drives->SetText(prace);
    EXPECT_EQ(drives->Text(), prace);
    EXPECT_THROW(drives->Item(3), EListError);
}

TEST_F(PlatformTest, ComboBoxTextIsWindows1250) {
    auto* masks = Place<TComboBox>(form, "masks", 10, 10, 120, 21);
    masks->SetEditable(true);
    masks->SetItems({"*.txt", "*.ano"});
    masks->SetText("*.ano");
    EXPECT_EQ(masks->Text(), "*.ano");
    masks->SetText("\x9a*.txt"); // "š*.txt"
    EXPECT_EQ(masks->Combo()->currentText(), QString::fromUtf8("š*.txt"));
    EXPECT_EQ(masks->Text(), "\x9a*.txt");
}

} // namespace
