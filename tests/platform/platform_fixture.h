#pragma once
// A bare form of the form library, and input delivered the way the window
// system delivers it: to the deepest widget under the pointer, or to the
// focused widget.
#include "platform/application.h"
#include "platform/form.h"
#include "platform/testing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TestForm : public TForm {
public:
    TestForm() : TForm(nullptr, "TestForm") { SetClientSize(320, 200); }
};

template <class T> T* Place(TWinControl* parent, const char* name, int left, int top, int width, int height) {
    T* c = new T(parent, name);
    c->SetBounds(left, top, width, height);
    c->Show();
    return c;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = new TestForm;
        platform::testing::MessageSink = [this](const AnsiString& m) { Messages.push_back(m); };
    }
    void TearDown() override {
        platform::testing::MessageSink = nullptr;
        delete form;
    }
    void ShowForm() {
        form->Show();
        form->Widget()->activateWindow();
        QApplication::processEvents();
    }

    // A mouse event at a point of the form's client area.
    static void Mouse(TForm* f, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
        QWidget* window = f->Widget();
        QWidget* w = window->childAt(at);
        if (!w) w = window;
        const QPoint local = w->mapFrom(window, at);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void MoveTo(QPoint at) { Mouse(form, QEvent::MouseMove, at); }
    void ClickAt(QPoint at) {
        Mouse(form, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(form, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // A key at the focused widget.
    static void Key(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString& text = {}) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << "nothing has the focus";
        QKeyEvent e(type, key, mods, text);
        QApplication::sendEvent(w, &e);
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        Key(QEvent::KeyPress, key, mods, text);
        Key(QEvent::KeyRelease, key, mods, text);
    }

    TestForm* form = nullptr;
    std::vector<AnsiString> Messages;
    std::vector<std::string> Log; // which handlers ran, in order
    TNotifyEvent Logs(const std::string& what) {
        return [this, what](TObject*) { Log.push_back(what); };
    }
};
