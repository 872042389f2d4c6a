#pragma once
// Paths on Windows: the program keeps them as Windows-1250 bytes, as the
// form's code always had them; the system is asked with wide characters.
#include "platform/ansistring.h"

#include <string>

namespace platform {

// The wide path the system takes for the program's bytes, separators as
// they are ('/' and '\' both work).
std::wstring WidePath(const AnsiString& path);
// The program's bytes for a path the system gave. A name with a character
// the code page lacks is given by its short name where the volume keeps
// one, so that the bytes still open the same file.
AnsiString PathBytes(const std::wstring& path);

} // namespace platform
