// Folding and matching: the first byte gives the search text's length, the
// rest is split into the search text and a group file. The lines found, and
// every block-wise compare, equal a plain search of each folded line.
#include "platform/text_lines.h"
#include "search/fold.h"
#include "search/matcher.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (size < 2) return 0;
    const size_t n = 1 + data[0] % 16;
    if (size - 1 < n) return 0;
    const std::string needle(reinterpret_cast<const char*>(data + 1), n);
    const std::string file(reinterpret_cast<const char*>(data + 1 + n), size - 1 - n);
    const std::string folded = search::FoldText(needle);
    if (folded.size() != needle.size()) std::abort();

    search::FoldedText text(file);
    std::vector<std::uint32_t> found;
    text.FindLines(folded, found);
    const auto lines = platform::SplitLines(file);
    if (lines.size() != text.LineCount()) std::abort();
    std::vector<std::uint32_t> expected;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (text.Line(i) != lines[i]) std::abort();
        if (search::FoldText(lines[i]).find(folded) != std::string::npos)
            expected.push_back(static_cast<std::uint32_t>(i));
    }
    if (found != expected) std::abort();

    const std::string hay = search::FoldText(file);
    const char* plain = search::FindBytes(hay.data(), hay.data() + hay.size(), folded, search::Blocks::Plain);
    for (auto b : {search::Blocks::Sse2, search::Blocks::Avx2}) {
        if (!search::Supports(b)) continue;
        if (search::FindBytes(hay.data(), hay.data() + hay.size(), folded, b) != plain) std::abort();
    }
    const auto at = hay.find(folded);
    if ((at == std::string::npos ? hay.data() + hay.size() : hay.data() + at) != plain) std::abort();
    return 0;
}
