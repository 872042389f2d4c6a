#include "platform/lists.h"

#include "platform/application.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace platform {

class LinesModel : public QAbstractListModel, public TStringsObserver {
public:
    LinesModel(TListBox* owner, bool checkable) : owner_(owner), checkable_(checkable) {}

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : owner_->LineCount(); }
    // The view asks for every row's index as it lays the rows out: the
    // same answer as the base class's, without its three virtual calls.
    QModelIndex index(int row, int column = 0, const QModelIndex& parent = {}) const override {
        if (row < 0 || column != 0 || parent.isValid() || row >= owner_->LineCount()) return {};
        return createIndex(row, 0);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= owner_->LineCount()) return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return owner_->shownLine(index.row());
        case Qt::CheckStateRole:
            if (!checkable_ || owner_->source_) return {};
            return owner_->items_->Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractListModel::flags(index);
        if (checkable_ && !owner_->source_) f |= Qt::ItemIsUserCheckable;
        return f;
    }

    // Only the user toggles through the model; the program sets the strings.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!checkable_ || role != Qt::CheckStateRole || !index.isValid()) return false;
        const bool checked = value.toInt() == Qt::Checked;
        owner_->items_->SetChecked(index.row(), checked);
        const int row = index.row();
        Dispatch([&] { owner_->userToggled(row); });
        return true;
    }

    // While a source shows, the strings' changes are not what is shown.
    void StringsReset() override {
        if (owner_->source_) return;
        beginResetModel();
        endResetModel();
    }
    void StringsInserted(int index, int count) override {
        if (owner_->source_) return;
        beginInsertRows({}, index, index + count - 1);
        endInsertRows();
    }
    void StringsRemoved(int index, int count) override {
        if (owner_->source_) return;
        beginRemoveRows({}, index, index + count - 1);
        endRemoveRows();
    }
    void StringsChanged(int index) override {
        if (owner_->source_) return;
        const QModelIndex i = createIndex(index, 0);
        emit dataChanged(i, i);
    }
    // Everything shown may be other lines now.
    void Reset() {
        beginResetModel();
        endResetModel();
    }

private:
    TListBox* owner_;
    bool checkable_;
};

namespace {

// Letters that reach highest and lowest in the lists' text.
const QString& AccentedCapitals() {
    static const QString s = QString::fromUtf8("ÁÄČĎÉĚÍĹĽŇÓÔŔŘŠŤÚŮÝŽ");
    return s;
}
const QString kDescenders = QStringLiteral("gjpqy");

// Pixel rows from a row's top to the baseline: the font's ascent, or more
// where its accented capitals reach above it.
int RowsAboveBaseline(const QFontMetrics& m) {
    return std::max(m.ascent(), -m.tightBoundingRect(AccentedCapitals()).top());
}
int RowsBelowBaseline(const QFontMetrics& m) { return std::max(0, m.tightBoundingRect(kDescenders).bottom() + 1); }

// Each row is drawn as a cell: the text from the row's top, its accents
// whole, never elided; what does not fit is cut on the right (and below).
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(QObject* parent, const int* height) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(*height_);
        return s;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // Check boxes stay white with a dark frame on any list colour.
        if (o.features & QStyleOptionViewItem::HasCheckIndicator) {
            o.palette.setColor(QPalette::Base, Qt::white);
            o.palette.setColor(QPalette::Window, Qt::white);
        }
        const QWidget* w = o.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &o, w);
        const QString text = o.text;
        // The style draws the ground, the selection, the check box and the
        // focus; the text is ours.
        o.text.clear();
        o.features &= ~QStyleOptionViewItem::HasDisplay;
        style->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);

        const QPalette::ColorGroup group = !(o.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (o.state & QStyle::State_Active) ? QPalette::Normal
                                                                              : QPalette::Inactive;
        const bool selected = o.state & QStyle::State_Selected;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, w) + 1;
        painter->save();
        painter->setClipRect(QRect(textRect.left(), o.rect.top(), textRect.width(), o.rect.height()));
        painter->setFont(o.font);
        painter->setPen(o.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(QPoint(textRect.left() + margin, o.rect.top() + baseline(o.font)), text);
        painter->restore();
    }

private:
    const int* height_;
    mutable QFont measured_;
    mutable int baseline_ = -1;
    int baseline(const QFont& f) const {
        if (baseline_ < 0 || !(f == measured_)) {
            measured_ = f;
            baseline_ = RowsAboveBaseline(QFontMetrics(f));
        }
        return baseline_;
    }
};

} // namespace

