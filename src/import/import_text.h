#pragma once
// How the bytes of a file chosen for import become Windows-1250 text.
#include "platform/ansistring.h"

#include <string_view>

namespace importing {

// The text of a file to import. It ends at its first NUL, as a string list
// reads it. A text that is valid UTF-8, holds characters beyond ASCII and
// whose characters all have Windows-1250 bytes (a file written on this
// system, where the code page is UTF-8) is converted; a UTF-8 byte-order mark
// at its start is dropped with it. Any other text is taken byte for byte:
// a Windows-1250 file, or UTF-8 holding characters the code page lacks.
AnsiString ImportedText(std::string_view bytes);

} // namespace importing
