#pragma once
// Names of DATA's files as the data folder's two halves (storage/
// data_folder.cpp, storage/data_folder_sync.cpp) take them apart.
#include "platform/ansistring.h"
#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

// A file's stamp as the state folder keeps it: "DEVICE INODE SIZE MODIFIED
// CHANGED"; read back from the start of `text`, `used` the characters it
// took (with the blanks after it).
inline std::string StampText(const platform::FileStamp& w) {
    return std::to_string(w.device) + " " + std::to_string(w.inode) + " " + std::to_string(w.size) + " " +
           std::to_string(w.modifiedNs) + " " + std::to_string(w.changedNs);
}
inline bool ParseStamp(const char* text, platform::FileStamp& stamp, int* used = nullptr) {
    unsigned long long d = 0, i = 0, s = 0;
    long long m = 0, c = 0;
    int n = 0;
    if (std::sscanf(text, "%llu %llu %llu %lld %lld %n", &d, &i, &s, &m, &c, &n) != 5) return false;
    stamp = platform::FileStamp{true, d, i, s, m, c};
    if (used) *used = n;
    return true;
}

// Names with a time in seconds, kept a line each: "SECONDS NAME".
inline std::map<AnsiString, long long> ParseSeconds(const std::vector<AnsiString>& lines) {
    std::map<AnsiString, long long> out;
    for (const AnsiString& l : lines)
        if (const auto space = l.find(' '); space != AnsiString::npos)
            out[l.substr(space + 1)] = std::strtoll(l.c_str(), nullptr, 10);
    return out;
}
inline std::vector<AnsiString> SecondsLines(const std::map<AnsiString, long long>& times) {
    std::vector<AnsiString> out;
    for (const auto& [name, since] : times) out.push_back(std::to_string(since) + " " + name);
    return out;
}

// Each computer's notes of the groups its saves were for, in DATA:
// "brevalo.<machine>.saves".
inline AnsiString SavesFile(const AnsiString& machine) { return "brevalo." + machine + ".saves"; }
inline bool IsSavesFile(const AnsiString& name) {
    return name.size() > 14 && name.compare(0, 8, "brevalo.") == 0 && name.compare(name.size() - 6, 6, ".saves") == 0;
}

// A version's lines told by 16 hex digits: FNV-1a over the lines, the
// same on every build and computer.
inline AnsiString LinesDigest(const std::vector<AnsiString>& lines) {
    unsigned long long h = 14695981039346656037ULL;
    for (const AnsiString& l : lines) {
        for (const char c : l) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
        h = (h ^ '\n') * 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", h);
    return text;
}

} // namespace storage::names