// The view lays out and draws only the rows it shows: every row has the list
// box's row height, so a row's place is its number times that height and a
// list of a million lines costs no more to show than one of ten. The
// vertical scroll bar counts rows; its value is the top row.
//
// It is a QListView for what sees it from outside (a screen reader reads it
// as a list, with a line per item), but none of QListView's own layout runs:
// every function that would lay out or use the rows' places is replaced
// here, and those that only pass on to the item view go there directly.
//
// The view tells its list box about selection changes made by mouse or
// keyboard; changes made by program (inside a ProgramChange) say nothing.
class ListView : public QListView {
public:
    explicit ListView(TListBox* owner) : owner_(owner) {}

    // The lines changed in number, or the rows in height. The rows need no
    // layout, so what the base class put off until the next turn of the
    // event loop is done now: done later it would draw the rows once more.
    void relayout() {
        executeDelayedItemsLayout();
        updateGeometries();
        viewport()->update();
    }

    QRect visualRect(const QModelIndex& index) const override {
        if (!index.isValid() || index.row() >= rows()) return {};
        return rowRect(index.row());
    }
    QModelIndex indexAt(const QPoint& p) const override {
        if (p.y() < 0 || p.x() < 0) return {};
        const int row = topRow() + p.y() / rowHeight();
        return row < rows() ? indexOf(row) : QModelIndex();
    }
    void scrollTo(const QModelIndex& index, ScrollHint hint) override {
        if (!index.isValid()) return;
        const int row = index.row(), top = topRow(), page = pageRows();
        int to = top;
        switch (hint) {
        case PositionAtTop:
            to = row;
            break;
        case PositionAtBottom:
            to = row - page + 1;
            break;
        case PositionAtCenter:
            to = row - page / 2;
            break;
        case EnsureVisible:
            if (row < top)
                to = row;
            else if (row >= top + page)
                to = row - page + 1;
            break;
        }
        verticalScrollBar()->setValue(to);
    }

    // A list without its view yet has no user to tell apart.
    struct ProgramChange {
        explicit ProgramChange(ListView* v) : v_(v) {
            if (v_) ++v_->programDepth_;
        }
        ~ProgramChange() {
            if (v_) --v_->programDepth_;
        }
        ListView* v_;
    };

