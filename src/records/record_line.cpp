/*
 * Builds the stored line from its start; a key over 15 bytes stays whole and pushes the text
 * right.
 */
#include "records/record_line.h"

namespace records {

AnsiString BuildRecordLine(const AnsiString& key, const AnsiString& text) {
    AnsiString line = " " + key;
    if (key.size() < KeyLength) line.append(KeyLength - key.size(), ' ');
    line += " - ";
    line += text;
    return line;
}

} // namespace records
