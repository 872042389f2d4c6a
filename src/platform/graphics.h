#pragma once
// Colours and fonts as the form gives them.
#include "platform/ansistring.h"

class QColor;
class QString;
class QFont;
class QWidget;

// A colour as the form writes it: 0x00BBGGRR, or one of the system colours.
using TColor = int;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
// System colours: whatever the desktop's palette says.
constexpr TColor clBtnFace = -1;
constexpr TColor clWindow = -2;
constexpr TColor clWindowText = -3;

constexpr TColor RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

struct TFont {
    AnsiString Name = "MS Sans Serif";
    int Height = -11; // negative: pixel height of the characters; positive: points
    bool Bold = false;
    TColor Color = clWindowText;
};

namespace platform {

// Registers the substitutes for the form's fonts that this system lacks.
void RegisterFontSubstitutes();

QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);
// A font the form has given a control, at its size less `smaller` pixels:
// worked out ahead on fontconfig's start-up thread while the form is made,
// so that loading it for the window's first paint is quicker (Linux; until
// the main window first shows, and for sizes in pixels).
void ExpectFont(const TFont& font, int smaller = 0);

// Background and text colour of a widget; system colours leave the palette's.
void ApplyColors(QWidget* w, TColor background, TColor text, bool fillBackground);
// The desktop's own push-button colours, whatever the button stands on;
// a text colour other than a system colour is the caption's.
void ApplyButtonColors(QWidget* w, TColor text);

// `font`, or where `text` would be wider than `width` pixels, the same font
// narrowed (down to half) and then smaller, until it fits.
QFont FitToWidth(QFont font, const QString& text, int width);

} // namespace platform
