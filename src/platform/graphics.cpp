#include "platform/graphics.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPalette>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace platform {

void RegisterFontSubstitutes() {
#ifdef _WIN32
    // Windows has the form's own fonts, with the Central European letters;
    // a substitute counts only where one is missing (under Wine, say).
    QFont::insertSubstitutions("MS Sans Serif", {"Microsoft Sans Serif", "Tahoma"});
    QFont::insertSubstitutions("Courier New", {"Courier", "Lucida Console"});
    QFont::insertSubstitutions("Courier New CE", {"Courier New", "Courier", "Lucida Console"});
    QFont::insertSubstitutions("Times New Roman CE", {"Times New Roman"});
    QFont::insertSubstitutions("My Pager", {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma"});
#else
    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Tahoma", "Liberation Sans");
    QFont::insertSubstitution("Courier New CE", "Liberation Mono");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    QFont::insertSubstitution("Times New Roman CE", "Liberation Serif");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("My Pager", "Liberation Sans");
#endif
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

namespace {

// The family a font of the form is drawn in: its own where the system has
// it, else the first of its substitutes that the system has. Asked for a
// family it lacks, Qt would first have fontconfig sort every font for a
// stand-in (some 0.2 ms a family at start-up) before it took the substitute.
struct Drawn {
    QString family;
    bool substitute = false;
};

Drawn drawnFamily(const AnsiString& name) {
    static QHash<QString, Drawn> known;
    const QString family = ToQt(name);
    const auto it = known.constFind(family);
    if (it != known.constEnd()) return *it;
    // The system's families listed once (QFontDatabase::hasFamily lists
    // them all again for every question).
    static const QSet<QString> installed = [] {
        QSet<QString> names;
        for (const QString& f : QFontDatabase::families()) names.insert(f.toCaseFolded());
        return names;
    }();
    const auto has = [](const QString& f) { return installed.contains(f.toCaseFolded()); };
    Drawn drawn{family, false};
    if (!has(family))
        for (const QString& s : QFont::substitutes(family))
            if (has(s)) {
                drawn = {s, true};
                break;
            }
    known.insert(family, drawn);
    return drawn;
}

} // namespace

QFont ToQFont(const TFont& font) {
    const Drawn drawn = drawnFamily(font.Name);
    QFont f(drawn.family);
    if (font.Height < 0)
        f.setPixelSize(-font.Height);
    else if (font.Height > 0)
        f.setPointSize(font.Height);
    f.setBold(font.Bold);
    // Resolved here, so a narrowed caption on a panel never narrows the
    // controls standing on it.
    f.setStretch(QFont::Unstretched);
#ifndef _WIN32
    // The substitutes here (Liberation) hold every letter of Windows-1250,
    // the only text there is: no other font is looked for to fill in.
    if (drawn.substitute) f.setStyleStrategy(QFont::NoFontMerging);
#endif
    return f;
}

namespace {

qreal Extent(const QFont& font, const QString& text) {
    const QFontMetricsF m(font);
    return std::max(m.horizontalAdvance(text), m.tightBoundingRect(text).right());
}

} // namespace

QFont FitToWidth(QFont font, const QString& text, int width) {
    qreal extent = Extent(font, text);
    if (text.isEmpty() || width <= 0 || extent <= width) return font;
    // Narrower letters of the same height first: a counter's digits stay
    // as tall as the form made them. The first guess is the proportion;
    // hinting may want a step or two more.
    int stretch = std::clamp(static_cast<int>(std::floor(100.0 * width / extent)), 50, 99);
    for (; stretch >= 50; --stretch) {
        font.setStretch(stretch);
        extent = Extent(font, text);
        if (extent <= width) return font;
    }
    // Half as wide is not enough, or this font cannot be narrowed: smaller.
    for (int px = font.pixelSize() - 1; px >= 4 && extent > width; --px) {
        font.setPixelSize(px);
        extent = Extent(font, text);
    }
    return font;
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

void ApplyButtonColors(QWidget* w, TColor text) {
    // Every role set, so nothing of the parent's colours shows through: a
    // push button on a dark panel looks like every other push button.
    QPalette p = QApplication::palette(w);
    p.setResolveMask(~QPalette::ResolveMask(0));
    if (text >= 0) p.setColor(QPalette::ButtonText, ToQColor(text));
    w->setPalette(p);
}

} // namespace platform
