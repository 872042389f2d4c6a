#pragma once
// The combo box and the three file-system browser controls: a drive box, a
// directory list and a file list. Drives are the mounted volumes.
#include "platform/controls.h"
#include "platform/lists.h"
#include "platform/strings.h"

class QComboBox;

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

    // The whole Qt box (an editable one's edit field made, if it waited).
    QComboBox* Combo() const;

protected:
    // Items to what the box shows, and typed text back: Windows-1250 here.
    virtual QString shown(const AnsiString& text) const;
    virtual AnsiString typed(const QString& text) const;

    // The Qt box as it is: an editable box that has not shown yet has no
    // edit field, and what that would hold is editText_.
    QComboBox* box() const;

private:
    std::vector<AnsiString> items_;
    // An editable box gets its edit field (a line edit laying out its text)
    // when it first shows, or when something asks for the whole box.
    bool editPending_ = false;
    QString editText_;
    void makeEditField();
    void realise() override;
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

namespace platform {
std::vector<AnsiString> MountedVolumes();
// The volume a path lies on: the longest root that contains it.
AnsiString DriveOf(const AnsiString& path);
// While held, a drive box made lists the root alone, and SetDrives gives it
// the volumes later: a start-up need not wait for the mounted file systems;
// the folder lists ask for them once between them.
void HoldVolumeList(bool hold);
// Whether `path` is `root` or lies inside it.
bool LiesOn(const AnsiString& path, const AnsiString& root);
} // namespace platform

// The folders from the drive's root down to the current one, then the current
// one's subfolders; a double click or Enter opens the folder of the line and
// runs OnChange when that is another folder. Paths are the file system's bytes, shown decoded. It starts
// at the working directory.
class TDirectoryListBox : public TListBox {
public:
    TDirectoryListBox(TWinControl* parent, const char* name);
    AnsiString Directory() const { return directory_; }
    // Shows `dir`; a folder that cannot be opened raises EFileError and the
    // list stays as it was.
    void SetDirectory(const AnsiString& dir);
    AnsiString Drive() const { return drive_; }
    // Another drive opens the working directory if it lies on it, else the
    // drive's root; the same drive changes nothing.
    void SetDrive(const AnsiString& drive);
    int Count() const { return Items()->Count(); }
    AnsiString Path(int index) const; // the folder a line stands for
    // Opens line `index`, as a double click does (without OnChange).
    void Open(int index);
    TNotifyEvent OnChange;
    bool WantsKey(WORD key) const override;

protected:
    QString shownLine(int index) const override;
    void lineActivated(int index) override;

private:
    AnsiString directory_;
    AnsiString drive_;
    std::vector<AnsiString> paths_;
    std::vector<int> depth_;
};

// The files of a directory that match the mask: one pattern or several
// separated by ";" ("*.*" is every file), letters in any case, in name
// order, hidden files left out. OnClick runs when the user chooses a file,
// with the mouse or the keyboard; listing the same directory again keeps the
// chosen file while it is still there. Showing a directory makes it the
// working directory. It starts at the working directory, listed once a mask
// or a directory is set.
class TFileListBox : public TListBox {
public:
    TFileListBox(TWinControl* parent, const char* name);
    AnsiString Mask() const { return mask_; }
    void SetMask(const AnsiString& mask); // lists the directory again
    AnsiString Directory() const { return directory_; }
    // Lists `dir`; a folder that cannot be opened raises EFileError and the
    // list stays as it was.
    void SetDirectory(const AnsiString& dir);
    AnsiString Drive() const { return drive_; }
    // The drive only; the directory comes with SetDirectory.
    void SetDrive(const AnsiString& drive);
    int Count() const { return Items()->Count(); }
    AnsiString Name(int index) const { return Items()->Strings(index); } // file-system bytes
    AnsiString FileName() const;                                         // the chosen file's name, or ""

protected:
    QString shownLine(int index) const override;

private:
    AnsiString mask_ = "*.*";
    AnsiString directory_;
    AnsiString drive_;
    bool listed_ = false;
    void list(const AnsiString& dir); // throws EFileError
};
