#include "search/results.h"

namespace search {

void Results::AddGroup(const AnsiString& name, std::shared_ptr<const FoldedText> text,
                       const std::vector<std::uint32_t>& lines) {
    if (lines.empty()) return;
    const auto group = static_cast<std::uint32_t>(groups_.size());
    groups_.push_back({name, std::move(text)});
    // Grown by doubling: reserving each group's exact share would copy all
    // results found so far once per group.
    for (std::uint32_t l : lines) found_.push_back({group, l});
}

AnsiString Results::Line(int index) const {
    const Found& f = found_.at(static_cast<size_t>(index));
    const Group& g = groups_[f.group];
    return ResultLine(g.name, g.text->Line(f.line));
}

} // namespace search
