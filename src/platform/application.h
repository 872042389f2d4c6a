#pragma once
// The application object: title, main form, message loop, and the display of
// an exception that leaves an event handler.
#include "platform/controls.h"

#include <exception>
#include <functional>
#include <memory>

class QApplication;
class QWidget;

class TApplication : public TComponent {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize();

    const AnsiString& Title() const { return title_; }
    // The title is the main window's icon text (the task-bar text); the
    // window's caption is the form's own.
    void SetTitle(const AnsiString& title);

    template <class F> void CreateForm(F*& ref) {
        F* form = new F(this);
        ref = form;
        if (!mainForm_) setMainForm(form);
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until it closes.
    void Run();
    // A message box with the exception's message (or the message sink).
    void ShowException(const std::exception& e);
    // A message box with a text of the program's own (or the message sink).
    void ShowMessage(const AnsiString& text);

    void Minimize();
    void Restore();
    void BringToFront();
    void ProcessMessages();
    TNotifyEvent OnMinimize;

    // Destroys the main form the way closing the program does.
    void DestroyMainForm();

private:
    friend class TForm;
    void setMainForm(TForm* form);
    void applyTitle();
    std::unique_ptr<QApplication> qt_;
    TForm* mainForm_ = nullptr;
    AnsiString title_;
};

extern TApplication* Application;

class QLocale;
class QTranslator;

namespace platform {
// Qt's own texts (its dialogs' buttons and labels) in the language of
// `locale`, from the translations Qt ships; installed in the application
// until the returned translator is deleted. Null where Qt has none.
QTranslator* InstallQtTranslations(const QLocale& locale);
} // namespace platform

namespace platform {
// Runs a handler for input from the user or the system; an exception that
// leaves it is shown by the application and the program goes on.
void Dispatch(const std::function<void()>& handler);

// Runs `work` on a thread of its own and returns when it is done. Meanwhile
// the window goes on painting and its timers tick, the mouse pointer shows
// that the program is busy, and the user's input waits. An exception of the
// work is raised here. The work must not touch controls.
void RunAside(const std::function<void()>& work);

// Runs `work` once, as soon as `window` has been painted for the first time
// (from the event loop, after the paint is done), or a second after the
// loop starts where it never is: the place for what the first paint does
// not need.
void AfterFirstPaint(QWidget* window, std::function<void()> work);
} // namespace platform
