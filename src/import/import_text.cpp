#include "import/import_text.h"

#include <cstdint>
#include <cstring>

namespace importing {
namespace {

bool allAscii(std::string_view s) {
    const char* p = s.data();
    size_t n = s.size();
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ull) return false;
        p += 8;
        n -= 8;
    }
    for (; n > 0; --n, ++p)
        if (static_cast<unsigned char>(*p) & 0x80) return false;
    return true;
}

// The Windows-1250 form of UTF-8 text, or false where the text is not valid
// UTF-8 (overlong forms, surrogates and values past U+10FFFF included) or
// holds a character without a Windows-1250 byte.
bool fromUtf8(std::string_view s, AnsiString& out) {
    // Never longer than the UTF-8: written in place, cut to length at the end.
    out.resize(s.size());
    char* o = out.data();
    const auto& table = platform::Cp1250Bytes();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        // Runs of ASCII eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            if (w & 0x8080808080808080ull) break;
            std::memcpy(o, p, 8);
            o += 8;
            p += 8;
        }
        if (p == end) break;
        const unsigned char b = *p;
        if (b < 0x80) {
            *o++ = static_cast<char>(b);
            ++p;
            continue;
        }
        int len;
        char32_t ch, min;
        if ((b & 0xE0) == 0xC0) {
            len = 2, ch = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, ch = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, ch = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (end - p < len) return false;
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            ch = (ch << 6) | (p[i] & 0x3F);
        }
        if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return false;
        if (ch >= table.size() || table[ch] == 0) return false;
        *o++ = static_cast<char>(table[ch]);
        p += len;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return true;
}

} // namespace

AnsiString ImportedText(std::string_view bytes) {
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);
    if (allAscii(bytes)) return AnsiString(bytes);
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    AnsiString converted;
    if (fromUtf8(text, converted)) return converted;
    return AnsiString(bytes);
}

} // namespace importing
