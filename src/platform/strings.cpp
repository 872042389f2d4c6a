#include "platform/strings.h"

#include <algorithm>
#include <utility>

// Asking has an effect: during an update it records that something changed. Call it only to report
// a real change.
TStringsObserver* TStrings::observer() {
    if (updating_ > 0) {
        changedWhileUpdating_ = true;
        return nullptr;
    }
    return observer_;
}

void TStrings::reset() {
    if (auto* o = observer()) o->StringsReset();
}

void TStrings::EndUpdate() {
    // A call without its BeginUpdate does nothing, and of nested calls only the outermost goes on.
    // No reset follows if nothing changed in between.
    if (updating_ == 0 || --updating_ > 0) return;
    if (std::exchange(changedWhileUpdating_, false)) reset();
}

std::string_view TStrings::own(const AnsiString& line) {
    auto held = std::make_shared<const AnsiString>(line);
    const std::string_view view = *held;
    owners_.push_back(std::move(held));
    return view;
}

void TStrings::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    sorted_ = sorted;
    if (sorted_ && lines_.size() > 1) AssignShared(TakeShared());
}

int TStrings::Add(const AnsiString& line) {
    size_t at = lines_.size();
    if (sorted_) {
        // After the equal lines: upper bound by binary search.
        size_t lo = 0, hi = lines_.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (platform::CompareText(lines_[mid], line) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        at = lo;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), own(line));
    checked_.insert(checked_.begin() + static_cast<std::ptrdiff_t>(at), 0);
    if (auto* o = observer()) o->StringsInserted(static_cast<int>(at), 1);
    return static_cast<int>(at);
}

void TStrings::AddStrings(std::vector<AnsiString> more) { AddShared(platform::SharedLines::Own(std::move(more))); }

void TStrings::AddShared(platform::SharedLines more) {
    if (more.lines.empty()) return;
    // Adding one by one, each after its equals, comes to a stable sort of
    // the old lines followed by the new ones.
    lines_.insert(lines_.end(), more.lines.begin(), more.lines.end());
    owners_.insert(owners_.end(), std::make_move_iterator(more.owners.begin()),
                   std::make_move_iterator(more.owners.end()));
    if (sorted_) platform::SortLines(lines_);
    // Marks do not survive a bulk add; the lists that use them reload whole.
    checked_.assign(lines_.size(), 0);
    reset();
}

void TStrings::Insert(int index, const AnsiString& line) {
    if (index < 0 || index > Count()) throw EListError(index);
    const auto at = static_cast<std::ptrdiff_t>(index);
    lines_.insert(lines_.begin() + at, own(line));
    checked_.insert(checked_.begin() + at, 0);
    if (auto* o = observer()) o->StringsInserted(index, 1);
}

void TStrings::Put(int index, const AnsiString& line) {
    const size_t at = checkedIndex(index);
    lines_[at] = own(line);
    checked_[at] = 0;
    if (auto* o = observer()) o->StringsChanged(index);
}

void TStrings::Delete(int index) {
    const auto at = static_cast<std::ptrdiff_t>(checkedIndex(index));
    lines_.erase(lines_.begin() + at);
    checked_.erase(checked_.begin() + at);
    if (lines_.empty()) owners_.clear();
    if (auto* o = observer()) o->StringsRemoved(index, 1);
}

std::vector<AnsiString> TStrings::TakeLines() { return TakeShared().Strings(); }

platform::SharedLines TStrings::TakeShared() {
    platform::SharedLines out;
    out.lines = std::move(lines_);
    out.owners = std::move(owners_);
    lines_.clear();
    owners_.clear();
    checked_.clear();
    reset();
    return out;
}

void TStrings::Clear() {
    if (lines_.empty()) {
        owners_.clear();
        return;
    }
    // The old lines go last, once the view no longer shows them.
    std::vector<std::string_view> lines = std::move(lines_);
    std::vector<std::shared_ptr<const void>> owners = std::move(owners_);
    lines_.clear();
    owners_.clear();
    checked_.clear();
    reset();
}

void TStrings::Assign(std::vector<AnsiString> lines) { AssignShared(platform::SharedLines::Own(std::move(lines))); }

void TStrings::AssignShared(platform::SharedLines lines) {
    if (sorted_) platform::SortLines(lines.lines);
    AssignInOrder(std::move(lines));
}

void TStrings::AssignInOrder(std::vector<AnsiString> lines) {
    AssignInOrder(platform::SharedLines::Own(std::move(lines)));
}

void TStrings::AssignInOrder(platform::SharedLines lines) {
    lines_.swap(lines.lines);
    owners_.swap(lines.owners);
    checked_.assign(lines_.size(), 0);
    reset();
    // The old lines go last, once the view shows the new ones.
}

bool TStrings::Rebase(const platform::SharedBytes& bytes) {
    if (!bytes) return false;
    // Each line where JoinLines put it, followed by its CR LF: only the
    // line ends are looked at, not the bytes in between.
    size_t total = 0;
    for (const std::string_view l : lines_) total += l.size() + 2;
    if (total != bytes->size()) return false;
    std::vector<std::string_view> views(lines_.size());
    const char* p = bytes->data();
    for (size_t i = 0; i < lines_.size(); ++i) {
        const size_t n = lines_[i].size();
        if (p[n] != '\r' || p[n + 1] != '\n' || (n > 0 && p[0] != lines_[i][0])) return false;
        views[i] = std::string_view(p, n);
        p += n + 2;
    }
    lines_.swap(views);
    owners_.clear();
    if (!bytes->empty()) owners_.push_back(bytes);
    // The same lines in the same places: nothing for a view to redraw.
    return true;
}

std::vector<AnsiString> TStrings::CheckedLines() const {
    std::vector<AnsiString> out;
    for (int i = 0; i < Count(); ++i)
        if (Checked(i)) out.emplace_back(lines_[static_cast<size_t>(i)]);
    return out;
}

platform::SharedLines TStrings::Unchecked() const {
    platform::SharedLines out;
    out.owners = owners_;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (!checked_[i]) out.lines.push_back(lines_[i]);
    return out;
}

void TStrings::SetAllChecked(bool checked) {
    // Ten lines with three to change give one reset instead of three notices; if all are already
    // as asked, none is sent.
    BeginUpdate();
    for (int i = 0; i < Count(); ++i) SetChecked(i, checked);
    EndUpdate();
}

void TStrings::SetChecked(int index, bool checked) {
    char& c = checked_[checkedIndex(index)];
    // An unchanged mark sends no notice, so setting it again from a view's handler does not go
    // round in circles.
    if ((c != 0) == checked) return;
    c = checked ? 1 : 0;
    if (auto* o = observer()) o->StringsChanged(index);
}