    void selectionChangedByModel() {
        if (programDepth_ == 0 && inputDepth_ > 0) changed_ = true;
    }

protected:
    bool event(QEvent* e) override {
        const bool done = QListView::event(e);
        // The row font it waited for, once it is about to show: a window's
        // show polishes its hidden children too (the import browser's
        // lists), and they wait until they show themselves.
        const bool showing = (e->type() == QEvent::Polish && isVisibleTo(window())) || e->type() == QEvent::Show;
        if (showing && owner_->rowFontPending_) owner_->applyRowFont();
        return done;
    }
    // Only the left button on a line selects: a click with another button,
    // or on the empty space below the last line, leaves the selection alone.
    void mousePressEvent(QMouseEvent* e) override {
        pressOnLine_ = e->button() == Qt::LeftButton && indexAt(e->position().toPoint()).isValid();
        if (!pressOnLine_) return e->accept();
        clickFired_ = false;
        input([&] { QAbstractItemView::mousePressEvent(e); });
        if (takeChange()) {
            clickFired_ = true;
            raiseClick();
        }
    }
    // A single-selection list keeps its line: Ctrl+click selects like a
    // plain click instead of leaving nothing selected.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override {
        const auto f = QAbstractItemView::selectionCommand(index, event);
        if (selectionMode() == QAbstractItemView::SingleSelection && (f & QItemSelectionModel::Deselect))
            return QItemSelectionModel::ClearAndSelect;
        return f;
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !pressOnLine_) return e->accept();
        pressOnLine_ = false;
        input([&] { QAbstractItemView::mouseReleaseEvent(e); });
        // A click on a line is a click even when the selection stays.
        if (takeChange() || !clickFired_) raiseClick();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !indexAt(e->position().toPoint()).isValid()) return e->accept();
        // The first click of the pair was the click; its second press and
        // release are one only when they change the selection.
        pressOnLine_ = true;
        clickFired_ = true;
        const int row = indexAt(e->position().toPoint()).row();
        input([&] { QAbstractItemView::mouseDoubleClickEvent(e); });
        if (takeChange()) raiseClick();
        owner_->lineActivated(row);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if ((e->buttons() & Qt::LeftButton) && !pressOnLine_) return e->accept();
        input([&] { QAbstractItemView::mouseMoveEvent(e); });
        if (takeChange()) raiseClick();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (selectionMode() == QAbstractItemView::ExtendedSelection && (e->modifiers() & Qt::ControlModifier)) {
            switch (e->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End: {
                // Ctrl held while moving keeps the focus in the list (the
                // key-up handlers see it); the move itself is a plain one.
                QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ControlModifier, e->text(),
                                e->isAutoRepeat(), static_cast<quint16>(e->count()));
                input([&] { QAbstractItemView::keyPressEvent(&plain); });
                e->setAccepted(plain.isAccepted());
                if (takeChange()) raiseClick();
                return;
            }
            case Qt::Key_A:
            case Qt::Key_Space:
                // No select-all and no toggling of single lines from the
                // keyboard: the selection is made by mouse or by moving.
                return e->accept();
            default:
                break;
            }
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
            owner_->lineActivated(currentIndex().row());
            return e->accept();
        }
        input([&] { QAbstractItemView::keyPressEvent(e); });
        if (takeChange()) raiseClick();
    }

    // Up and Down move one row, PgUp and PgDn a page less one row, so the
    // row left stays in sight; without a caret every move goes to the first.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
        const int n = rows();
        if (n == 0) return {};
        const QModelIndex current = currentIndex();
        if (!current.isValid()) return indexOf(0);
        const int row = current.row(), page = std::max(1, pageRows() - 1);
        int to = row;
        switch (action) {
        case MoveUp:
        case MovePrevious:
            to = row - 1;
            break;
        case MoveDown:
        case MoveNext:
            to = row + 1;
            break;
        case MovePageUp:
            to = row - page;
            break;
        case MovePageDown:
            to = row + page;
            break;
        case MoveHome:
            to = 0;
            break;
        case MoveEnd:
            to = n - 1;
            break;
        default:
            break;
        }
        return indexOf(std::clamp(to, 0, n - 1));
    }
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return topRow() * rowHeight(); }
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    // The rows a rectangle of the viewport touches, also above or below
    // what shows (a Shift range from a row scrolled away).
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override {
        if (!selectionModel()) return;
        const QRect r = rect.normalized();
        const int n = rows();
        const int first = std::max(0, rowAtY(r.top())), last = std::min(n - 1, rowAtY(r.bottom()));
        QItemSelection selection;
        if (first <= last) selection.select(indexOf(first), indexOf(last));
        selectionModel()->select(selection, command);
    }
    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        QRegion region;
        const int top = topRow(), bottom = top + pageRows();
        for (const QItemSelectionRange& range : selection) {
            if (!range.isValid()) continue;
            const int a = std::max(range.top(), top), b = std::min(range.bottom(), bottom);
            if (a <= b) region += rowRect(a).united(rowRect(b));
        }
        return region;
    }
    void updateGeometries() override {
        const int page = pageRows();
        QScrollBar* bar = verticalScrollBar();
        bar->setSingleStep(1);
        bar->setPageStep(page);
        bar->setRange(0, std::max(0, rows() - page));
        QAbstractItemView::updateGeometries();
    }
    void doItemsLayout() override { QAbstractItemView::doItemsLayout(); }
    void resizeEvent(QResizeEvent* e) override { QAbstractItemView::resizeEvent(e); }
    void rowsInserted(const QModelIndex& parent, int start, int end) override {
        QAbstractItemView::rowsInserted(parent, start, end);
    }
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override {
        QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    }
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    }
    // The scroll bar's steps are rows: the rows shown are drawn anew.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    // A screen reader hears of the caret and the selection by row.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        if (QAccessible::isActive() && current.isValid() && hasFocus()) {
            QAccessibleEvent event(this, QAccessible::Focus);
            event.setChild(current.row());
            QAccessible::updateAccessibility(&event);
        }
        QAbstractItemView::currentChanged(current, previous);
    }
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override {
        if (QAccessible::isActive()) {
            if (!selected.isEmpty()) {
                QAccessibleEvent event(this, QAccessible::SelectionAdd);
                event.setChild(selected.first().top());
                QAccessible::updateAccessibility(&event);
            }
            if (!deselected.isEmpty()) {
                QAccessibleEvent event(this, QAccessible::SelectionRemove);
                event.setChild(deselected.first().top());
                QAccessible::updateAccessibility(&event);
            }
        }
        QAbstractItemView::selectionChanged(selected, deselected);
    }
    void paintEvent(QPaintEvent* e) override {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        QPainter painter(viewport());
        const int h = rowHeight(), top = topRow();
        const QRect area = e->rect();
        const int first = top + std::max(0, area.top()) / h;
        const int last = std::min(rows() - 1, top + std::max(0, area.bottom()) / h);
        const QModelIndex current = currentIndex();
        const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
        const QStyle::State state = option.state;
        const bool enabled = state & QStyle::State_Enabled;
        const QItemSelectionModel* selections = selectionModel();
        QAbstractItemDelegate* delegate = itemDelegate();
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = indexOf(row);
            option.rect = rowRect(row);
            option.state = state;
            if (selections && selections->isSelected(index)) option.state |= QStyle::State_Selected;
            if (enabled) option.palette.setCurrentColorGroup(QPalette::Normal);
            if (focus && current.row() == row) option.state |= QStyle::State_HasFocus;
            delegate->paint(&painter, option, index);
        }
    }

