#include "platform/browse.h"
#include "platform/testing.h"

#include "platform/application.h"
#include "platform/files.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <functional>
#include <future>
#include <optional>

namespace platform {
namespace {
std::vector<AnsiString>& testVolumes() {
    static std::vector<AnsiString> v;
    return v;
}
} // namespace

void testing::SetMountedVolumes(std::vector<AnsiString> roots) { testVolumes() = std::move(roots); }

namespace {

std::vector<AnsiString> listVolumes() {
    std::vector<AnsiString> roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        roots.push_back(platform::PathFromQt(v.rootPath()));
    }
    return roots;
}

bool holdingVolumes = false;
// While held, the volumes are listed once for every control that asks,
// on a thread of their own from the moment the hold begins: the listing
// looks at every mounted file system (some 0.2 ms with twenty), and the
// folder lists ask only once the form is half made.
std::future<std::vector<AnsiString>> listing;
std::optional<std::vector<AnsiString>> heldVolumes;

} // namespace

void HoldVolumeList(bool hold) {
    holdingVolumes = hold;
    if (listing.valid()) listing.wait();
    listing = {};
    heldVolumes.reset();
    if (hold && testVolumes().empty()) listing = std::async(std::launch::async, listVolumes);
}

std::vector<AnsiString> MountedVolumes() {
    if (!testVolumes().empty()) return testVolumes();
    if (!holdingVolumes) return listVolumes();
    if (!heldVolumes) heldVolumes = listing.valid() ? listing.get() : listVolumes();
    return *heldVolumes;
}

bool LiesOn(const AnsiString& path, const AnsiString& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    // A drive's root ends in its separator on Windows ("C:/").
    if (!root.empty() && root.back() == '/') return path.compare(0, root.size(), root) == 0;
    return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

AnsiString DriveOf(const AnsiString& path) {
    // Volumes can be mounted inside one another, so the longest root wins: /mnt/usb/a lies on both
    // / and /mnt/usb and belongs to /mnt/usb.
    AnsiString best = "/";
    for (const AnsiString& r : MountedVolumes())
        if (LiesOn(path, r) && r.size() > best.size()) best = r;
    return best;
}

} // namespace platform

namespace {

// A change of font makes Qt's combo box build its drop-down list (a
// window with a list view and scroll arrows) to give it the font. Until
// the box first shows, the change waits: the import browser's boxes are
// made with the form and stay hidden in most runs. So does what the
// control keeps until then (firstShow).
class ComboWidget : public QComboBox {
public:
    std::function<void()> firstShow;

protected:
    void changeEvent(QEvent* e) override {
        if (e->type() == QEvent::FontChange && !shown_) {
            fontPending_ = true;
            return QWidget::changeEvent(e);
        }
        QComboBox::changeEvent(e);
    }
    void showEvent(QShowEvent* e) override {
        if (!shown_ && firstShow) firstShow();
        shown_ = true;
        if (fontPending_) {
            fontPending_ = false;
            QEvent change(QEvent::FontChange);
            QComboBox::changeEvent(&change);
        }
        QComboBox::showEvent(e);
    }

private:
    bool shown_ = false;
    bool fontPending_ = false;
};

} // namespace

TComboBox::TComboBox(TWinControl* parent, const char* name) : TWinControl(parent, name, new ComboWidget) {
    auto* c = box();
    c->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(c, &QComboBox::currentTextChanged, c, [this] { fire(OnChange); });
    static_cast<ComboWidget*>(c)->firstShow = [this] {
        if (deferred_) realise();
    };
    lookChanged();
}

QComboBox* TComboBox::box() const { return static_cast<QComboBox*>(widget_); }

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

QString TComboBox::shown(const AnsiString& text) const { return platform::ToQt(text); }

AnsiString TComboBox::typed(const QString& text) const {
    AnsiString out;
    // FromQt leaves out untouched when a character has no byte, so such text is returned as an
    // empty string.
    platform::FromQt(text, out);
    return out;
}

