/*
 * Numbers the results of all groups in one sequence and builds a line's text only on request, from
 * the group it falls in.
 */
#include "search/results.h"

#include <algorithm>
#include <stdexcept>

namespace search {

void Results::AddGroup(const AnsiString& name, std::shared_ptr<const FoldedText> text,
                       std::vector<std::uint32_t> lines) {
    // Empty groups are left out, so the first indices strictly rise.
    if (lines.empty()) return;
    // Taken before the move empties the list.
    const size_t n = lines.size();
    groups_.push_back({name, std::move(text), std::move(lines), count_});
    count_ += n;
}

AnsiString Results::Line(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= count_) throw std::out_of_range("search::Results::Line");
    const auto at = static_cast<size_t>(index);
    // The last group whose first result is at or before it.
    const auto g = std::upper_bound(groups_.begin(), groups_.end(), at,
                                    [](size_t i, const Group& group) { return i < group.first; }) -
                   1;
    // With groups starting at 0, 3 and 7, index 5 is entry 2 of the second.
    return ResultLine(g->name, g->text->Line(g->lines[at - g->first]));
}

} // namespace search