private:
    TListBox* owner_;
    int programDepth_ = 0;
    int inputDepth_ = 0;
    bool changed_ = false;
    bool pressOnLine_ = false;
    bool clickFired_ = false;

    int rowHeight() const { return std::max(1, owner_->itemHeight_); }
    int rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }
    int topRow() const { return verticalScrollBar()->value(); }
    // Rows that show whole; at least one.
    int pageRows() const { return std::max(1, viewport()->height() / rowHeight()); }
    QModelIndex indexOf(int row) const { return model()->index(row, 0, rootIndex()); }
    QRect rowRect(int row) const { return QRect(0, (row - topRow()) * rowHeight(), viewport()->width(), rowHeight()); }
    // The row at height y of the viewport, rounding down also above it.
    int rowAtY(int y) const {
        const int h = rowHeight();
        return topRow() + (y >= 0 ? y / h : -((h - 1 - y) / h));
    }

    template <class F> void input(F&& f) {
        ++inputDepth_;
        f();
        --inputDepth_;
    }
    bool takeChange() {
        const bool c = changed_;
        changed_ = false;
        return c;
    }
    void raiseClick() {
        if (owner_->OnClick) Dispatch([&] { owner_->OnClick(owner_); });
    }
};

} // namespace platform

TListBox::TListBox(TWinControl* parent, const char* name) : TListBox(parent, name, false) {}

TListBox::TListBox(TWinControl* parent, const char* name, bool checkable)
    : TWinControl(parent, name, new QWidget), items_(std::make_unique<TStrings>()),
      model_(new platform::LinesModel(this, checkable)), selection_(new QItemSelectionModel(model_, model_)) {
    items_->SetObserver(model_);
    color_ = clWindow;
    deferred_ = true;
}

