// The print dialog, the program's printer and the rich-text control that is
// previewed and printed. What needs Qt PrintSupport goes through
// platform::PrintSupport, a module loaded at the first print command where
// the build makes one (BREVALO_PRINT_MODULE).
#include "platform/application.h"
#include "platform/components.h"
#include "platform/files.h"
#include "platform/form.h"
#include "platform/print_support.h"
#include "platform/testing.h"

#include <QAbstractListModel>
#include <QFileInfo>
#include <QFontMetrics>
#include <QListView>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTemporaryFile>
#ifdef BREVALO_PRINT_MODULE
#include <QCoreApplication>
#include <QLibrary>
#endif

#include <cstdio>

namespace {

std::function<bool(QPrinter&)>& answer() {
    static std::function<bool(QPrinter&)> a;
    return a;
}

#ifdef BREVALO_PRINT_MODULE
// Beside the program (the build tree), else where it is installed. Loaded
// for the rest of the run.
platform::PrintSupport* loadSupport() {
    static QLibrary library;
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& path : {dir + QStringLiteral("/" BREVALO_PRINT_MODULE),
                                dir + QStringLiteral("/" BREVALO_PRINT_MODULE_FROM_BIN "/" BREVALO_PRINT_MODULE)}) {
        library.setFileName(path);
        if (library.load())
            if (auto entry = reinterpret_cast<platform::PrintSupport* (*)()>(library.resolve("brevalo_print_support")))
                return entry();
    }
    return nullptr;
}
#endif

platform::PrintSupport& support() {
#ifdef BREVALO_PRINT_MODULE
    static platform::PrintSupport* const loaded = loadSupport();
    if (!loaded)
        throw EPrinterError(
            platform::Cp1250("Tlač nie je možná: chýba súbor " BREVALO_PRINT_MODULE " (súčasť programu)."));
    return *loaded;
#else
    return *brevalo_print_support();
#endif
}

} // namespace

QPrinter& platform::Printer() { return *support().Printer(); }

bool TPrintDialog::Execute() {
    platform::PrintSupport& print = support();
    if (answer()) return answer()(*print.Printer());
    QWidget* parent = Application && Application->MainForm() ? Application->MainForm()->Widget() : nullptr;
    return print.Dialog(parent);
}

void platform::testing::AnswerPrintDialog(std::function<bool(QPrinter&)> a) { answer() = std::move(a); }

