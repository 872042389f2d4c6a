// Minimising to the notification area: the icon, its clicks and its menu
// "Obnoviť" / "Koniec".
#include "app/form1.h"
#include "platform/shell.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr UINT TrayIconId = 1006;
constexpr UINT TrayCallbackMessage = WM_APP + 100; // 32868
} // namespace

void TForm1::FormCreate(TObject*) {
    Application->OnMinimize = [this](TObject* s) { AppMinimize(s); };
}

void TForm1::AppMinimize(TObject*) {
    // Without a notification area the icon could not be shown, and a hidden
    // window could not be brought back: it stays on the task bar.
    if (CheckBox2->Checked() && platform::NotificationAreaAvailable()) Hide();
}

void TForm1::FormHide(TObject*) {
    TrayIcon(NIM_ADD);
    TrayIcon(NIM_MODIFY);
    HiddenToTray = true;
}

void TForm1::Dispatch(TMessage& Message) {
    if (Message.Msg == TrayCallbackMessage)
        TrayMessage(Message);
    else
        TForm::Dispatch(Message);
}

void TForm1::TrayMessage(TMessage& Message) {
    switch (Message.LParam) {
    case WM_LBUTTONUP:
        RestoreFromTray();
        break;
    case WM_RBUTTONUP: {
        POINT at;
        if (GetCursorPos(&at)) {
            PopupMenu2->PopupComponent = this;
            SetForegroundWindow(this);
            PopupMenu2->Popup(at.x, at.y);
        } else {
            RestoreFromTray();
        }
        break;
    }
    default:
        break;
    }
    TForm::Dispatch(Message);
}

void TForm1::RestoreFromTray() {
    HiddenToTray = false;
    Show();
    Application->Restore();
    Application->BringToFront();
    TrayIcon(NIM_DELETE);
}

void TForm1::MenuItem1Click(TObject*) { RestoreFromTray(); }

void TForm1::MenuItem2Click(TObject*) { Close(); }

void TForm1::FormDestroy(TObject*) {
    TrayIcon(NIM_DELETE);
    // The program ends: what a failed save left unwritten is written now,
    // or the user is told it is not stored.
    KeepUnsavedRecords();
    KeepUnsavedGroupNames();
}

bool TForm1::TrayIcon(DWORD Operation) {
    NOTIFYICONDATA data;
    data.cbSize = 88;
    data.hWnd = this;
    data.uID = TrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayCallbackMessage;
    if (Operation == NIM_MODIFY) {
        data.hIcon = TrayIconHandle();
        const AnsiString tip = TrayTip();
        std::memcpy(data.szTip, tip.data(), std::min(tip.size(), sizeof data.szTip - 1));
    }
    return Shell_NotifyIconA(Operation, &data);
}

platform::IconHandle TForm1::TrayIconHandle() const { return Image1->PictureResource(); }

AnsiString TForm1::TrayTip() const { return Application->Title(); }

void TForm1::ShowForAnotherStart() {
    if (HiddenToTray) {
        RestoreFromTray();
        return;
    }
    Application->Restore();
    Application->BringToFront();
}
