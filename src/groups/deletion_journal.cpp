#include "groups/deletion_journal.h"

#include "platform/text_lines.h"

#include <QCryptographicHash>

namespace groups {
namespace {
constexpr std::string_view Header = "brevalo deletion 2";
constexpr std::string_view End = "end";

// A name inside DATA: no folder, no line break, no separator.
bool plainName(std::string_view s) {
    return !s.empty() && s != "." && s != ".." &&
           s.find_first_of(std::string_view("/\t\r\n\0", 5)) == std::string_view::npos;
}
} // namespace

AnsiString AliasDigest(std::string_view aliasBytes) {
    return QCryptographicHash::hash(QByteArrayView(aliasBytes.data(), static_cast<qsizetype>(aliasBytes.size())),
                                    QCryptographicHash::Sha1)
        .toHex()
        .toStdString();
}

bool IsSetAside(std::string_view name) { return name.rfind("velpar.deleted", 0) == 0; }

AnsiString JournalText(const DeletionJournal& journal) {
    std::vector<AnsiString> lines{AnsiString(Header), "alias " + journal.newAlias};
    for (const auto& m : journal.moves) lines.push_back("move " + m.from + "\t" + m.to);
    if (journal.createdFirst) lines.push_back("created-first");
    lines.emplace_back(End);
    return platform::JoinLines(lines);
}

std::optional<DeletionJournal> ParseJournal(std::string_view text) {
    const auto lines = platform::SplitLines(text);
    if (lines.size() < 3 || lines.front() != Header || lines.back() != End) return std::nullopt;
    DeletionJournal j;
    const std::string_view alias = lines[1];
    if (alias.substr(0, 6) != "alias ") return std::nullopt;
    const auto digest = alias.substr(6);
    if (digest.size() != 40 || digest.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        return std::nullopt;
    j.newAlias = AnsiString(digest);
    for (size_t i = 2; i + 1 < lines.size(); ++i) {
        const std::string_view l = lines[i];
        if (l == "created-first") {
            j.createdFirst = true;
            continue;
        }
        if (l.substr(0, 5) != "move ") return std::nullopt;
        const auto tab = l.find('\t', 5);
        if (tab == std::string_view::npos) return std::nullopt;
        DeletionJournal::Move m{AnsiString(l.substr(5, tab - 5)), AnsiString(l.substr(tab + 1))};
        if (!plainName(m.from) || !plainName(m.to)) return std::nullopt;
        j.moves.push_back(std::move(m));
    }
    return j;
}

} // namespace groups