// Until its edit field is made, an editable box keeps what the field would
// hold as Qt's editable box does: a chosen item puts its text there, and a
// text set by program is put there alone, leaving the choice as it is.
void TComboBox::SetItems(const std::vector<AnsiString>& items) {
    QSignalBlocker block(box());
    const QString text = box()->currentText();
    box()->clear();
    items_ = items;
    for (const auto& i : items_) box()->addItem(shown(i));
    // The text stays; a box still without its field keeps it in editText_.
    if (!editPending_) box()->setCurrentText(text);
}

int TComboBox::ItemCount() const { return static_cast<int>(items_.size()); }

AnsiString TComboBox::Item(int index) const {
    if (index < 0 || index >= ItemCount()) throw EListError(index);
    return items_[static_cast<size_t>(index)];
}

int TComboBox::ItemIndex() const { return box()->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
    QSignalBlocker block(box());
    box()->setCurrentIndex(index >= 0 && index < ItemCount() ? index : -1);
    if (editPending_) editText_ = box()->currentIndex() >= 0 ? box()->itemText(box()->currentIndex()) : QString();
}

AnsiString TComboBox::Text() const {
    const int i = box()->currentIndex();
    const QString current = editPending_ ? editText_ : box()->currentText();
    // The chosen item's own bytes; typed text is converted.
    if (i >= 0 && i < ItemCount() && current == box()->itemText(i)) return items_[static_cast<size_t>(i)];
    return typed(current);
}

void TComboBox::SetText(const AnsiString& text) {
    QSignalBlocker block(box());
    for (int i = 0; i < ItemCount(); ++i) {
        if (items_[static_cast<size_t>(i)] != text) continue;
        box()->setCurrentIndex(i);
        if (editPending_) editText_ = box()->itemText(i);
        return;
    }
    if (editPending_)
        editText_ = shown(text);
    else
        box()->setCurrentText(shown(text));
}

void TComboBox::SetEditable(bool editable) {
    QComboBox* c = box();
    if (editable && !c->isVisible() && !c->isEditable()) {
        // The edit field waits until the box shows; it starts with the
        // chosen item's text, as Qt's would.
        if (!editPending_) editText_ = c->currentText();
        editPending_ = deferred_ = true;
        return;
    }
    editPending_ = false;
    c->setEditable(editable);
    if (editable) makeEditField();
}

void TComboBox::makeEditField() {
    QComboBox* c = box();
    c->setInsertPolicy(QComboBox::NoInsert); // typing never adds an item
    c->setValidator(platform::NewTextValidator(c));
}

void TComboBox::realise() {
    TWinControl::realise();
    if (!editPending_) return;
    editPending_ = false;
    QComboBox* c = box();
    QSignalBlocker block(c);
    c->setEditable(true);
    makeEditField();
    c->setEditText(editText_);
}

TDriveComboBox::TDriveComboBox(TWinControl* parent, const char* name) : TComboBox(parent, name) {
    box()->setEditable(false);
    if (platform::holdingVolumes)
        SetDrives({}, "/");
    else
        SetDrives(platform::MountedVolumes(), platform::DriveOf(platform::GetCurrentDir()));
}

void TDriveComboBox::SetDrives(std::vector<AnsiString> roots, const AnsiString& current) {
    if (roots.empty()) roots.push_back("/");
    // The root first, then the volumes as the system lists them.
    std::stable_partition(roots.begin(), roots.end(), [](const AnsiString& r) { return r == "/"; });
    SetItems(roots);
    // A current drive that is not listed leaves the first entry chosen.
    int index = 0;
    for (int i = 0; i < ItemCount(); ++i)
        if (Item(i) == current) index = i;
    SetItemIndex(index);
}

QString TDriveComboBox::shown(const AnsiString& text) const { return platform::PathToQt(text); }

AnsiString TDriveComboBox::typed(const QString& text) const { return platform::PathFromQt(text); }

