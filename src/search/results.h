#pragma once
// The found lines of a search, shown in the result list without a string
// per line: each result is a group and a line of that group's file as it was
// read, made into "name  ->  line" when it is shown or printed.
#include "platform/strings.h"
#include "search/matcher.h"

#include <memory>

namespace search {

class Results : public TLineSource {
public:
    // Adds the lines of one group, by their indices in `text`, after the
    // groups added before.
    void AddGroup(const AnsiString& name, std::shared_ptr<const FoldedText> text, std::vector<std::uint32_t> lines);
    int Count() const override { return static_cast<int>(count_); }
    AnsiString Line(int index) const override;

private:
    struct Group {
        AnsiString name;
        std::shared_ptr<const FoldedText> text;
        std::vector<std::uint32_t> lines;
        size_t first; // the index of its first result
    };
    // Each group keeps its own lines: a search with a million results
    // copies none of them into one list.
    std::vector<Group> groups_;
    size_t count_ = 0;
};

} // namespace search
