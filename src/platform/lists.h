#pragma once
// List boxes: Qt item views over a TStrings. The view reads the lines it
// shows from the strings; nothing is copied into widget items, so a hidden
// scratch list costs no widget work. It places rows by their number and lays
// out and draws only those it shows, so a list of a million lines shows at
// once.
// OnClick runs only for selection changes made by the user.
#include "platform/controls.h"
#include "platform/strings.h"

#include <memory>

class QFont;
class QItemSelectionModel;

namespace platform {
class LinesModel;
class ListView;
// How a list draws `font` in rows of `rowHeight` pixels: the largest pixel
// size, up to the form's, whose accented capitals and descenders fit a row,
// and for a fixed-pitch font an advance of whole pixels.
QFont RowFont(const TFont& font, int rowHeight);
} // namespace platform

class TListBox : public TWinControl {
public:
    TListBox(TWinControl* parent, const char* name);
    ~TListBox() override;

    TStrings* Items() const { return items_.get(); }
    void Clear();

    // Shows the lines of `source` instead of Items(), which stays as it is;
    // null goes back to Items(). Clear() drops the source too.
    void SetLineSource(std::shared_ptr<const TLineSource> source);
    const std::shared_ptr<const TLineSource>& LineSource() const { return source_; }
    // The lines shown, from the source or from Items().
    int LineCount() const;
    AnsiString Line(int index) const; // throws EListError outside the lines

    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool sorted) { items_->SetSorted(sorted); }
    void SetItemHeight(int height);
    int ItemHeight() const { return itemHeight_; }

    // Extended multi-selection: a plain click selects one line, Ctrl+click
    // adds or removes one, Shift+click selects a range.
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool multi);

    int ItemIndex() const;        // the line with the caret, or -1
    void SetItemIndex(int index); // selects that line alone (-1: none)
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    void ClearSelection();

    // The list's Qt view. A list box starts with a plain stand-in widget
    // and makes its view when it first shows, or when the view is asked for
    // (here or by Widget()): the lines, the selection and the caret live
    // outside the view, so a list that never shows (a working list, the
    // import browser's in most runs) costs no view.
    platform::ListView* View() const;

protected:
    TListBox(TWinControl* parent, const char* name, bool checkable);
    // What line `index` looks like on the screen: Windows-1250 decoded.
    virtual QString shownLine(int index) const;
    // A double click on a line, or Enter where the list takes it (WantsKey).
    virtual void lineActivated(int) {}

private:
    friend class platform::ListView;
    friend class platform::LinesModel;
    std::unique_ptr<TStrings> items_;
    std::shared_ptr<const TLineSource> source_;
    platform::LinesModel* model_;
    QItemSelectionModel* selection_; // the model's child
    bool viewMade_ = false;
    platform::ListView* view() const; // null until made
    bool multiSelect_ = false;
    int itemHeight_ = 13;
    bool rowFontPending_ = false;
    void applyLook() override;
    void applyRowFont();
    void realise() override;
    virtual void userToggled(int) {}
};

class TCheckListBox : public TListBox {
public:
    TCheckListBox(TWinControl* parent, const char* name);

    bool Checked(int index) const { return Items()->Checked(index); }
    void SetChecked(int index, bool checked) { Items()->SetChecked(index, checked); }

    // A box toggled by the user, with the mouse or Space.
    TNotifyEvent OnClickCheck;

private:
    void userToggled(int index) override;
};