void TListBox::realise() {
    TWinControl::realise();
    if (view()) return;
    auto* v = new platform::ListView(this);
    v->setModel(model_);
    // The selection and the caret are the list box's own, kept while it had
    // no view.
    QItemSelectionModel* made = v->selectionModel();
    v->setSelectionModel(selection_);
    delete made;
    // After the view's own handling of each: the scroll bar's range follows.
    QObject::connect(model_, &QAbstractItemModel::modelReset, v, [v] { v->relayout(); });
    QObject::connect(model_, &QAbstractItemModel::rowsInserted, v, [v] { v->relayout(); });
    QObject::connect(model_, &QAbstractItemModel::rowsRemoved, v, [v] { v->relayout(); });
    v->setItemDelegate(new platform::RowDelegate(v, &itemHeight_));
    v->setTextElideMode(Qt::ElideNone);
    v->setSelectionMode(multiSelect_ ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setFocusPolicy(Qt::StrongFocus);
    v->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    v->viewport()->setMouseTracking(true);
    QObject::connect(selection_, &QItemSelectionModel::selectionChanged, v, [v] { v->selectionChangedByModel(); });
    viewMade_ = true;
    replaceWidget(v);
    v->relayout();
}

TListBox::~TListBox() {
    items_->SetObserver(nullptr);
    // The view goes before the model it shows.
    if (alive_) delete widget_;
    delete model_;
}

void TListBox::Clear() {
    if (source_) SetLineSource(nullptr);
    items_->Clear();
}

void TListBox::SetLineSource(std::shared_ptr<const TLineSource> source) {
    if (!source && !source_) return;
    platform::ListView::ProgramChange pc(view());
    source_ = std::move(source);
    model_->Reset();
}

int TListBox::LineCount() const { return source_ ? source_->Count() : items_->Count(); }

AnsiString TListBox::Line(int index) const {
    if (index < 0 || index >= LineCount()) throw EListError(index);
    return source_ ? source_->Line(index) : (*items_)[index];
}

// A very long line (written by another program) is shown cut, marked so.
QString TListBox::shownLine(int index) const { return platform::ToQt(platform::ShownLine(Line(index))); }

platform::ListView* TListBox::View() const { return static_cast<platform::ListView*>(Widget()); }

platform::ListView* TListBox::view() const { return viewMade_ ? static_cast<platform::ListView*>(widget_) : nullptr; }

void TListBox::SetItemHeight(int height) {
    itemHeight_ = height;
    // The row font may have to be a pixel smaller to fit (RowFont).
    platform::ExpectFont(font_, 1);
    applyLook();
    if (auto* v = view()) v->relayout();
}

QFont platform::RowFont(const TFont& font, int rowHeight) {
    QFont f = ToQFont(font);
    // Each list asks again as its look is set up, and each answer loads
    // fonts and measures glyphs: once per font and height is enough.
    static QHash<QString, QFont> known;
    const QString key = f.key() + QLatin1Char('/') + QString::number(rowHeight);
    if (const auto it = known.constFind(key); it != known.constEnd()) return *it;
    // The largest pixel size, up to the form's, whose accented capitals and
    // descenders fit the row: the substitutes are taller than the form's
    // fonts were.
    while (f.pixelSize() > 6) {
        const QFontMetrics m(f);
        if (RowsAboveBaseline(m) + RowsBelowBaseline(m) <= rowHeight) break;
        f.setPixelSize(f.pixelSize() - 1);
    }
    // A fixed-pitch font advances whole pixels, as the form's screen fonts
    // did: 73 columns of 7 pixels fit the record list.
    if (QFontInfo(f).fixedPitch()) {
        const qreal advance = QFontMetricsF(f).horizontalAdvance(QLatin1Char('0'));
        const qreal whole = std::max<qreal>(1, std::round(advance));
        if (advance != whole) f.setLetterSpacing(QFont::AbsoluteSpacing, whole - advance);
    }
    known.insert(key, f);
    return f;
}

void TListBox::applyLook() {
    // The stand-in draws nothing; the view takes the look when it is made.
    if (!view()) return;
    TControl::applyLook();
    // The row font loads fonts and measures glyphs: worked out when the list
    // is first about to show, for the font and row height it has then (the
    // form sets a list's font, colour and height one after another), and
    // never for a working list that never shows.
    if (!widget_->testAttribute(Qt::WA_WState_Polished)) {
        rowFontPending_ = true;
        return;
    }
    applyRowFont();
}

void TListBox::applyRowFont() {
    rowFontPending_ = false;
    widget_->setFont(platform::RowFont(font_, itemHeight_));
}

void TListBox::SetMultiSelect(bool multi) {
    multiSelect_ = multi;
    platform::ListView::ProgramChange pc(view());
    if (auto* v = view())
        v->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    if (multi) return;
    // A single-selection list has one selected line: the focused one, even
    // where the focus rested on a line that was not selected.
    const QModelIndex current = selection_->currentIndex();
    if (current.isValid())
        selection_->select(current, QItemSelectionModel::ClearAndSelect);
    else
        selection_->clearSelection();
}

int TListBox::ItemIndex() const {
    const QModelIndex i = selection_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TListBox::SetItemIndex(int index) {
    platform::ListView::ProgramChange pc(view());
    if (index < 0 || index >= LineCount()) {
        selection_->clear();
        return;
    }
    selection_->setCurrentIndex(model_->index(index), QItemSelectionModel::ClearAndSelect);
}

bool TListBox::Selected(int index) const {
    if (index < 0 || index >= LineCount()) throw EListError(index);
    return selection_->isSelected(model_->index(index));
}

void TListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= LineCount()) throw EListError(index);
    platform::ListView::ProgramChange pc(view());
    const QModelIndex i = model_->index(index);
    if (!multiSelect_) {
        if (selected)
            selection_->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
        else
            selection_->select(i, QItemSelectionModel::Deselect);
        return;
    }
    selection_->select(i, selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
    // The caret follows, so the arrow keys go on from the line selected.
    if (selected) selection_->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
}

int TListBox::SelCount() const { return static_cast<int>(selection_->selectedIndexes().size()); }

void TListBox::ClearSelection() {
    platform::ListView::ProgramChange pc(view());
    selection_->clearSelection();
}

TCheckListBox::TCheckListBox(TWinControl* parent, const char* name) : TListBox(parent, name, true) {}

void TCheckListBox::userToggled(int) {
    if (OnClickCheck) OnClickCheck(this);
}
