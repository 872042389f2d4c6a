#pragma once
// TStrings: the lines of a list control, and the rules by which lists are
// read from and written to files and kept sorted.
#include "platform/ansistring.h"

#include <string_view>
#include <vector>

namespace platform {

// Lines of a file's bytes: a line ends at CR LF, a lone CR or a lone LF; a NUL
// byte ends the text; a final line end adds no empty line.
std::vector<AnsiString> SplitLines(std::string_view bytes);

// A file's bytes from lines: every line, the last one included, ends in CR LF.
std::string JoinLines(const std::vector<AnsiString>& lines);

// The order of sorted lists: case-insensitive, in Slovak alphabetical order
// (accented letters and "ch" in their places), a space before digits and
// letters. Negative, zero or positive like strcmp.
int CompareText(std::string_view a, std::string_view b);

// Sorts lines in place in that order, keeping equal lines in their order.
void SortLines(std::vector<AnsiString>& lines);

} // namespace platform

// Told about every change of a TStrings, so a view can follow it.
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
    const AnsiString& operator[](int index) const { return lines_.at(static_cast<size_t>(index)); }
    const AnsiString& Strings(int index) const { return (*this)[index]; }
    const std::vector<AnsiString>& Lines() const { return lines_; }
    // Hands the lines over and leaves the list empty.
    std::vector<AnsiString> TakeLines();

    // Sorted lists put a new line after the lines that compare equal to it.
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);

    int Add(const AnsiString& line);                // index where the line went
    void AddStrings(std::vector<AnsiString> lines); // as many Adds, done at once
    void Insert(int index, const AnsiString& line); // at that index, even when sorted
    void Put(int index, const AnsiString& line);    // replaces the line in its place, unchecked
    void Delete(int index);
    void Clear();
    // Replaces every line; sorted lists sort them.
    void Assign(std::vector<AnsiString> lines);

    void LoadFromFile(const AnsiString& path);     // throws EFileError
    void SaveToFile(const AnsiString& path) const; // atomic; throws EFileError

    // Check flags, used by the check list.
    bool Checked(int index) const { return checked_.at(static_cast<size_t>(index)) != 0; }
    void SetChecked(int index, bool checked);

    void SetObserver(TStringsObserver* observer) { observer_ = observer; }

private:
    std::vector<AnsiString> lines_;
    std::vector<char> checked_;
    bool sorted_ = false;
    TStringsObserver* observer_ = nullptr;

    void reset();
};
