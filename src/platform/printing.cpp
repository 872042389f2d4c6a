// The print dialog, the program's printer and the rich-text control that is
// previewed and printed.
#include "platform/application.h"
#include "platform/components.h"
#include "platform/form.h"

#include <QAbstractListModel>
#include <QFontMetrics>
#include <QListView>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace {

std::function<bool(QPrinter&)>& answer() {
    static std::function<bool(QPrinter&)> a;
    return a;
}

} // namespace

QPrinter& platform::Printer() {
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setFullPage(false); // the painter starts at the printable area's top left
        return p;
    }();
    return *printer;
}

bool TPrintDialog::Execute() {
    QPrinter& printer = platform::Printer();
    if (answer()) return answer()(printer);
    QWidget* parent = Application && Application->MainForm() ? Application->MainForm()->Widget() : nullptr;
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void TPrintDialog::SetAnswer(std::function<bool(QPrinter&)> a) { answer() = std::move(a); }

// The lines shown as a plain read-only list: no item per line, no selection.
class TRichEdit::View : public QListView {
public:
    class Model : public QAbstractListModel, public TStringsObserver {
    public:
        const TStrings* lines = nullptr;
        int rowCount(const QModelIndex& parent) const override {
            return parent.isValid() || !lines ? 0 : lines->Count();
        }
        QVariant data(const QModelIndex& index, int role) const override {
            if (role != Qt::DisplayRole || !lines || !index.isValid() || index.row() >= lines->Count()) return {};
            return platform::ToQt((*lines)[index.row()]);
        }
        void StringsReset() override {
            beginResetModel();
            endResetModel();
        }
        void StringsInserted(int index, int count) override {
            beginInsertRows({}, index, index + count - 1);
            endInsertRows();
        }
        void StringsRemoved(int index, int count) override {
            beginRemoveRows({}, index, index + count - 1);
            endRemoveRows();
        }
        void StringsChanged(int index) override {
            const QModelIndex i = createIndex(index, 0);
            emit dataChanged(i, i);
        }
    };

    View() {
        setModel(&model_);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Both scroll bars, as the preview has them.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFocusPolicy(Qt::StrongFocus);
    }
    void Show(TStrings* lines) {
        model_.StringsReset();
        model_.lines = lines;
        lines->SetObserver(&model_);
        model_.StringsReset();
    }

private:
    Model model_;
};

TRichEdit::TRichEdit(TWinControl* parent, const char* name)
    : TWinControl(parent, name, new View), lines_(std::make_unique<TStrings>()), view_(static_cast<View*>(widget_)) {
    view_->Show(lines_.get());
    applyLook();
}

TRichEdit::~TRichEdit() { lines_->SetObserver(nullptr); }

void TRichEdit::SetFontSize(int points) {
    TFont f = font_;
    f.Height = points;
    SetFont(f);
}

void TRichEdit::Print(const AnsiString& title) {
    QPrinter& printer = platform::Printer();
    printer.setDocName(platform::ToQt(title));
    QPainter painter;
    if (!painter.begin(&printer)) throw EPrinterError("Printer is not ready");
    // The control's font at its size in points, monospaced.
    QFont font = platform::ToQFont(font_);
    font.setPointSizeF(font_.Height > 0 ? font_.Height : -font_.Height * 72.0 / 96.0);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    painter.setFont(font);
    const QFontMetrics metrics(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int lineHeight = metrics.lineSpacing();
    const int perLine = std::max(1, page.width() / std::max(1, metrics.horizontalAdvance(QLatin1Char('M'))));
    int y = 0;
    const auto nextLine = [&] {
        if (y + lineHeight > page.height()) {
            if (!printer.newPage()) throw EPrinterError("Printer error");
            y = 0;
        }
    };
    for (int i = 0; i < lines_->Count(); ++i) {
        const QString text = platform::ToQt((*lines_)[i]);
        // A line longer than the sheet is wide goes on in the next line.
        qsizetype at = 0;
        do {
            nextLine();
            painter.drawText(0, y + metrics.ascent(), text.mid(at, perLine));
            y += lineHeight;
            at += perLine;
        } while (at < text.size());
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) throw EPrinterError("Printer error");
}
