#pragma once
// The form library's control classes, each over one Qt widget. They carry no
// rules of the program; they behave the way the form's handlers expect:
// OnChange and OnClick run for changes made by program as well as by the user
// where the form library does so, and an exception leaving a handler is shown
// by the application. How key and mouse events reach the controls is stated
// once, in platform/input.cpp. The code is split by family: controls.cpp
// (the bases), edits.cpp, buttons.cpp, panels.cpp.
#include "platform/ansistring.h"
#include "platform/graphics.h"
#include "platform/keys.h"

#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QWidget;
class QObject;
class QEvent;
class QShowEvent;
class QLineEdit;
class QPushButton;
class QToolButton;
class QCheckBox;
class QLabel;
class QGroupBox;

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// Owns the components created with it as owner and deletes them with itself.
class TComponent : public TObject {
public:
    TComponent(TComponent* owner, const char* name);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    const AnsiString& Name() const { return name_; }
    TComponent* Owner() const { return owner_; }

protected:
    // Deletes the owned components, newest first, so controls go before the
    // panels they stand on.
    void DestroyComponents();
    const std::vector<TComponent*>& Components() const { return owned_; }

private:
    AnsiString name_;
    TComponent* owner_;
    std::vector<TComponent*> owned_;
};

class TWinControl;
class TForm;

class QObject;
class QValidator;

namespace platform {
struct InputRouter;
// A Qt widget that takes a setting only once it shows (at once where it
// shows already): some settings load a font or wait for the pictures, and
// many controls are made hidden and never show. The last setting wins.
template <class Widget> class SetWhenShown : public Widget {
public:
    void Apply(std::function<void()> set) {
        pending_ = {};
        if (this->isVisible())
            set();
        else
            pending_ = std::move(set);
    }

protected:
    void showEvent(QShowEvent* e) override {
        if (pending_) std::exchange(pending_, {})();
        Widget::showEvent(e);
    }

private:
    std::function<void()> pending_;
};

// What a user may type into a text field: characters with a Windows-1250
// byte, on one line. A pasted line break becomes one space and a NUL is
// dropped. `limit`, when given, bounds the length reached by typing; text
// set by program may be longer and is edited from there.
QValidator* NewTextValidator(QObject* parent, const int* limit = nullptr, const AnsiString* before = nullptr,
                             const bool* settingByProgram = nullptr);
} // namespace platform

class TControl : public TComponent {
public:
    TControl(TWinControl* parent, const char* name, QWidget* widget);
    ~TControl() override;

    // The control's Qt widget, whole: a control that puts part of its
    // widget off until it first shows (a hidden one) makes it now.
    QWidget* Widget() const {
        if (deferred_) const_cast<TControl*>(this)->realise();
        return widget_;
    }
    TWinControl* Parent() const { return parent_; }
    TForm* Form() const; // the form the control stands on

    void SetBounds(int left, int top, int width, int height);
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetHeight(int height);
    void SetWidth(int width);

    // The control's own Visible property, whatever its parents' state.
    bool Visible() const;
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible together with every parent up to the form (the form itself
    // need not be shown).
    bool Showing() const;

    bool Enabled() const;
    void SetEnabled(bool enabled);

    const AnsiString& Hint() const { return hint_; }
    void SetHint(const AnsiString& hint);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);
    void SetFontColor(TColor color);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    void SetHandPointCursor();

    // A control without a caption is named by its hint for screen readers.
    virtual AnsiString Caption() const { return caption_; }
    virtual void SetCaption(const AnsiString& caption);

    void Repaint();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;

protected:
    // Fonts and colours to the widget.
    virtual void applyLook();
    // Runs an event handler the way the application does for user input.
    void fire(const TNotifyEvent& handler);
    // A click on the control (mouse release inside it) runs OnClick.
    void clickOnRelease() { clickOnRelease_ = true; }
    void updateAccessibleName();
    // Makes what the control put off until it shows (deferred_), keeping
    // every state set meanwhile: the base applies a look that waited.
    virtual void realise();
    // The font or colours changed: applied at once to a widget that shows
    // (and to a form's, before its controls inherit it), else when the
    // control first shows or its widget is asked for: the form sets a
    // control's look in several steps, and most hidden ones never show.
    void lookChanged();
    // Before a show: this control and those on it that will show with it
    // make what they put off.
    void realiseShowing();
    // Puts `real` in the place of the control's stand-in widget: the same
    // parent, place in the stacking and tab order, bounds, visibility,
    // enabled state, hint and look; the stand-in is deleted.
    void replaceWidget(QWidget* real);

