#include "platform/form.h"

#include "platform/pictures.h"
#include "platform/shell.h"

#include "platform/application.h"
#include "platform/input.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

class FormWidget : public QWidget {
public:
    explicit FormWidget() : QWidget(nullptr, Qt::Window) {}
    TForm* form = nullptr;

private:
    bool closing_ = false;

protected:
    // Closing the window (by program or from its title bar) hides it too,
    // but that is not the hiding the form's hide handler is told of.
    void closeEvent(QCloseEvent* e) override {
        QWidget::closeEvent(e);
        closing_ = e->isAccepted() && isVisible();
    }
    void hideEvent(QHideEvent* e) override {
        QWidget::hideEvent(e);
        const bool closing = std::exchange(closing_, false);
        if (form && !e->spontaneous() && !closing) form->hidden();
    }
    void changeEvent(QEvent* e) override {
        QWidget::changeEvent(e);
        if (!form) return;
        if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) form->minimized();
        if (e->type() == QEvent::ActivationChange && isActiveWindow()) form->activated();
    }
};

Qt::KeyboardModifiers plainModifiers(const QKeyEvent* e) { return e->modifiers() & ~Qt::KeypadModifier; }

} // namespace

TForm::TForm(TComponent* owner, const char* name) : TWinControl(nullptr, name, new FormWidget) {
    // The form is owned by the application (or by whoever creates it).
    (void)owner;
    static_cast<FormWidget*>(widget_)->form = this;
    widget_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    widget_->setAttribute(Qt::WA_DeleteOnClose, false);
    font_ = TFont{};
    applyLook();
}

TForm::~TForm() {
    platform::ForgetTrayIcons(this);
    DestroyComponents();
}

void TForm::Dispatch(TMessage&) {}

void TForm::SetCaption(const AnsiString& caption) {
    TControl::SetCaption(caption);
    widget_->setWindowTitle(platform::ToQt(caption));
}

void TForm::SetClientSize(int width, int height) { widget_->setFixedSize(width, height); }
int TForm::ClientWidth() const { return widget_->width(); }
int TForm::ClientHeight() const { return widget_->height(); }
void TForm::SetPosition(int left, int top) { widget_->move(left, top); }

void TForm::SetIcon(std::initializer_list<const char*> resources) {
    QIcon icon;
    for (const char* r : resources) icon.addPixmap(platform::Picture(r));
    widget_->setWindowIcon(icon);
}

void TForm::SetFormStyle(TFormStyle style) {
    style_ = style;
    Qt::WindowFlags flags = widget_->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, style == fsStayOnTop);
    if (QWindow* w = widget_->windowHandle()) {
        // A window that exists already is told directly: setting the
        // widget's flags would recreate it, losing its focus and icon text
        // and passing through a hide.
        widget_->overrideWindowFlags(flags);
        w->setFlags(flags);
    } else {
        widget_->setWindowFlags(flags);
    }
}

void TForm::Show() {
    // A window hidden while minimised (to the notification area) comes back
    // un-minimised. Until it is active again, the window manager may still
    // report it minimised: un-minimising a hidden window maps it while its
    // hints still ask for an icon, and the manager iconifies it before the
    // show that follows maps it normal. That report is not a minimising.
    if (widget_->isHidden() && (widget_->windowState() & Qt::WindowMinimized)) {
        restoring_ = true;
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
    }
    realiseShowing();
    widget_->show();
}
void TForm::Minimize() {
    restoring_ = false;
    realiseShowing();
    widget_->showMinimized();
}
void TForm::Hide() { widget_->hide(); }

void TForm::Close() {
    widget_->close();
    if (Application && Application->MainForm() == this) QApplication::quit();
}

bool TForm::IsMinimized() const { return widget_->windowState() & Qt::WindowMinimized; }

TWinControl* TForm::ActiveControl() const {
    TControl* c = platform::ControlOf(widget_->focusWidget());
    return c == this ? nullptr : dynamic_cast<TWinControl*>(c);
}

void TForm::FocusForm() { widget_->setFocus(Qt::OtherFocusReason); }

void TForm::SetTabOrder(std::initializer_list<TWinControl*> order) {
    const TWinControl* prev = nullptr;
    for (TWinControl* c : order) {
        if (prev) QWidget::setTabOrder(prev->Widget(), c->Widget());
        prev = c;
    }
}

void TForm::registerControl(TControl* control) {
    if (control != this) controls_.push_back(control);
}

void TForm::unregisterControl(TControl* control) {
    controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
}

bool TForm::dialogKey(QKeyEvent* e) {
    if (plainModifiers(e) != Qt::NoModifier) return false;
    const int k = e->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (!enter && k != Qt::Key_Escape) return false;
    if (enter) {
        // A focused button is the one Enter presses.
        if (auto* b = dynamic_cast<TButton*>(ActiveControl())) {
            platform::Dispatch([b] { b->Click(); });
            return true;
        }
    }
    for (TControl* c : controls_) {
        auto* b = dynamic_cast<TButton*>(c);
        if (!b || !(enter ? b->Default() : b->Cancel()) || !b->CanFocus()) continue;
        platform::Dispatch([b] { b->Click(); });
        return true;
    }
    return false;
}

bool TForm::accelerator(QKeyEvent* e) {
    if (plainModifiers(e) != Qt::AltModifier) return false;
    const int k = e->key();
    if (k < Qt::Key_A || k > Qt::Key_Z) return false;
    const char letter = static_cast<char>('A' + (k - Qt::Key_A));
    for (TControl* c : controls_) {
        auto* b = dynamic_cast<TButton*>(c);
        if (!b || b->Accelerator() != letter || !b->CanFocus()) continue;
        platform::Dispatch([b] { b->Click(); });
        return true;
    }
    return false;
}

void TForm::hidden() {
    if (OnHide) platform::Dispatch([this] { OnHide(this); });
}

void TForm::minimized() {
    if (!Application || Application->MainForm() != this) return;
    if (restoring_) return;
    // Once the minimising is done: showing a window minimised ends with
    // showing it, which would undo a hide made while it changes state. A
    // window restored meanwhile is not minimised any more.
    QTimer::singleShot(0, widget_, [this] {
        if (!IsMinimized()) return;
        if (Application->OnMinimize) platform::Dispatch([] { Application->OnMinimize(Application); });
    });
}

void TForm::activated() { restoring_ = false; }
