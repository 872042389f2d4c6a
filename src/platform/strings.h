#pragma once
// TStrings: the lines of a list control, with a check flag each. Every
// index outside the lines raises EListError.
#include "platform/ansistring.h"
#include "platform/exceptions.h"
#include "platform/text_lines.h"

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

class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    int Count() const { return static_cast<int>(lines_.size()); }
    const AnsiString& operator[](int index) const { return lines_[checkedIndex(index)]; }
    const AnsiString& Strings(int index) const { return (*this)[index]; }
    const std::vector<AnsiString>& Lines() const { return lines_; }
    // Hands the lines over and leaves the list empty.
    std::vector<AnsiString> TakeLines();

    // Sorted lists put a new line after the lines that compare equal to it.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

    int Add(const AnsiString& line);                // index where the line went
    void AddStrings(std::vector<AnsiString> lines); // as many Adds, done at once
    void Insert(int index, const AnsiString& line); // at that index (0 to Count), even when sorted
    void Put(int index, const AnsiString& line);    // replaces the line in its place, unchecked
    void Delete(int index);
    void Clear();
    // Replaces every line; sorted lists sort them.
    void Assign(std::vector<AnsiString> lines);
    // The same for lines already put in order by SortLines (sorted aside).
    void AssignInOrder(std::vector<AnsiString> lines);

    // Check flags, used by the check list.
    bool Checked(int index) const { return checked_[checkedIndex(index)] != 0; }
    void SetChecked(int index, bool checked);
    // Every line checked or unchecked, told to a shown list once.
    void SetAllChecked(bool checked);
    // The checked lines, in list order.
    std::vector<AnsiString> CheckedLines() const;

    // Between the two, a shown list is not told of each change; EndUpdate
    // tells it once. Calls nest.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

    void SetObserver(TStringsObserver* observer) { observer_ = observer; }

private:
    std::vector<AnsiString> lines_;
    std::vector<char> checked_;
    bool sorted_ = false;
    TStringsObserver* observer_ = nullptr;
    int updating_ = 0;
    bool changedWhileUpdating_ = false;

    size_t checkedIndex(int index) const {
        if (index < 0 || index >= Count()) throw EListError(index);
        return static_cast<size_t>(index);
    }
    // The observer, or null while an update is in progress.
    TStringsObserver* observer();
    void reset();
};
