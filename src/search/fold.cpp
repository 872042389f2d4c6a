/*
 * Folds text through a table of 256 entries, built from FoldLetter on first use, so folding a byte
 * is one lookup. Each byte gives exactly one byte, so an offset in the folded text is the same
 * offset in the source.
 */
#include "search/fold.h"

namespace search {

unsigned char FoldLetter(unsigned char c) {
    // clang-format off
    switch (c) {
    case 0xE1: case 0xE4: case 0xC1: return 'a';
    case 0xE8: case 0xC8: return 'c';
    case 0xEF: case 0xCF: return 'd';
    case 0xE9: case 0xEC: case 0xC9: case 0xCC: return 'e';
    case 0xED: case 0xCD: return 'i';
    case 0xBE: case 0xE5: case 0xBC: case 0xC5: return 'l';
    case 0xF2: case 0xD2: return 'n';
    case 0xF3: case 0xF4: case 0xD3: return 'o';
    case 0xF8: case 0xE0: case 0xC0: return 'r';
    case 0x9A: case 0x8A: return 's';
    case 0x9D: case 0x8D: return 't';
    case 0xFA: case 0xF9: case 0xDA: return 'u';
    case 0xFD: case 0xDD: return 'y';
    case 0x9E: case 0x8E: return 'z';
    default: return c;
    }
    // clang-format on
}

const std::array<unsigned char, 256>& FoldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            auto c = static_cast<unsigned char>(b);
            // Capitals are lowered here because FoldLetter passes ASCII through its default: 'A'
            // becomes 'a' here, while 0xC1 becomes 'a' there.
            if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
            t[static_cast<size_t>(b)] = FoldLetter(c);
        }
        return t;
    }();
    return table;
}

AnsiString FoldText(std::string_view text) {
    const auto& t = FoldTable();
    AnsiString out(text.size(), '\0');
    // The cast to unsigned char matters: a plain char from 0x80 up may be negative and would index
    // outside the table.
    for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(t[static_cast<unsigned char>(text[i])]);
    return out;
}

} // namespace search
