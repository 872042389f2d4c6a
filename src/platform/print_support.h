#pragma once
// What printing needs of Qt PrintSupport: the program's one printer, its
// dialog and the settings the dialog leaves on it. On Linux this is a module
// of its own (libbrevalo_print.so), loaded at the first print command, so
// that no start loads Qt PrintSupport; on Windows it is linked in.
#include <QString>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace platform {

class PrintSupport {
public:
    // The printer (A4, high resolution, not full page), made at the first
    // call; the same printer as a device to paint on.
    virtual QPrinter* Printer() = 0;
    virtual QPagedPaintDevice* Device() = 0;
    // Qt's print dialog over the printer, modal; true when confirmed.
    virtual bool Dialog(QWidget* parent) = 0;
    virtual void SetDocName(const QString& name) = 0;
    // The PDF file printed to, empty when printing to a printer.
    virtual QString OutputFile() = 0;
    virtual void SetOutputFile(const QString& path) = 0;
    virtual int Resolution() = 0;
    // The sheets chosen in the dialog, 1-based; 0 for either end: all.
    virtual int FromPage() = 0;
    virtual int ToPage() = 0;
    // The copies to print here: 1 where the printer makes them itself.
    virtual int CopiesToPrint() = 0;
    virtual bool CollateCopies() = 0;
    virtual bool Failed() = 0;

protected:
    ~PrintSupport() = default;
};

} // namespace platform

// The module's one entry, looked up by name where it is loaded.
extern "C" platform::PrintSupport* brevalo_print_support();
