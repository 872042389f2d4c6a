#pragma once
// The combo box and the three file-system browser controls: a drive box, a
// directory list and a file list. Drives are the mounted volumes.
#include "platform/controls.h"
#include "platform/strings.h"

class QComboBox;
class QListWidget;

class TComboBox : public TWinControl {
public:
    TComboBox(TWinControl* parent, const char* name);
    void SetItems(const std::vector<AnsiString>& items);
    int ItemCount() const;
    AnsiString Item(int index) const; // the item's own bytes
    int ItemIndex() const;            // -1: none chosen
    void SetItemIndex(int index);
    AnsiString Text() const;
    void SetText(const AnsiString& text);
    // An editable box takes typed text as well as a chosen item.
    void SetEditable(bool editable);
    TNotifyEvent OnChange;

    QComboBox* Combo() const;

protected:
    // Items to what the box shows, and typed text back: Windows-1250 here.
    virtual QString shown(const AnsiString& text) const;
    virtual AnsiString typed(const QString& text) const;

private:
    std::vector<AnsiString> items_;
};

// Its items are paths in the file system's own bytes; only what is shown is
// decoded, so a volume whose name Windows-1250 cannot hold still works.
class TDriveComboBox : public TComboBox {
public:
    TDriveComboBox(TWinControl* parent, const char* name);
    // The root of the volume holding the current working directory.
    AnsiString Drive() const;
    // The mounted volumes' roots, "/" first, and the current one chosen.
    void SetDrives(std::vector<AnsiString> roots, const AnsiString& current);

protected:
    QString shown(const AnsiString& text) const override;
    AnsiString typed(const QString& text) const override;
};

class TDirectoryListBox : public TWinControl {
public:
    TDirectoryListBox(TWinControl* parent, const char* name);
    AnsiString Directory() const { return directory_; }
    void SetDirectory(const AnsiString& dir);

private:
    AnsiString directory_;
};

class TFileListBox : public TWinControl {
public:
    TFileListBox(TWinControl* parent, const char* name);
    AnsiString Mask() const { return mask_; }
    void SetMask(const AnsiString& mask);
    AnsiString Directory() const { return directory_; }
    void SetDirectory(const AnsiString& dir);

private:
    AnsiString mask_ = "*.*";
    AnsiString directory_;
};
