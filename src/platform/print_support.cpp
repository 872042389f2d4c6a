// The part of printing that calls Qt PrintSupport (platform/print_support.h).
#include "platform/print_support.h"

#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace {

class Support final : public platform::PrintSupport {
public:
    QPrinter* Printer() override { return &printer(); }
    QPagedPaintDevice* Device() override { return &printer(); }
    bool Dialog(QWidget* parent) override {
        QPrintDialog dialog(&printer(), parent);
        return dialog.exec() == QDialog::Accepted;
    }
    void SetDocName(const QString& name) override { printer().setDocName(name); }
    QString OutputFile() override {
        return printer().outputFormat() == QPrinter::PdfFormat ? printer().outputFileName() : QString();
    }
    void SetOutputFile(const QString& path) override { printer().setOutputFileName(path); }
    int Resolution() override { return printer().resolution(); }
    int FromPage() override { return printer().printRange() == QPrinter::PageRange ? printer().fromPage() : 0; }
    int ToPage() override { return printer().printRange() == QPrinter::PageRange ? printer().toPage() : 0; }
    int CopiesToPrint() override { return printer().supportsMultipleCopies() ? 1 : std::max(1, printer().copyCount()); }
    bool CollateCopies() override { return printer().collateCopies(); }
    bool Failed() override { return printer().printerState() == QPrinter::Error; }

private:
    QPrinter& printer() {
        if (!printer_) {
            printer_ = new QPrinter(QPrinter::HighResolution);
            printer_->setPageSize(QPageSize(QPageSize::A4));
            printer_->setFullPage(false); // the painter starts at the printable area's top left
        }
        return *printer_;
    }
    QPrinter* printer_ = nullptr; // kept for the whole run, as Qt's printers are
};

} // namespace

// Exported from the module alone; linked in, it is one more function.
#ifdef BREVALO_PRINT_MODULE_BUILD
#define BREVALO_PRINT_ENTRY extern "C" Q_DECL_EXPORT
#else
#define BREVALO_PRINT_ENTRY extern "C"
#endif

BREVALO_PRINT_ENTRY platform::PrintSupport* brevalo_print_support() {
    static Support support;
    return &support;
}