// The lines shown as a plain read-only list: no item per line, no selection.
class TRichEdit::View : public QListView {
public:
    // Reads the lines in place and keeps no copy of them. TStrings reports each change through the
    // observer calls, which are passed on as Qt's model signals.
    class Model : public QAbstractListModel, public TStringsObserver {
    public:
        const TStrings* lines = nullptr;
        int rowCount(const QModelIndex& parent) const override {
            // A valid parent would ask for the children of a line, and a flat list has none.
            // Before Show there are no lines either.
            return parent.isValid() || !lines ? 0 : lines->Count();
        }
        QVariant data(const QModelIndex& index, int role) const override {
            // A row past the end gives an empty value here, where TStrings would raise EListError.
            if (role != Qt::DisplayRole || !lines || !index.isValid() || index.row() >= lines->Count()) return {};
            return platform::ToQt((*lines)[index.row()]);
        }
        void StringsReset() override {
            beginResetModel();
            endResetModel();
        }
        void StringsInserted(int index, int count) override {
            // Qt wants the last row, not the count: 3 lines at index 5 are rows 5 to 7.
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
        // Lets the list take one size for all rows instead of measuring every line of a long text.
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Both scroll bars, as the preview has them.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Ties the view to the lines: the model reads them and is told of later edits. The lines must
    // not be null, and must stay alive as long as the model points to them.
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
    lookChanged();
}

// TStrings holds a bare pointer to the model inside the view, so the link is cut while lines_
// still exists.
TRichEdit::~TRichEdit() { lines_->SetObserver(nullptr); }

void TRichEdit::SetFontSize(int points) {
    TFont f = font_;
    // A positive Height is a size in points and a negative one is pixels, as pointsOf reads it.
    f.Height = points;
    SetFont(f);
}

namespace {

// Sets both the line pitch and where the text is cut into sheets, so the two agree.
constexpr int LinesPerSheet = 74;

// The control's font at `points`, monospaced, as it goes on paper.
QFont printingFont(const TFont& look, double points) {
    QFont font = platform::ToQFont(look);
    font.setPointSizeF(points);
    // Where the font's family is missing, the hint steers Qt to a monospaced substitute;
    // columnsFor counts on equal widths.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

int columnsFor(const QFont& font, platform::PrintSupport& print) {
    const QFontMetricsF metrics(font, print.Device());
    const QRect page = print.Device()->pageLayout().paintRectPixels(print.Resolution());
    return std::max(1, static_cast<int>(page.width() / std::max(1.0, metrics.horizontalAdvance(QLatin1Char('M')))));
}

// Pixels are taken at 96 to the inch: a Height of -16 is 12 points, and 10 stays 10.
double pointsOf(const TFont& f) { return f.Height > 0 ? f.Height : -f.Height * 72.0 / 96.0; }

// A PDF is whole when its last bytes are the end-of-file mark: a write that
// failed part way (a full disk) leaves it without.
bool wholePdf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 6) return false;
    // Only the last 16 bytes are read, and trimming allows a line end after the mark.
    f.seek(std::max<qint64>(0, f.size() - 16));
    return f.readAll().trimmed().endsWith("%%EOF");
}

} // namespace

int TRichEdit::PrintColumns(int points) const { return columnsFor(printingFont(font_, points), support()); }

void TRichEdit::Print(const AnsiString& title) {
    platform::PrintSupport& print = support();
    QPagedPaintDevice& printer = *print.Device();
    print.SetDocName(platform::ToQt(title));

    // Output to a file goes to a file of its own beside it first.
    const QString target = print.OutputFile();
    const bool toFile = !target.isEmpty();
    std::unique_ptr<QTemporaryFile> aside;
    if (toFile) {
        aside = std::make_unique<QTemporaryFile>(target + QStringLiteral(".XXXXXX"));
        if (!aside->open())
            throw EPrinterError(platform::Cp1250("Tlač sa nepodarila: súbor ") +
                                platform::FromQtLossy(QFileInfo(target).fileName()) +
                                platform::Cp1250(" sa nedá vytvoriť."));
        aside->close();
        print.SetOutputFile(aside->fileName());
    }
    struct RestoreName {
        platform::PrintSupport& print;
        bool toFile;
        QString target;
        ~RestoreName() {
            if (toFile) print.SetOutputFile(target);
        }
    } restore{print, toFile, target};

    const QFont font = printingFont(font_, pointsOf(font_));
    const QFontMetricsF metrics(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(print.Resolution());
    // 74 lines share the printable height, so the sheets printed are the
    // sheets estimated.
    const double pitch = page.height() / static_cast<double>(LinesPerSheet);
    const int perLine = columnsFor(font, print);

    // The printed lines, a long line wrapped, then cut into sheets.
    std::vector<QString> printed;
    for (int i = 0; i < lines_->Count(); ++i) {
        const QString text = platform::ToQt((*lines_)[i]);
        qsizetype at = 0;
        do {
            printed.push_back(text.mid(at, perLine));
            at += perLine;
        } while (at < text.size());
    }
    const int sheets = static_cast<int>((printed.size() + LinesPerSheet - 1) / LinesPerSheet);

    // The sheets asked for in the dialog, in the order they come out. Where
    // the printer makes no copies of its own, they are printed here.
    int from = 1, to = sheets;
    if (print.FromPage() > 0) {
        from = print.FromPage();
        to = std::min(sheets, print.ToPage() > 0 ? print.ToPage() : sheets);
    }
    const int copies = print.CopiesToPrint();
    std::vector<int> order;
    if (print.CollateCopies()) {
        for (int c = 0; c < copies; ++c)
            for (int s = from; s <= to; ++s) order.push_back(s);
    } else {
        for (int s = from; s <= to; ++s)
            for (int c = 0; c < copies; ++c) order.push_back(s);
    }

    QPainter painter;
    if (!painter.begin(&printer)) throw EPrinterError(platform::Cp1250("Tlačiareň nie je pripravená."));
    painter.setFont(font);
    for (size_t n = 0; n < order.size(); ++n) {
        if (n > 0 && !printer.newPage()) {
            painter.end();
            throw EPrinterError(platform::Cp1250("Chyba tlačiarne."));
        }
        const size_t first = static_cast<size_t>(order[n] - 1) * LinesPerSheet;
        for (size_t l = first; l < printed.size() && l < first + LinesPerSheet; ++l)
            painter.drawText(QPointF(0, (static_cast<double>(l - first)) * pitch + metrics.ascent()), printed[l]);
    }
    if (!painter.end() || print.Failed()) throw EPrinterError(platform::Cp1250("Chyba tlačiarne."));
    if (toFile) {
        if (!wholePdf(aside->fileName()))
            throw EPrinterError(platform::Cp1250("Tlač sa nepodarila: súbor ") +
                                platform::FromQtLossy(QFileInfo(target).fileName()) +
                                platform::Cp1250(" sa nedal celý zapísať (plný disk?). Nič sa neuložilo."));
        // Let go of first: on Windows the temporary file object holds its
        // file open until it goes, and a file held open is not renamed.
        const QString made = aside->fileName();
        aside->setAutoRemove(false);
        aside.reset();
        try {
            platform::MoveFile(platform::PathFromQt(made), platform::PathFromQt(target));
        } catch (const EFileError&) {
            QFile::remove(made);
            throw EPrinterError(platform::Cp1250("Tlač sa nepodarila: súbor ") +
                                platform::FromQtLossy(QFileInfo(target).fileName()) +
                                platform::Cp1250(" sa nedá zapísať."));
        }
    }
}
