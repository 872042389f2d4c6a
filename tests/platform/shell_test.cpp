// The notification-area calls: add, change and delete by window and number,
// the tip's length, and clicks coming back as the callback message.
#include "platform/shell.h"
#include "platform_fixture.h"

#include <cstring>

namespace {

// Exercises the notification-area calls against a test area instead of the desktop's own. Data
// builds a request for a window, Shell_NotifyIconA applies it, and TrayIcons shows what the area
// then holds. Simulated clicks travel the other way and end in the form's Dispatch, which records
// them. SetUp must switch the test area on before a request is made, and TearDown resets it.
class MessageForm : public TestForm {
public:
    std::vector<TMessage> Received;
    // Only stores the message and does not pass it to the base class, so Received holds what
    // arrived, in order.
    void Dispatch(TMessage& m) override { Received.push_back(m); }
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override { platform::UseTestNotificationArea(true); }
    void TearDown() override { platform::ResetNotificationArea(); }
    NOTIFYICONDATA Data(platform::WindowHandle w, UINT flags, const char* tip = "",
                        platform::IconHandle icon = nullptr) {
        NOTIFYICONDATA d;
        d.cbSize = 88;
        d.hWnd = w;
        d.uID = 7;
        d.uFlags = flags;
        d.uCallbackMessage = WM_APP + 1;
        d.hIcon = icon;
        std::strncpy(d.szTip, tip, sizeof d.szTip - 1);
        return d;
    }
    MessageForm form;
};

TEST_F(TrayTest, AnIconIsAddedChangedAndDeletedByWindowAndNumber) {
    NOTIFYICONDATA d = Data(&form, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_MODIFY, &d)) << "nothing to change yet";
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d)) << "there already";
    d = Data(&form, NIF_ICON | NIF_TIP, "tip", ":/icons/tray32.xpm");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_MODIFY, &d));
    auto icons = platform::TrayIcons();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].tip, "tip");
    EXPECT_STREQ(icons[0].icon, ":/icons/tray32.xpm");
    // hIcon is null in this request, but NIF_ICON is not set, so the stored icon must not be
    // overwritten.
    d = Data(&form, NIF_TIP, "other"); // the picture stays
    Shell_NotifyIconA(NIM_MODIFY, &d);
    EXPECT_STREQ(platform::TrayIcons()[0].icon, ":/icons/tray32.xpm");
    EXPECT_EQ(platform::TrayIcons()[0].tip, "other");
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &d));
    EXPECT_TRUE(platform::TrayIcons().empty());
}

TEST_F(TrayTest, TheTipEndsAt63Characters) {
    NOTIFYICONDATA d = Data(&form, NIF_TIP);
    // Fills the terminator's place too, so the reader has to stop by length: 63 characters are
    // kept.
    std::memset(d.szTip, 'x', sizeof d.szTip); // no NUL at all
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_EQ(platform::TrayIcons()[0].tip, std::string(63, 'x'));
}

TEST_F(TrayTest, ClicksComeBackAsTheCallbackMessage) {
    NOTIFYICONDATA d = Data(&form, NIF_MESSAGE);
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    platform::ClickTrayIcon(&form, 7, WM_LBUTTONUP);
    platform::ClickTrayIcon(&form, 7, WM_RBUTTONUP);
    // Three clicks are made but two messages expected, as number 8 was never added. WParam carries
    // the icon's number and LParam the mouse message.
    platform::ClickTrayIcon(&form, 8, WM_LBUTTONUP); // no such icon
    ASSERT_EQ(form.Received.size(), 2u);
    EXPECT_EQ(form.Received[0].Msg, WM_APP + 1);
    EXPECT_EQ(form.Received[0].WParam, 7u);
    EXPECT_EQ(form.Received[0].LParam, static_cast<LPARAM>(WM_LBUTTONUP));
    EXPECT_EQ(form.Received[1].LParam, static_cast<LPARAM>(WM_RBUTTONUP));
}

TEST_F(TrayTest, WithoutANotificationAreaNothingIsAdded) {
    platform::UseTestNotificationArea(false);
    EXPECT_FALSE(platform::NotificationAreaAvailable());
    NOTIFYICONDATA d = Data(&form, NIF_MESSAGE);
    EXPECT_FALSE(Shell_NotifyIconA(NIM_ADD, &d));
    EXPECT_TRUE(platform::TrayIcons().empty());
}

TEST_F(TrayTest, AWindowThatGoesTakesItsIconsAlong) {
    {
        // The inner block destroys the window before the check, and NIM_DELETE is not called, so
        // its destruction alone must remove the icon.
        MessageForm gone;
        NOTIFYICONDATA d = Data(&gone, NIF_MESSAGE);
        ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &d));
    }
    EXPECT_TRUE(platform::TrayIcons().empty());
}

} // namespace
