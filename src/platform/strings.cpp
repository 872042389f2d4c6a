/*
 * Stores a list's lines with a parallel vector of check marks and tells one observer about
 * changes. Every edit alters lines_ and checked_ together first and only then asks observer() whom
 * to tell, so the view reads the new state. Inside BeginUpdate and EndUpdate the single notices
 * are held back and replaced by one reset.
 */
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

// Turning sorting off leaves the order as it is. Turning it on sorts through Assign, which also
// clears the check marks; sorted_ must be set before that, or Assign would not sort.
void TStrings::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    sorted_ = sorted;
    if (sorted_ && lines_.size() > 1) {
        std::vector<AnsiString> l = std::move(lines_);
        lines_.clear();
        Assign(std::move(l));
    }
}

int TStrings::Add(const AnsiString& line) {
    size_t at = lines_.size();
    if (sorted_) {
        // After the equal lines: upper bound by binary search.
        size_t lo = 0, hi = lines_.size();
        // Equal lines move lo on, so the new one lands behind them: adding B to A, B, B, C tries
        // index 2, then 3, and stops at 3.
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (platform::CompareText(lines_[mid], line) <= 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        at = lo;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
    checked_.insert(checked_.begin() + static_cast<std::ptrdiff_t>(at), 0);
    if (auto* o = observer()) o->StringsInserted(static_cast<int>(at), 1);
    return static_cast<int>(at);
}

void TStrings::AddStrings(std::vector<AnsiString> more) {
    if (more.empty()) return;
    if (!sorted_) {
        for (auto& l : more) lines_.push_back(std::move(l));
    } else {
        // Adding one by one, each after its equals, comes to a stable sort of
        // the old lines followed by the new ones.
        lines_.reserve(lines_.size() + more.size());
        for (auto& l : more) lines_.push_back(std::move(l));
        platform::SortLines(lines_);
    }
    // Marks do not survive a bulk add; the lists that use them reload whole.
    checked_.assign(lines_.size(), 0);
    reset();
}

void TStrings::Insert(int index, const AnsiString& line) {
    // Count itself is allowed and appends, which is why checkedIndex, which refuses it, is not
    // used here.
    if (index < 0 || index > Count()) throw EListError(index);
    const auto at = static_cast<std::ptrdiff_t>(index);
    lines_.insert(lines_.begin() + at, line);
    checked_.insert(checked_.begin() + at, 0);
    if (auto* o = observer()) o->StringsInserted(index, 1);
}

void TStrings::Put(int index, const AnsiString& line) {
    // Raises before anything is changed. The line keeps its place even in a sorted list.
    const size_t at = checkedIndex(index);
    lines_[at] = line;
    checked_[at] = 0;
    if (auto* o = observer()) o->StringsChanged(index);
}

void TStrings::Delete(int index) {
    const auto at = static_cast<std::ptrdiff_t>(checkedIndex(index));
    lines_.erase(lines_.begin() + at);
    checked_.erase(checked_.begin() + at);
    if (auto* o = observer()) o->StringsRemoved(index, 1);
}

std::vector<AnsiString> TStrings::TakeLines() {
    std::vector<AnsiString> out = std::move(lines_);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    lines_.clear();
    checked_.clear();
    reset();
    return out;
}

void TStrings::Clear() {
    if (lines_.empty()) return;
    lines_.clear();
    checked_.clear();
    reset();
}

void TStrings::Assign(std::vector<AnsiString> lines) {
    if (sorted_) platform::SortLines(lines);
    AssignInOrder(std::move(lines));
}

void TStrings::AssignInOrder(std::vector<AnsiString> lines) {
    // After the swap the parameter holds the old lines, which are freed when the function returns.
    lines_.swap(lines);
    checked_.assign(lines_.size(), 0);
    reset();
    // The old lines go last, once the view shows the new ones.
}

std::vector<AnsiString> TStrings::CheckedLines() const {
    std::vector<AnsiString> out;
    for (int i = 0; i < Count(); ++i)
        if (Checked(i)) out.push_back(lines_[static_cast<size_t>(i)]);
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
