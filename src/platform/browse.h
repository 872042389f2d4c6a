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
    AnsiString Item(int index) const;
    AnsiString Text() const;
    void SetText(const AnsiString& text);
    // An editable box takes typed text as well as a chosen item.
    void SetEditable(bool editable);
    TNotifyEvent OnChange;

protected:
    QComboBox* Combo() const;
};

class TDriveComboBox : public TComboBox {
public:
    TDriveComboBox(TWinControl* parent, const char* name);
    // The root of the volume holding the current working directory.
    AnsiString Drive() const;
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
