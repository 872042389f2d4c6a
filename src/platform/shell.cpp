#include "platform/shell.h"

#include "platform/application.h"
#include "platform/form.h"

#include <QCursor>
#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct Icon {
    platform::WindowHandle window = nullptr;
    UINT id = 0;
    UINT callback = 0;
    platform::IconHandle picture = nullptr;
    AnsiString tip;
    QPointer<QSystemTrayIcon> qt; // none in a test's notification area
};

std::vector<std::unique_ptr<Icon>>& icons() {
    static std::vector<std::unique_ptr<Icon>> all;
    return all;
}

int testArea = -1; // -1: the desktop's; 0: none; 1: a test's own

Icon* find(platform::WindowHandle window, UINT id) {
    for (auto& i : icons())
        if (i->window == window && i->id == id) return i.get();
    return nullptr;
}

void deliver(platform::WindowHandle window, UINT id, UINT button) {
    Icon* icon = find(window, id);
    if (!icon || icon->callback == 0) return;
    TMessage m;
    m.Msg = icon->callback;
    m.WParam = id;
    m.LParam = static_cast<LPARAM>(button);
    platform::Dispatch([&] { window->Dispatch(m); });
}

UINT buttonOf(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return WM_LBUTTONUP;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    default:
        // No code for this kind of click; the caller takes 0 as nothing to send.
        return 0;
    }
}

void apply(Icon& icon, const NOTIFYICONDATA& d) {
    if (d.uFlags & NIF_MESSAGE) icon.callback = d.uCallbackMessage;
    if (d.uFlags & NIF_ICON) icon.picture = d.hIcon;
    if (d.uFlags & NIF_TIP) icon.tip.assign(d.szTip, strnlen(d.szTip, sizeof d.szTip - 1));
    if (testArea != -1) return;
    if (!icon.qt) {
        icon.qt = new QSystemTrayIcon;
        const platform::WindowHandle window = icon.window;
        const UINT id = icon.id;
        // Through the queue, as the window system posts the message: the
        // handler may delete this very icon.
        QObject::connect(icon.qt, &QSystemTrayIcon::activated, icon.qt,
                         [window, id](QSystemTrayIcon::ActivationReason reason) {
                             const UINT button = buttonOf(reason);
                             if (button == 0) return;
                             QTimer::singleShot(0, [window, id, button] { deliver(window, id, button); });
                         });
    }
    icon.qt->setIcon(icon.picture ? QIcon(QString::fromLatin1(icon.picture)) : QIcon());
    icon.qt->setToolTip(platform::ToQt(icon.tip));
    icon.qt->setVisible(icon.picture != nullptr);
}

void remove(Icon* icon) {
    if (icon->qt) {
        icon->qt->hide();
        // Deletion waits for the event loop, as the removal may come from a handler of this icon's
        // own signals.
        icon->qt->deleteLater();
    }
    auto& all = icons();
    // This destroys the Icon, so the caller's pointer is dead afterwards.
    all.erase(std::find_if(all.begin(), all.end(), [&](const auto& i) { return i.get() == icon; }));
}

} // namespace

bool Shell_NotifyIconA(DWORD message, NOTIFYICONDATA* data) {
    if (!data || !data->hWnd) return false;
    Icon* icon = find(data->hWnd, data->uID);
    switch (message) {
    case NIM_ADD: {
        // A second add for the same window and number fails and leaves the first icon unchanged.
        if (icon || !platform::NotificationAreaAvailable()) return false;
        auto added = std::make_unique<Icon>();
        added->window = data->hWnd;
        added->id = data->uID;
        apply(*added, *data);
        icons().push_back(std::move(added));
        return true;
    }
    case NIM_MODIFY:
        if (!icon) return false;
        apply(*icon, *data);
        return true;
    case NIM_DELETE:
        if (!icon) return false;
        remove(icon);
        return true;
    default:
        return false;
    }
}

bool GetCursorPos(POINT* point) {
    if (!point) return false;
    const QPoint p = QCursor::pos();
    point->x = p.x();
    point->y = p.y();
    return true;
}

bool SetForegroundWindow(platform::WindowHandle window) {
    if (!window) return false;
    QWidget* w = window->Widget();
    w->raise();
    w->activateWindow();
    return true;
}

namespace platform {

bool NotificationAreaAvailable() {
    if (testArea != -1) return testArea == 1;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void UseTestNotificationArea(bool available) {
    // Cleared before the switch, so no icon made for one area is left in the other.
    ForgetTrayIcons(nullptr);
    testArea = available ? 1 : 0;
}

void ResetNotificationArea() {
    ForgetTrayIcons(nullptr);
    testArea = -1;
}

std::vector<TrayIconState> TrayIcons() {
    std::vector<TrayIconState> out;
    for (const auto& i : icons()) out.push_back({i->window, i->id, i->picture, i->tip});
    return out;
}

void ClickTrayIcon(platform::WindowHandle window, UINT id, UINT button) { deliver(window, id, button); }

void ForgetTrayIcons(platform::WindowHandle window) {
    auto& all = icons();
    for (size_t i = all.size(); i-- > 0;)
        if (!window || all[i]->window == window) remove(all[i].get());
}

} // namespace platform
