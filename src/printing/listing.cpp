/*
 * Builds a printout as plain lines of text and measures the paper it needs. GroupsListing and
 * FoundListing both lay out their blocks through AppendBlock; PrintedLines then counts a finished
 * listing's lines after wrapping, and SheetEstimate turns that count into sheets.
 */
#include "printing/listing.h"

namespace printing {

AnsiString GroupHeader(long long lines, std::string_view name, std::string_view date) {
    AnsiString h = "( " + std::to_string(lines) + " ) ";
    h.append(name).append(" ( ").append(date).append(" )");
    return h;
}

AnsiString FoundHeader(long long lines, std::string_view date) { return GroupHeader(lines, "", date); }

// `header` and `lines` must not lie inside `listing`: growing it can move its elements and leave
// both references dangling.
void AppendBlock(std::vector<AnsiString>& listing, const AnsiString& header, const std::vector<AnsiString>& lines) {
    listing.push_back(header);
    listing.emplace_back(header.size(), '-');
    listing.insert(listing.end(), lines.begin(), lines.end());
}

std::vector<AnsiString> GroupsListing(const std::vector<Group>& groups, std::string_view date,
                                      bool emptyLineAfterEach) {
    std::vector<AnsiString> listing;
    for (const Group& g : groups) {
        AppendBlock(listing, GroupHeader(static_cast<long long>(g.lines.size()), g.name, date), g.lines);
        if (emptyLineAfterEach) listing.emplace_back();
    }
    return listing;
}

std::vector<AnsiString> FoundListing(const std::vector<AnsiString>& found, std::string_view date) {
    std::vector<AnsiString> listing;
    AppendBlock(listing, FoundHeader(static_cast<long long>(found.size()), date), found);
    return listing;
}

long long PrintedLines(const std::vector<AnsiString>& listing, long long columns) {
    // Keeps the division below from dividing by zero.
    if (columns < 1) columns = 1;
    long long n = 0;
    for (const AnsiString& l : listing) {
        const auto length = static_cast<long long>(l.size());
        n += length == 0 ? 1 : (length + columns - 1) / columns;
    }
    return n;
}

// 74 lines give 147 / 74 = 1 sheet, 75 give 148 / 74 = 2.
long long SheetEstimate(long long lines) { return lines <= 0 ? 0 : (lines + LinesPerSheet - 1) / LinesPerSheet; }

} // namespace printing
