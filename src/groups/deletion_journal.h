#pragma once
// The record a group deletion keeps while it moves files, so that a
// deletion cut short (the process killed, the machine off) is undone or
// finished at the next start, and names and files never disagree.
#include "platform/ansistring.h"

#include <optional>
#include <string_view>
#include <vector>

namespace groups {

struct DeletionJournal {
    // A digest of the ALIAS the deletion writes last: an ALIAS that is it
    // means only the clean-up is left; any other, that nothing took effect.
    AnsiString newAlias; // hexadecimal, from AliasDigest

    struct Move {
        AnsiString from, to; // file names inside DATA
        // The moved file's inode (0: not known): a file at `to` with
        // another one was not moved there, whatever its name.
        unsigned long long inode = 0;
        bool operator==(const Move&) const = default;
    };
    std::vector<Move> moves;   // in the order they are made
    bool createdFirst = false; // an empty velpar1.txt stands in for no group
    // The machine that made the deletion; a file-sync engine brings its
    // journal to the others, which leave it to that machine. Empty: any.
    AnsiString machine;
    bool operator==(const DeletionJournal&) const = default;
};

// Whether a move's target is a deleted group's file set aside
// ("velpar.deletedN"), removed once the deletion is done.
bool IsSetAside(std::string_view name);

// The journal's file in DATA.
inline constexpr const char* JournalName = "velpar.journal";

// The digest of ALIAS's bytes that a journal names.
AnsiString AliasDigest(std::string_view aliasBytes);

AnsiString JournalText(const DeletionJournal& journal);
// Nothing for a text that is not a whole journal (cut short while written,
// or damaged): such a journal was never acted on.
std::optional<DeletionJournal> ParseJournal(std::string_view text);

} // namespace groups
