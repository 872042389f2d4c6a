/*
 * Turns a deletion journal into text and back. JournalText writes a header line, the alias digest,
 * the optional machine, the moves in order and an end line; ParseJournal takes those lines apart
 * again and gives up on the first one it does not recognise. Both sides must change together,
 * since a line only the writer knows makes the whole journal unreadable.
 */
#include "groups/deletion_journal.h"

#include "platform/text_lines.h"

#include <QCryptographicHash>

namespace groups {
namespace {
constexpr std::string_view Header = "brevalo deletion 3";
constexpr std::string_view OlderHeader = "brevalo deletion 2"; // no machine, no inodes
constexpr std::string_view End = "end";

// A name inside DATA: no folder, no line break, no separator.
bool plainName(std::string_view s) {
    // The explicit length 5 keeps the closing NUL in the set; without it the literal would end
    // there and a NUL in a name would pass.
    return !s.empty() && s != "." && s != ".." &&
           s.find_first_of(std::string_view("/\t\r\n\0", 5)) == std::string_view::npos;
}
} // namespace

// SHA-1 gives 20 bytes, so the result is 40 lowercase hex digits, the exact form ParseJournal
// insists on.
AnsiString AliasDigest(std::string_view aliasBytes) {
    return QCryptographicHash::hash(QByteArrayView(aliasBytes.data(), static_cast<qsizetype>(aliasBytes.size())),
                                    QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

bool IsSetAside(std::string_view name) { return name.rfind("velpar.deleted", 0) == 0; }

AnsiString JournalText(const DeletionJournal& journal) {
    std::vector<AnsiString> lines{AnsiString(Header), "alias " + journal.newAlias};
    if (!journal.machine.empty()) lines.push_back("machine " + journal.machine);
    // An unknown inode (0) is left out with its tab, and reads back as 0.
    for (const auto& m : journal.moves)
        lines.push_back("move " + m.from + "\t" + m.to + (m.inode ? "\t" + std::to_string(m.inode) : AnsiString()));
    if (journal.createdFirst) lines.push_back("created-first");
    lines.emplace_back(End);
    return platform::JoinLines(lines);
}

std::optional<DeletionJournal> ParseJournal(std::string_view text) {
    const auto lines = platform::SplitLines(text);
    // Three lines are the least: header, alias, end. The end line shows that the text was not cut
    // short.
    if (lines.size() < 3 || (lines.front() != Header && lines.front() != OlderHeader) || lines.back() != End)
        return std::nullopt;
    DeletionJournal j;
    const std::string_view alias = lines[1];
    if (alias.substr(0, 6) != "alias ") return std::nullopt;
    const auto digest = alias.substr(6);
    if (digest.size() != 40 || digest.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return std::nullopt;
    j.newAlias = AnsiString(digest);
    // Starts after header and alias and stops before the end line.
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string_view l = lines[i];
        if (l == "created-first") {
            j.createdFirst = true;
            continue;
        }
        if (l.substr(0, 8) == "machine ") {
            j.machine = AnsiString(l.substr(8));
            if (!plainName(j.machine)) return std::nullopt;
            continue;
        }
        if (l.substr(0, 5) != "move ") return std::nullopt;
        const auto tab = l.find('\t', 5);
        if (tab == std::string_view::npos) return std::nullopt;
        std::string_view to = l.substr(tab + 1);
        unsigned long long inode = 0;
        // A second tab means an inode follows: "a\tb\t407" gives `to` "b" and 4, 40, 407.
        if (const auto second = to.find('\t'); second != std::string_view::npos) {
            const std::string_view number = to.substr(second + 1);
            if (number.empty() || number.size() > 20 ||
                number.find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            for (char c : number) inode = inode * 10 + static_cast<unsigned long long>(c - '0');
            to = to.substr(0, second);
        }
        DeletionJournal::Move m{AnsiString(l.substr(5, tab - 5)), AnsiString(to), inode};
        // Checked after the inode is split off, so that its tab does not count against `to`.
        if (!plainName(m.from) || !plainName(m.to)) return std::nullopt;
        j.moves.push_back(std::move(m));
    }
    return j;
}

} // namespace groups
