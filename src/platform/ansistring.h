#pragma once
// Text inside the program: Windows-1250 bytes, exactly what the files hold.
// Conversion to Qt's UTF-16 happens only here, where text meets a widget.
#include <array>
#include <string>
#include <string_view>

class QString;
class QChar;

using AnsiString = std::string;

namespace platform {

// Windows-1250 bytes to a QString for display.
QString ToQt(std::string_view text);

// The same into `out`, which has room for text.size() characters; returns
// the end of what was written.
QChar* DecodeTo(std::string_view text, QChar* out);

// A QString typed or pasted by the user to Windows-1250 bytes. Returns false
// (and leaves `out` untouched) when a character has no Windows-1250 byte.
bool FromQt(const QString& text, AnsiString& out);

// True when every character of `text` has a Windows-1250 byte.
bool CanHold(const QString& text);

// `text` with every character the code page lacks replaced by its nearest
// letter without the accent (Ø → O, ǒ → o, ﬁ → fi), or dropped where there
// is none (emoji, Greek, Cyrillic); a combining accent joins the letter
// before it where the code page has the pair as one character (e + ́ → é).
// `pos`, when given, is an index into `text` and is moved to the same place
// in the result.
QString NearestHoldable(const QString& text, int* pos = nullptr);

// Platform text (OS error strings, file names in messages) to Windows-1250;
// characters without a byte become '?'. Only for messages, never for data.
AnsiString FromQtLossy(const QString& text);

// Windows-1250 bytes of one character, for tests and literals written in UTF-8.
AnsiString Cp1250(std::string_view utf8);

// The Windows-1250 byte of a Unicode character, if the code page has one.
bool Cp1250Byte(char32_t ch, char& out);
// The same as a table: every character of the code page lies below U+2200
// (™ is U+2122); 0 where the code page has no byte.
const std::array<unsigned char, 0x2200>& Cp1250Bytes();

AnsiString IntToStr(long long value);

} // namespace platform
