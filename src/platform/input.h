#pragma once
// How key and mouse events reach the controls; the order is stated once, in
// input.cpp.
class QApplication;
class QWidget;
class TControl;

namespace platform {

// The Qt application the program runs on. Every key and mouse event passes
// through the form library's routing once, at the widget Qt first gives it
// to, before Qt hands it on to parents that do not take it.
QApplication* NewApplication(int& argc, char** argv);

// Which control a widget belongs to: its own widget or one inside it.
void RegisterControl(const QWidget* widget, TControl* control);
void UnregisterControl(const QWidget* widget);
TControl* ControlOf(const QWidget* widget);

} // namespace platform
