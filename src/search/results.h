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
    // Adds the lines of one group, by their indices in `text`.
    void AddGroup(const AnsiString& name, std::shared_ptr<const FoldedText> text,
                  const std::vector<std::uint32_t>& lines);
    int Count() const override { return static_cast<int>(found_.size()); }
    AnsiString Line(int index) const override;

private:
    struct Group {
        AnsiString name;
        std::shared_ptr<const FoldedText> text;
    };
    struct Found {
        std::uint32_t group, line;
    };
    std::vector<Group> groups_;
    std::vector<Found> found_;
};

} // namespace search
