#include "platform/ansistring.h"

#include <QHash>
#include <QString>
#include <QStringDecoder>

#include <array>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {
namespace {

// One table for each direction, built once from Qt's Windows-1250 codec, so a
// conversion is a table lookup per byte.
struct Tables {
    std::array<char16_t, 256> toUnicode{};
    QHash<char16_t, unsigned char> fromUnicode;

    Tables() {
#ifndef _WIN32
        QStringDecoder decoder("windows-1250", QStringDecoder::Flag::Stateless);
#endif
        for (int b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
#ifdef _WIN32
            // Qt built without ICU has no Windows-1250; the system has. The
            // five bytes the code page leaves undefined it passes as C1
            // controls, which here are undefined as with Qt's codec.
            wchar_t w = 0;
            char16_t u =
                ::MultiByteToWideChar(1250, 0, &byte, 1, &w, 1) == 1 ? static_cast<char16_t>(w) : char16_t(0xFFFD);
            if (u >= 0x80 && u < 0xA0) u = 0xFFFD;
#else
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            char16_t u = s.size() == 1 ? s.at(0).unicode() : char16_t(0xFFFD);
#endif
            // Bytes the code page leaves undefined show as the replacement
            // character and cannot be typed.
            toUnicode[b] = u;
            if (u != 0xFFFD && b != 0) fromUnicode.insert(u, static_cast<unsigned char>(b));
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

} // namespace

QChar* DecodeTo(std::string_view text, QChar* out) {
    const auto& t = tables().toUnicode;
    for (unsigned char c : text) *out++ = QChar(t[c]);
    return out;
}

QString ToQt(std::string_view text) {
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    DecodeTo(text, out.data());
    return out;
}

bool FromQt(const QString& text, AnsiString& out) {
    const auto& t = tables().fromUnicode;
    AnsiString r;
    r.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        auto it = t.constFind(ch.unicode());
        if (it == t.constEnd()) return false;
        r.push_back(static_cast<char>(*it));
    }
    out = std::move(r);
    return true;
}

bool CanHold(const QString& text) {
    const auto& t = tables().fromUnicode;
    for (QChar ch : text)
        if (!t.contains(ch.unicode())) return false;
    return true;
}

namespace {

// Letters that no decomposition takes to a letter of the code page.
struct NearestLetter {
    char16_t from;
    const char* to;
};
constexpr NearestLetter NearestLetters[] = {
    {u'\u00D8', "O"},  {u'\u00F8', "o"},  // Ø ø
    {u'\u00C6', "AE"}, {u'\u00E6', "ae"}, // Æ æ
    {u'\u0152', "OE"}, {u'\u0153', "oe"}, // Œ œ
    {u'\u00D0', "D"},  {u'\u00F0', "d"},  // Ð ð (eth; Đ đ are in the code page)
    {u'\u00DE', "Th"}, {u'\u00FE', "th"}, // Þ þ
    {u'\u0126', "H"},  {u'\u0127', "h"},  // Ħ ħ
    {u'\u0166', "T"},  {u'\u0167', "t"},  // Ŧ ŧ
    {u'\u0131', "i"},                     // ı
};

// The characters of `one` (a character, or a surrogate pair) decomposed, the
// accents left out, if the code page holds all that remains.
QString decomposedBase(const QString& one) {
    QString base;
    for (QChar c : one.normalized(QString::NormalizationForm_KD))
        if (!c.isMark()) base += c;
    if (!base.isEmpty() && CanHold(base)) return base;
    if (one.size() == 1)
        for (const NearestLetter& n : NearestLetters)
            if (one.at(0).unicode() == n.from) return QString::fromLatin1(n.to);
    return {};
}

} // namespace

QString NearestHoldable(const QString& text, int* pos) {
    if (CanHold(text)) return text;
    QString out;
    out.reserve(text.size());
    int newPos = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (pos && newPos < 0 && i >= *pos) newPos = static_cast<int>(out.size());
        const QChar c = text.at(i);
        if (CanHold(QString(c))) {
            out += c;
            continue;
        }
        QString one(c);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) one += text.at(++i);
        // An accent typed or pasted apart from its letter.
        if (one.size() == 1 && c.isMark() && !out.isEmpty()) {
            const QString joined = (QString(out.back()) + c).normalized(QString::NormalizationForm_C);
            if (joined.size() == 1 && CanHold(joined)) out.back() = joined.at(0);
            continue;
        }
        out += decomposedBase(one);
    }
    if (pos) *pos = newPos < 0 ? static_cast<int>(out.size()) : newPos;
    return out;
}

AnsiString FromQtLossy(const QString& text) {
    const auto& t = tables().fromUnicode;
    AnsiString r;
    r.reserve(static_cast<size_t>(text.size()));
    for (QChar ch : text) {
        auto it = t.constFind(ch.unicode());
        r.push_back(it == t.constEnd() ? '?' : static_cast<char>(*it));
    }
    return r;
}

AnsiString Cp1250(std::string_view utf8) {
    return FromQtLossy(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

const std::array<unsigned char, 0x2200>& Cp1250Bytes() {
    static const std::array<unsigned char, 0x2200> bytes = [] {
        std::array<unsigned char, 0x2200> b{};
        const auto& t = tables().fromUnicode;
        for (auto it = t.constBegin(); it != t.constEnd(); ++it)
            if (it.key() < b.size()) b[it.key()] = it.value();
        return b;
    }();
    return bytes;
}

bool Cp1250Byte(char32_t ch, char& out) {
    const auto& bytes = Cp1250Bytes();
    if (ch >= bytes.size() || bytes[ch] == 0) return false;
    out = static_cast<char>(bytes[ch]);
    return true;
}

AnsiString IntToStr(long long value) { return std::to_string(value); }

} // namespace platform