AnsiString TDriveComboBox::Drive() const { return Text(); }

namespace {

QString fsText(const AnsiString& path) { return platform::PathToQt(path); }
AnsiString fsBytes(const QString& path) { return platform::PathFromQt(path); }
AnsiString clean(const AnsiString& dir) { return fsBytes(QDir::cleanPath(fsText(dir))); }

// The folder's entries, or EFileError when it cannot be opened.
QFileInfoList entries(const AnsiString& dir, QDir::Filters filters) {
    QDir d(fsText(dir));
    // An empty name is turned down separately, because QDir would take it for the working
    // directory.
    if (dir.empty() || !d.exists() || !d.isReadable())
        throw EFileError(platform::Cp1250("Priečinok „") + platform::FromQtLossy(fsText(dir)) +
                         platform::Cp1250("“ sa nedá otvoriť."));
    d.setFilter(filters | QDir::NoDotAndDotDot);
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    return d.entryInfoList();
}

// The directory a drive opens at: the working directory where it lies on
// the drive, else the drive's root.
AnsiString currentDirOn(const AnsiString& drive) {
    const AnsiString cwd = platform::GetCurrentDir();
    return platform::LiesOn(cwd, drive) ? cwd : drive;
}

} // namespace

TDirectoryListBox::TDirectoryListBox(TWinControl* parent, const char* name) : TListBox(parent, name) {
    const AnsiString cwd = platform::GetCurrentDir();
    drive_ = platform::DriveOf(cwd);
    try {
        SetDirectory(cwd);
    } catch (const EFileError&) {
        directory_ = cwd; // shown once a readable folder is set
    }
}

bool TDirectoryListBox::WantsKey(WORD key) const { return key == VK_RETURN; }

void TDirectoryListBox::lineActivated(int index) {
    platform::Dispatch([&] {
        const AnsiString before = directory_;
        Open(index);
        // The folder already shown is no change.
        if (directory_ != before && OnChange) OnChange(this);
    });
}

void TDirectoryListBox::SetDirectory(const AnsiString& dir) {
    const AnsiString path = clean(dir);
    const QFileInfoList subfolders = entries(path, QDir::Dirs);
    const AnsiString drive = platform::LiesOn(path, drive_) ? drive_ : platform::DriveOf(path);
    std::vector<AnsiString> paths{drive};
    std::vector<int> depth{0};
    // The way down from the drive's root, each folder a step further in.
    const QString rest = fsText(path).mid(drive.ends_with('/') ? static_cast<qsizetype>(fsText(drive).size())
                                                               : static_cast<qsizetype>(fsText(drive).size()) + 1);
    QString at = fsText(drive);
    int level = 0;
    for (const QString& part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        at = at.endsWith(QLatin1Char('/')) ? at + part : at + QLatin1Char('/') + part;
        paths.push_back(fsBytes(at));
        depth.push_back(++level);
    }
    const int current = static_cast<int>(paths.size()) - 1;
    for (const QFileInfo& f : subfolders) {
        if (f.isHidden()) continue;
        paths.push_back(fsBytes(f.absoluteFilePath()));
        depth.push_back(level + 1);
    }
    directory_ = path;
    drive_ = drive;
    paths_ = std::move(paths);
    depth_ = std::move(depth);
    // The lines' own text is the folder's name; shownLine indents it.
    std::vector<AnsiString> names;
    names.reserve(paths_.size());
    for (size_t i = 0; i < paths_.size(); ++i)
        names.push_back(i == 0 ? paths_[0] : fsBytes(QFileInfo(fsText(paths_[i])).fileName()));
    Items()->Assign(std::move(names));
    SetItemIndex(current);
}

void TDirectoryListBox::SetDrive(const AnsiString& drive) {
    if (drive == drive_) return;
    const AnsiString before = drive_;
    // Set ahead of SetDirectory, which keeps drive_ when the path lies on it; otherwise a change
    // from /mnt/usb to "/" could fall back to /mnt/usb. A failure puts the old drive back.
    drive_ = drive;
    try {
        SetDirectory(currentDirOn(drive));
    } catch (...) {
        drive_ = before;
        throw;
    }
}

