// The line reader: any bytes split into lines that hold no line break and no
// NUL, and writing them back gives the same lines again.
#include "platform/text_lines.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = platform::SplitLines(bytes);
    for (const auto& l : lines)
        if (l.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) std::abort();
    if (platform::SplitLines(platform::JoinLines(lines)) != lines) std::abort();
    // The order of sorted lists is a strict weak order on them: sorting
    // twice changes nothing.
    auto sorted = lines;
    platform::SortLines(sorted);
    auto again = sorted;
    platform::SortLines(again);
    if (again != sorted) std::abort();
    for (size_t i = 1; i < sorted.size(); ++i)
        if (platform::CompareText(sorted[i - 1], sorted[i]) > 0) std::abort();
    return 0;
}
