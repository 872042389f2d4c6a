#pragma once
#include "platform/ansistring.h"

namespace records {

constexpr int KeyLength = 15;  // the key field's limit and its columns in the line
constexpr int TextLength = 54; // the text field's limit

// The line that adding a record stores: a space, the key filled with spaces
// to 15 columns, " - ", the text. Nothing is trimmed.
AnsiString BuildRecordLine(const AnsiString& key, const AnsiString& text);

} // namespace records