QString TDirectoryListBox::shownLine(int index) const {
    return QString(2 * depth_[static_cast<size_t>(index)], QLatin1Char(' ')) + fsText(Line(index));
}

AnsiString TDirectoryListBox::Path(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return paths_[static_cast<size_t>(index)];
}

void TDirectoryListBox::Open(int index) { SetDirectory(Path(index)); }

TFileListBox::TFileListBox(TWinControl* parent, const char* name) : TListBox(parent, name) {
    const AnsiString cwd = platform::GetCurrentDir();
    drive_ = platform::DriveOf(cwd);
    // Listed once its mask or a directory is set: the form sets the mask
    // right away, and a start-up need not read the folder twice.
    directory_ = cwd;
}

void TFileListBox::SetMask(const AnsiString& mask) {
    mask_ = mask;
    // After a first successful listing, a folder that can no longer be read is reported to the
    // caller.
    if (listed_) return list(directory_);
    // The first listing, of the working directory: one that cannot be read
    // lists nothing until another directory is set.
    try {
        list(directory_);
    } catch (const EFileError&) {
    }
}

void TFileListBox::SetDirectory(const AnsiString& dir) {
    // This throws before the drive or the working directory moves, so after a failure all three
    // still agree with the files shown.
    list(clean(dir));
    if (!platform::LiesOn(directory_, drive_)) drive_ = platform::DriveOf(directory_);
    platform::SetCurrentDir(directory_);
}

// Only the drive is taken: the directory it opens at is set next, and a
// drive whose root cannot be read may still have a readable directory.
void TFileListBox::SetDrive(const AnsiString& drive) { drive_ = drive; }

void TFileListBox::list(const AnsiString& dir) {
    QList<QRegularExpression> patterns;
    // "*.txt; *.csv" gives two patterns with the blank trimmed; a file matching either is listed,
    // in upper or lower case.
    for (const QString& p : platform::ToQt(mask_).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = p.trimmed();
        if (t.isEmpty()) continue;
        // "*.*" is every file, also one without a dot in its name.
        patterns << QRegularExpression::fromWildcard(t == QStringLiteral("*.*") ? QStringLiteral("*") : t,
                                                     Qt::CaseInsensitive);
    }
    // An empty mask, or one of only blanks and semicolons, lists every file that is not hidden.
    if (patterns.isEmpty()) patterns << QRegularExpression::fromWildcard(QStringLiteral("*"));
    const QFileInfoList files = entries(dir, QDir::Files);
    std::vector<AnsiString> names;
    for (const QFileInfo& f : files) {
        const QString n = f.fileName();
        if (f.isHidden()) continue;
        if (std::none_of(patterns.begin(), patterns.end(),
                         [&](const QRegularExpression& re) { return re.match(n).hasMatch(); }))
            continue;
        names.push_back(fsBytes(n));
    }
    // The file chosen stays chosen while the same directory still lists it.
    const AnsiString chosen = dir == directory_ ? FileName() : AnsiString();
    // The old choice must be read before this point, while directory_ and the lines still belong
    // to the previous listing.
    directory_ = dir;
    listed_ = true;
    Items()->Assign(std::move(names));
    int index = -1;
    for (int i = 0; i < Count() && !chosen.empty(); ++i)
        if (Name(i) == chosen) index = i;
    // Stays -1, no file chosen, when the directory changed or the chosen file is gone or no longer
    // fits the mask.
    SetItemIndex(index);
}

QString TFileListBox::shownLine(int index) const { return fsText(Line(index)); }

AnsiString TFileListBox::FileName() const {
    const int i = ItemIndex();
    // The current line counts only while it is also selected; the empty name otherwise returned
    // tells callers that no file is chosen.
    return i >= 0 && i < Count() && Selected(i) ? Name(i) : AnsiString();
}
