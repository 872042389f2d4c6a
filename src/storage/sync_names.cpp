/*
 * Recovers the original's name from a conflict copy's name by text alone, without touching the
 * disk. Two matchers, one per naming pattern, each cut the marker out and join the stem to the
 * extension; a name that breaks the pattern anywhere yields nothing.
 */
#include "storage/sync_names.h"

#include <cctype>

namespace storage {

namespace {

bool digits(std::string_view s) {
    if (s.empty()) return false;
    // The cast matters: a plain char may be negative, and isdigit is undefined for that.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// "<stem>.sync-conflict-YYYYMMDD-HHMMSS-DEVICE<.ext>"
std::optional<AnsiString> syncthing(std::string_view name) {
    constexpr std::string_view mark = ".sync-conflict-";
    const auto at = name.find(mark);
    if (at == std::string_view::npos || at == 0) return std::nullopt;
    std::string_view rest = name.substr(at + mark.size());
    // The size test comes first because the indexing below needs all 16 characters: 8 digits, a
    // dash, 6 digits, a dash.
    if (rest.size() < 16 || !digits(rest.substr(0, 8)) || rest[8] != '-' || !digits(rest.substr(9, 6)) ||
        rest[15] != '-')
        return std::nullopt;
    rest.remove_prefix(16);
    // The device's short id, then the original's extension if it had one.
    size_t id = 0;
    while (id < rest.size() && std::isalnum(static_cast<unsigned char>(rest[id]))) ++id;
    if (id == 0) return std::nullopt;
    const std::string_view ext = rest.substr(id);
    if (!ext.empty() && ext[0] != '.') return std::nullopt;
    return AnsiString(name.substr(0, at)) + AnsiString(ext);
}

// "<stem> (… conflicted copy …)<.ext>", a parenthesised counter allowed
// inside.
std::optional<AnsiString> conflictedCopy(std::string_view name) {
    const auto open = name.find(" (");
    if (open == std::string_view::npos || open == 0) return std::nullopt;
    const auto words = name.find("conflicted copy", open);
    if (words == std::string_view::npos) return std::nullopt;
    // The closing parenthesis that ends the remark.
    int depth = 0;
    size_t close = std::string_view::npos;
    // Starts on the opening parenthesis, so depth goes to 1 at once and an inner "(1)" does not
    // end the remark.
    for (size_t i = open + 1; i < name.size(); ++i) {
        if (name[i] == '(') ++depth;
        if (name[i] == ')' && --depth == 0) {
            close = i;
            break;
        }
    }
    // The words must lie inside the remark: "a (1) conflicted copy.txt" closes before them and is
    // refused.
    if (close == std::string_view::npos || close < words) return std::nullopt;
    const std::string_view ext = name.substr(close + 1);
    if (!ext.empty() && (ext[0] != '.' || ext.find(' ') != std::string_view::npos)) return std::nullopt;
    return AnsiString(name.substr(0, open)) + AnsiString(ext);
}

} // namespace

std::optional<AnsiString> ConflictCopyOf(std::string_view fileName) {
    if (auto s = syncthing(fileName)) return s;
    return conflictedCopy(fileName);
}

} // namespace storage