    QWidget* widget_;
    bool deferred_ = false;
    bool lookPending_ = false;
    QPointer<QObject> alive_; // cleared if Qt deletes the widget first
    TWinControl* parent_;
    TFont font_;
    TColor color_ = clBtnFace;
    bool fillBackground_ = false;
    AnsiString hint_;
    AnsiString caption_;

private:
    friend struct platform::InputRouter;
    bool clickOnRelease_ = false;
    virtual bool keyDown(WORD& key, TShiftState shift);
    virtual void keyUp(WORD& key, TShiftState shift);
};

class TWinControl : public TControl {
public:
    using TControl::TControl;

    // Moves the keyboard focus here; does nothing for a control that is
    // disabled or not showing.
    void SetFocus();
    // Has the focus of its window, also while another program's window is
    // active: switching away for a moment ends nothing the user was doing.
    bool Focused() const;
    bool CanFocus() const;

    // Whether the control takes this key itself while it has the focus, so
    // that Enter or Escape does not go to the form's default or cancel
    // button (a multi-line text takes Enter).
    virtual bool WantsKey(WORD key) const;

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;

protected:
    bool keyDown(WORD& key, TShiftState shift) override;

private:
    void keyUp(WORD& key, TShiftState shift) override;
};

class TEdit : public TWinControl {
public:
    TEdit(TWinControl* parent, const char* name);

    AnsiString Text() const { return text_; }
    // Runs OnChange when the text differs from what it was.
    void SetText(const AnsiString& text);
    // The limit applies to typing only: text set by program stays whole.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int length); // 0: no limit
    void SelectAll();

    TNotifyEvent OnChange;

    QLineEdit* LineEdit() const;

private:
    AnsiString text_;
    int maxLength_ = 0;
    bool settingByProgram_ = false;
    void userEdited();
    // Notes the selection the key finds before OnKeyDown may move the focus.
    bool keyDown(WORD& key, TShiftState shift) override;
};

class TButton : public TWinControl {
public:
    TButton(TWinControl* parent, const char* name);
    void SetCaption(const AnsiString& caption) override;

    // Enter presses the form's default button, Escape its cancel button.
    bool Default() const { return default_; }
    void SetDefault(bool value);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }

    // Clicks by program: runs OnClick.
    void Click();
    // The letter after '&' in the caption (upper case), or 0.
    char Accelerator() const;

private:
    bool default_ = false;
    bool cancel_ = false;
    void applyLook() override;
};

class TSpeedButton : public TControl {
public:
    TSpeedButton(TWinControl* parent, const char* name);
    void SetGlyph(const char* resource);
    void Click();
};

class TCheckBox : public TWinControl {
public:
    TCheckBox(TWinControl* parent, const char* name);
    void SetCaption(const AnsiString& caption) override;
    bool Checked() const;
    // Runs OnClick when the state changes, as a click by the user does.
    void SetChecked(bool checked);
};

enum class TBevel { None, Raised, Lowered };

// Panels and static texts show their caption whole: where it is wider than
// the control, its font is narrowed to fit (platform::FitToWidth); the
// control's Font() stays as the form gives it.
class TPanel : public TWinControl {
public:
    TPanel(TWinControl* parent, const char* name);
    void SetCaption(const AnsiString& caption) override;
    void SetBevelOuter(TBevel bevel);
    TBevel BevelOuter() const { return bevel_; }

private:
    void applyLook() override;
    TBevel bevel_ = TBevel::Raised;
};

class TStaticText : public TWinControl {
public:
    TStaticText(TWinControl* parent, const char* name);
    void SetCaption(const AnsiString& caption) override;

private:
    void applyLook() override;
};

class TGroupBox : public TWinControl {
public:
    TGroupBox(TWinControl* parent, const char* name);
    void SetCaption(const AnsiString& caption) override;
};

class TImage : public TControl {
public:
    TImage(TWinControl* parent, const char* name);
    void SetPicture(const char* resource);
    void SetStretch(bool stretch);
    const char* PictureResource() const { return picture_; }

private:
    const char* picture_ = nullptr;
};
