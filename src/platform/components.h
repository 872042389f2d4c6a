#pragma once
// Components without a window of their own, and the rich-text control.
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/strings.h"

#include <functional>
#include <memory>

class QTimer;
class QMenu;
class QAction;
class QPlainTextEdit;

// A periodic timer. It never ticks faster than every 16 ms, the resolution
// of the desktop timer the form was made for (64 ticks a second). Three
// seconds after the last key or mouse input, a timer faster than four ticks
// a second slows to that, and the next input brings it back at once: what a
// fast tick does after input (animations, counts) is done by then, and an
// idle program wakes the system rarely. Tests switch timers to manual, so
// that only the test makes them tick.
class TTimer : public TComponent {
public:
    TTimer(TComponent* owner, const char* name);
    ~TTimer() override;

    static constexpr int MinimumInterval = 16;
    static constexpr int SlowInterval = 250;
    static constexpr int IdleAfterMs = 3000;
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TNotifyEvent OnTimer;

    // Runs OnTimer once, as a tick does.
    void Tick();

    void wake(); // input arrived: full speed again

private:
    QTimer* timer_;
    int interval_ = 1000;
    bool enabled_ = true;
    bool slow_ = false;
    int fastInterval() const;
    void update();
};

namespace platform {
// Told of every key and mouse event, by the input routing.
void InputArrived();
} // namespace platform

class TMenuItem : public TComponent {
public:
    TMenuItem(TComponent* owner, const char* name, QMenu* menu);
    void SetCaption(const AnsiString& caption);
    AnsiString Caption() const { return caption_; }
    void Click();
    TNotifyEvent OnClick;
    QAction* Action() const { return action_; }

private:
    AnsiString caption_;
    QAction* action_;
};

class TPopupMenu : public TComponent {
public:
    TPopupMenu(TComponent* owner, const char* name);
    ~TPopupMenu() override;
    TMenuItem* Add(const char* name, const AnsiString& caption);
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int i) const { return items_.at(static_cast<size_t>(i)); }
    void Popup(int x, int y); // screen coordinates
    TComponent* PopupComponent = nullptr;
    QMenu* Menu() const { return menu_; }

private:
    QMenu* menu_;
    std::vector<TMenuItem*> items_;
};

class QPrinter;

// The standard print dialog over the program's one printer: Execute shows
// it (modal) and tells whether the user confirmed (tests answer it through
// platform::testing::AnswerPrintDialog).
class TPrintDialog : public TComponent {
public:
    using TComponent::TComponent;
    bool Execute();
};

// On the form, opened by no command.
class TPrinterSetupDialog : public TComponent {
public:
    using TComponent::TComponent;
};

namespace platform {
// The printer the print dialog sets up and the rich-text control prints on.
QPrinter& Printer();
} // namespace platform

// A read-only text of lines: what it shows is its Lines(), drawn without a
// widget item per line, so a listing of 100,000 lines shows at once.
class TRichEdit : public TWinControl {
public:
    TRichEdit(TWinControl* parent, const char* name);
    ~TRichEdit() override;
    TStrings* Lines() const { return lines_.get(); }
    // A multi-line text keeps Enter for itself.
    bool WantsKey(WORD key) const override { return key == VK_RETURN; }
    // The font's size in points.
    void SetFontSize(int points);
    // Prints the lines as one job named `title` on the printer: A4, the
    // control's font (monospaced), 74 lines a sheet from the top left of the
    // printable area, whose height they share; a line too long for the width
    // goes on in the next line (at PrintColumns). The page range and copies
    // chosen in the dialog are honoured. Output to a file is written aside
    // and put in place only when whole. Throws EPrinterError when the
    // printer or the file fails.
    void Print(const AnsiString& title);
    // The characters a printed line holds before it wraps, in the printer's
    // printable width at a font of `points`.
    int PrintColumns(int points) const;

private:
    std::unique_ptr<TStrings> lines_;
    class View;
    View* view_;
};

// The printer could not be opened or failed while printing.
class EPrinterError : public Exception {
public:
    using Exception::Exception;
};
