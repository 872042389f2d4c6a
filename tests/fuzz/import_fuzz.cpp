// The text of a file to import: it ends at the first NUL, is never longer
// than the file, and where it was converted, converting it back gives the
// file's UTF-8 (without a byte-order mark).
#include "import/import_text.h"

#include <QString>

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    bytes = bytes.substr(0, bytes.find('\0'));
    const AnsiString text = importing::ImportedText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (text.find('\0') != std::string::npos || text.size() > bytes.size()) std::abort();
    if (text == bytes) return 0;
    std::string_view utf8 = bytes;
    if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
    if (platform::ToQt(text).toUtf8().toStdString() != utf8) std::abort();
    return 0;
}
