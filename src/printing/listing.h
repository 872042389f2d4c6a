#pragma once
// The printed listings: blocks of a header line, a dashed underline of the
// header's exact length and the block's lines; and the estimate of A4 sheets.
#include "platform/ansistring.h"

#include <string_view>
#include <vector>

namespace printing {

// "( n ) name ( date )".
AnsiString GroupHeader(long long lines, std::string_view name, std::string_view date);
// "( n )  ( date )": the group name's place stays empty between two blanks.
AnsiString FoundHeader(long long lines, std::string_view date);

// Appends a block: the header, "-" as many times as the header has
// characters, then the lines as they stand.
void AppendBlock(std::vector<AnsiString>& listing, const AnsiString& header, const std::vector<AnsiString>& lines);

struct Group {
    AnsiString name;
    std::vector<AnsiString> lines; // in the main list's order
};

// One block a group, in the order given; with `emptyLineAfterEach` (print
// all) an empty line follows every block, the last one included.
std::vector<AnsiString> GroupsListing(const std::vector<Group>& groups, std::string_view date, bool emptyLineAfterEach);

// The found lines as one block.
std::vector<AnsiString> FoundListing(const std::vector<AnsiString>& found, std::string_view date);

// Lines printed on one A4 sheet.
constexpr long long LinesPerSheet = 74;

// The printed lines of a listing whose lines wrap after `columns`
// characters: a line takes as many as it needs, an empty line one.
long long PrintedLines(const std::vector<AnsiString>& listing, long long columns);

// A4 sheets for so many printed lines: 74 a sheet, a part sheet counted
// whole; no lines, no sheets.
long long SheetEstimate(long long lines);

} // namespace printing
