#pragma once
// TForm: a top-level window of fixed client size that routes Enter to its
// default button, Escape to its cancel button and Alt+letter to the button
// whose caption marks that letter.
#include "platform/controls.h"
#include "platform/messages.h"

#include <initializer_list>

class QKeyEvent;

enum TFormStyle { fsNormal, fsStayOnTop };

class TForm : public TWinControl {
public:
    TForm(TComponent* owner, const char* name);
    ~TForm() override;

    void SetCaption(const AnsiString& caption) override;

    // Client area; the window cannot be resized or maximised.
    void SetClientSize(int width, int height);
    int ClientWidth() const;
    int ClientHeight() const;
    // Outer height: the client height plus a fixed title bar and border of
    // NonClientHeight pixels, so pixel rules hold under any window manager.
    static constexpr int NonClientHeight = 28;
    int Height() const { return ClientHeight() + NonClientHeight; }
    void SetHeight(int height) { SetClientSize(ClientWidth(), height - NonClientHeight); }
    void SetPosition(int left, int top);
    void SetIcon(std::initializer_list<const char*> resources); // one picture per size

    TFormStyle FormStyle() const { return style_; }
    void SetFormStyle(TFormStyle style);

    void Show();
    // Minimised by the program (TApplication::Minimize).
    void Minimize();
    void Hide();
    void Close();
    bool IsMinimized() const;

    // The control that has the form's focus, or null.
    TWinControl* ActiveControl() const;
    // No control has the focus; keys go to the form itself.
    void FocusForm();
    void SetTabOrder(std::initializer_list<TWinControl*> order);

    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;

    // A message sent to the window (a notification-area icon's click); the
    // form's own handling does nothing with it.
    virtual void Dispatch(TMessage& message);

    // Used by the platform's controls.
    void registerControl(TControl* control);
    void unregisterControl(TControl* control);
    bool dialogKey(QKeyEvent* e);   // Enter and Escape
    bool accelerator(QKeyEvent* e); // Alt+letter
    void hidden();
    void minimized();
    void activated();

private:
    std::vector<TControl*> controls_;
    TFormStyle style_ = fsNormal;
    // Shown again after a hide while minimised, and not yet active.
    bool restoring_ = false;
};
