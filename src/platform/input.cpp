// Input routing of the form library, in one place.
//
// Key press, at the control that has the focus:
//   1. Enter or Escape without modifiers, when the control does not take the
//      key itself (WantsKey): the form's default or cancel button; done.
//   2. OnKeyDown with the virtual-key code; a handler that sets the key to 0
//      ends it here.
//   3. Alt+letter: the accelerator of a visible, enabled button; done. An
//      Alt+letter that presses none goes no further (it types nothing).
//   4. The widget's own handling.
// Key release: OnKeyUp (auto-repeat releases are not releases), then the
// widget.
// Mouse, at the control under the pointer (or the one holding the mouse
// while a button is down): the widget's own handling first, then OnMouseMove,
// OnClick (a left release inside a control that clicks on release) or
// OnDblClick. A disabled control passes the mouse to its parent, the form's
// free area is the form's own. Parents never see their children's events.
#include "platform/input.h"

#include "platform/application.h"
#include "platform/components.h"
#include "platform/form.h"
#include "platform/keys.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

QHash<const QWidget*, TControl*>& registry() {
    static QHash<const QWidget*, TControl*> r;
    return r;
}

bool isDialogKey(const QKeyEvent* e) {
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const int k = e->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape;
}

} // namespace

void RegisterControl(const QWidget* widget, TControl* control) { registry().insert(widget, control); }
void UnregisterControl(const QWidget* widget) { registry().remove(widget); }

TControl* ControlOf(const QWidget* widget) {
    const auto& r = registry();
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto it = r.constFind(w); it != r.constEnd()) return *it;
        if (w->isWindow()) break;
    }
    return nullptr;
}

struct InputRouter {
    // `deliver` is Qt's own delivery to the widget and its parents.
    template <class Deliver> static bool route(QWidget* receiver, QEvent* e, Deliver deliver) {
        TControl* c = ControlOf(receiver);
        if (!c) return deliver();
        switch (e->type()) {
        case QEvent::KeyPress:
            return keyPress(c, static_cast<QKeyEvent*>(e), deliver);
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (!ke->isAutoRepeat()) {
                WORD key = VirtualKeyOf(ke);
                QPointer<QWidget> alive(receiver);
                Dispatch([&] { c->keyUp(key, ShiftStateOf(ke)); });
                if (!alive) return true;
            }
            return deliver();
        }
        default:
            return mouse(receiver, c, static_cast<QMouseEvent*>(e), deliver);
        }
    }

    template <class Deliver> static bool keyPress(TControl* c, QKeyEvent* ke, Deliver deliver) {
        QPointer<QWidget> alive(c->Widget());
        TForm* form = c->Form();
        WORD key = VirtualKeyOf(ke);
        auto* wc = dynamic_cast<TWinControl*>(c);
        if (form && isDialogKey(ke) && !(wc && wc->WantsKey(key)) && form->dialogKey(ke)) return true;
        if (!alive) return true;
        bool swallowed = false;
        Dispatch([&] { swallowed = !c->keyDown(key, ShiftStateOf(ke)); });
        if (!alive) return true;
        if (swallowed) return true;
        if (form && form->accelerator(ke)) return true;
        if (!alive) return true;
        // An Alt+letter that presses no button types nothing either.
        if ((ke->modifiers() & Qt::AltModifier) && !(ke->modifiers() & Qt::ControlModifier) && !ke->text().isEmpty() &&
            ke->text().at(0).isPrint())
            return true;
        return deliver();
    }

    template <class Deliver> static bool mouse(QWidget* receiver, TControl* c, QMouseEvent* me, Deliver deliver) {
        // Read before delivery: Qt may reuse or change the event.
        const QEvent::Type type = me->type();
        const Qt::MouseButton button = me->button();
        const TShiftState shift = ShiftStateOf(me);
        while (c && !c->Enabled() && c->Parent()) c = c->Parent();
        const QPoint at = receiver->mapTo(c->Widget()->window(), me->position().toPoint());
        QPointer<QWidget> target(c->Widget());
        const bool result = deliver();
        if (!target) return result;
        const QPoint p = target->mapFrom(target->window(), at);
        switch (type) {
        case QEvent::MouseMove:
            if (c->OnMouseMove) Dispatch([&] { c->OnMouseMove(c, shift, p.x(), p.y()); });
            break;
        case QEvent::MouseButtonRelease:
            if (c->clickOnRelease_ && button == Qt::LeftButton && target->rect().contains(p)) c->fire(c->OnClick);
            break;
        case QEvent::MouseButtonDblClick:
            if (button == Qt::LeftButton) c->fire(c->OnDblClick);
            break;
        default:
            break;
        }
        return result;
    }
};

namespace {

class Application : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            if (e->spontaneous()) InputArrived();
            break;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (e->spontaneous()) InputArrived();
            if (receiver->isWidgetType())
                return InputRouter::route(static_cast<QWidget*>(receiver), e,
                                          [&] { return QApplication::notify(receiver, e); });
            break;
        default:
            break;
        }
        return QApplication::notify(receiver, e);
    }
};

} // namespace

QApplication* NewApplication(int& argc, char** argv) { return new Application(argc, argv); }

} // namespace platform
