#include "platform/graphics.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

namespace platform {

void RegisterFontSubstitutes() {
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Tahoma", "Liberation Sans");
    QFont::insertSubstitution("Courier New CE", "Liberation Mono");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    QFont::insertSubstitution("Times New Roman CE", "Liberation Serif");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("My Pager", "Liberation Sans");
}

QColor ToQColor(TColor color) {
    const QPalette p = QApplication::palette();
    switch (color) {
    case clBtnFace:
        return p.color(QPalette::Button);
    case clWindow:
        return p.color(QPalette::Base);
    case clWindowText:
        return p.color(QPalette::Text);
    default:
        return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    }
}

QFont ToQFont(const TFont& font) {
    QFont f(ToQt(font.Name));
    if (font.Height < 0)
        f.setPixelSize(-font.Height);
    else if (font.Height > 0)
        f.setPointSize(font.Height);
    f.setBold(font.Bold);
    return f;
}

void ApplyColors(QWidget* w, TColor background, TColor text, bool fillBackground) {
    QPalette p = w->palette();
    if (background >= 0) {
        const QColor c = ToQColor(background);
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) p.setColor(role, c);
    }
    if (text >= 0) {
        const QColor c = ToQColor(text);
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(role, c);
    }
    w->setPalette(p);
    if (fillBackground) w->setAutoFillBackground(true);
}

} // namespace platform
