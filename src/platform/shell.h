#pragma once
// The notification area, the pointer and the foreground window, offered
// under the names and records the form's code uses, on QSystemTrayIcon
// (StatusNotifierItem or XEmbed, whichever the desktop has).
//
// An icon belongs to a window and a number. It shows once it has a picture;
// its tip is cut to 63 characters. A click on it reaches the window's
// Dispatch, through the event queue, as the icon's callback message with the
// button code in LParam: WM_LBUTTONUP for the left button, WM_RBUTTONUP for
// the right one (also the desktop's "context menu" request), WM_MBUTTONUP,
// WM_LBUTTONDBLCLK.
#include "platform/ansistring.h"
#include "platform/messages.h"

#include <vector>

class TForm;

namespace platform {
// A window and a picture as the notification area knows them. Not the
// names Windows' headers give their own handles: Qt declares those there.
using WindowHandle = TForm*;
using IconHandle = const char*; // the picture's resource
} // namespace platform

constexpr DWORD NIM_ADD = 0, NIM_MODIFY = 1, NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 1, NIF_ICON = 2, NIF_TIP = 4;

struct NOTIFYICONDATA {
    DWORD cbSize = 0; // the original record's size; not checked here
    platform::WindowHandle hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    platform::IconHandle hIcon = nullptr;
    char szTip[64] = {}; // Windows-1250, ends at its NUL
};

struct POINT {
    int x = 0;
    int y = 0;
};

// Adds, changes or deletes an icon. False where it cannot: no notification
// area (add), no such icon (change, delete), or an icon already there (add).
bool Shell_NotifyIconA(DWORD message, NOTIFYICONDATA* data);
// The pointer's place on the screen.
bool GetCursorPos(POINT* point);
// Raises the window and gives it the keyboard.
bool SetForegroundWindow(platform::WindowHandle window);

namespace platform {

// Whether the desktop offers a notification area now.
bool NotificationAreaAvailable();

// For tests: a notification area of the program's own (shown: true) or none
// (false) in place of the desktop's; Reset goes back to the desktop's.
void UseTestNotificationArea(bool available);
void ResetNotificationArea();

struct TrayIconState {
    platform::WindowHandle window;
    UINT id;
    platform::IconHandle icon;
    AnsiString tip;
};
// The icons there are now.
std::vector<TrayIconState> TrayIcons();
// A click on an icon, delivered at once; `button` is WM_LBUTTONUP or
// WM_RBUTTONUP.
void ClickTrayIcon(platform::WindowHandle window, UINT id, UINT button);
// Drops the icons of a window that goes away (null: every icon).
void ForgetTrayIcons(platform::WindowHandle window);

} // namespace platform
