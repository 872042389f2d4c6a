#pragma once
// TStrings: the lines of a list control, with a check flag each. Every
// index outside the lines raises EListError.
#include "platform/ansistring.h"
#include "platform/exceptions.h"
#include "platform/text_lines.h"

#include <memory>
#include <string_view>
#include <vector>

// Told about every change of a TStrings, so a view can follow it.
// Lines a list can show without holding them as strings: each is made when
// it is shown or read.
class TLineSource {
public:
    virtual ~TLineSource() = default;
    virtual int Count() const = 0;
    virtual AnsiString Line(int index) const = 0;
};

class TStringsObserver {
public:
    virtual ~TStringsObserver() = default;
    virtual void StringsReset() = 0; // anything may have changed
    virtual void StringsInserted(int index, int count) = 0;
    virtual void StringsRemoved(int index, int count) = 0;
    virtual void StringsChanged(int index) = 0; // text or check flag of one line
};

// The lines are views into buffers the list shares (a group file's bytes as
// read, held once by the list, the data folder and the search) or owns (a
// line added or put): no string per line.
class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    int Count() const { return static_cast<int>(lines_.size()); }
    AnsiString operator[](int index) const { return AnsiString(lines_[checkedIndex(index)]); }
    AnsiString Strings(int index) const { return (*this)[index]; }
    std::string_view View(int index) const { return lines_[checkedIndex(index)]; }
    // The lines, copied as strings; Views() without a copy.
    std::vector<AnsiString> Lines() const { return {lines_.begin(), lines_.end()}; }
    const std::vector<std::string_view>& Views() const { return lines_; }
    // Hands the lines over and leaves the list empty.
    std::vector<AnsiString> TakeLines();
    platform::SharedLines TakeShared();

    // Sorted lists put a new line after the lines that compare equal to it.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

    int Add(const AnsiString& line);                // index where the line went
    void AddStrings(std::vector<AnsiString> lines); // as many Adds, done at once
    void AddShared(platform::SharedLines lines);    // the same
    void Insert(int index, const AnsiString& line); // at that index (0 to Count), even when sorted
    void Put(int index, const AnsiString& line);    // replaces the line in its place, unchecked
    void Delete(int index);
    void Clear();
    // Replaces every line; sorted lists sort them.
    void Assign(std::vector<AnsiString> lines);
    void AssignShared(platform::SharedLines lines);
    // The same for lines already put in order by SortLines (sorted aside).
    void AssignInOrder(std::vector<AnsiString> lines);
    void AssignInOrder(platform::SharedLines lines);
    // The lines held by `bytes` instead, where they are these lines joined
    // as a file holds them (a save wrote them): the buffers held before are
    // let go. Marks stay. False, and nothing changed, where they are not.
    bool Rebase(const platform::SharedBytes& bytes);

    // Check flags, used by the check list.
    bool Checked(int index) const { return checked_[checkedIndex(index)] != 0; }
    void SetChecked(int index, bool checked);
    // Every line checked or unchecked, told to a shown list once.
    void SetAllChecked(bool checked);
    // The checked lines, in list order.
    std::vector<AnsiString> CheckedLines() const;
    // The unchecked ones, sharing the list's buffers.
    platform::SharedLines Unchecked() const;

    // Between the two, a shown list is not told of each change; EndUpdate
    // tells it once. Calls nest.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    void SetObserver(TStringsObserver* observer) { observer_ = observer; }

private:
    std::vector<std::string_view> lines_;
    std::vector<std::shared_ptr<const void>> owners_; // what lines_ point into
    std::vector<char> checked_;
    bool sorted_ = false;
    TStringsObserver* observer_ = nullptr;
    int updating_ = 0;
    bool changedWhileUpdating_ = false;

    size_t checkedIndex(int index) const {
        if (index < 0 || index >= Count()) throw EListError(index);
        return static_cast<size_t>(index);
    }
    // A view of a copy of `line` that the list keeps.
    std::string_view own(const AnsiString& line);
    // The observer, or null while an update is in progress.
    TStringsObserver* observer();
    void reset();
};
