#pragma once
// Names of DATA's files as the data folder's two halves (storage/
// data_folder.cpp, storage/data_folder_sync.cpp) take them apart.
#include "platform/ansistring.h"

#include <string>
#include <string_view>

namespace storage::names {

// The number N of "velparN.txt", or 0.
inline int GroupNumber(std::string_view name) {
    constexpr std::string_view head = "velpar", tail = ".txt";
    if (name.size() <= head.size() + tail.size() || name.substr(0, head.size()) != head ||
        name.substr(name.size() - tail.size()) != tail)
        return 0;
    const std::string_view digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    if (digits.empty() || digits.size() > 6 || digits[0] == '0') return 0;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The file's name without its folder.
inline AnsiString NameOf(const AnsiString& path) { return path.substr(path.find_last_of('/') + 1); }

// Only the whole lines of a part read up to a limit.
inline void KeepWholeLines(std::string& bytes) {
    const auto end = bytes.find_last_of("\r\n");
    bytes.resize(end == std::string::npos ? 0 : end + 1);
}

} // namespace storage::names
