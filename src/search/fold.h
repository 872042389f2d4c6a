#pragma once
// Letter folding of the search: case and the accents of Slovak and Czech
// letters are ignored by mapping each byte of the search text and of every
// line to a plain small letter first.
#include "platform/ansistring.h"

#include <array>
#include <string_view>

namespace search {

// The 36 Windows-1250 bytes of Slovak and Czech accented letters to their
// plain small letter; every other byte unchanged. The capitals Ä, Ô, Ř and Ů
// are not among them: each matches only itself.
unsigned char FoldLetter(unsigned char c);

// Both steps for every byte: ASCII capitals to small letters, then
// FoldLetter.
const std::array<unsigned char, 256>& FoldTable();

AnsiString FoldText(std::string_view text);

} // namespace search
