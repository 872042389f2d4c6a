#include "platform/browse.h"

#include "platform/files.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStorageInfo>

#include <algorithm>

TComboBox::TComboBox(TWinControl* parent, const char* name) : TWinControl(parent, name, new QComboBox) {
    auto* c = Combo();
    c->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(c, &QComboBox::currentTextChanged, c, [this] { fire(OnChange); });
    applyLook();
}

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(widget_); }

QString TComboBox::shown(const AnsiString& text) const { return platform::ToQt(text); }

AnsiString TComboBox::typed(const QString& text) const {
    AnsiString out;
    platform::FromQt(text, out);
    return out;
}

void TComboBox::SetItems(const std::vector<AnsiString>& items) {
    QSignalBlocker block(Combo());
    const QString text = Combo()->currentText();
    Combo()->clear();
    items_ = items;
    for (const auto& i : items_) Combo()->addItem(shown(i));
    Combo()->setCurrentText(text);
}

int TComboBox::ItemCount() const { return static_cast<int>(items_.size()); }

AnsiString TComboBox::Item(int index) const {
    if (index < 0 || index >= ItemCount()) throw EListError(index);
    return items_[static_cast<size_t>(index)];
}

int TComboBox::ItemIndex() const { return Combo()->currentIndex(); }

void TComboBox::SetItemIndex(int index) {
    QSignalBlocker block(Combo());
    Combo()->setCurrentIndex(index >= 0 && index < ItemCount() ? index : -1);
}

AnsiString TComboBox::Text() const {
    const int i = Combo()->currentIndex();
    // The chosen item's own bytes; typed text is converted.
    if (i >= 0 && i < ItemCount() && Combo()->currentText() == Combo()->itemText(i)) return items_[static_cast<size_t>(i)];
    return typed(Combo()->currentText());
}

void TComboBox::SetText(const AnsiString& text) {
    QSignalBlocker block(Combo());
    for (int i = 0; i < ItemCount(); ++i) {
        if (items_[static_cast<size_t>(i)] != text) continue;
        Combo()->setCurrentIndex(i);
        return;
    }
    Combo()->setCurrentText(shown(text));
}

void TComboBox::SetEditable(bool editable) {
    QComboBox* c = Combo();
    c->setEditable(editable);
    if (!editable) return;
    c->setInsertPolicy(QComboBox::NoInsert); // typing never adds an item
    c->setValidator(platform::NewTextValidator(c));
}

TDriveComboBox::TDriveComboBox(TWinControl* parent, const char* name) : TComboBox(parent, name) {
    Combo()->setEditable(false);
    std::vector<AnsiString> roots;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        roots.push_back(QFile::encodeName(v.rootPath()).toStdString());
    }
    SetDrives(roots, QFile::encodeName(QStorageInfo(QDir::currentPath()).rootPath()).toStdString());
}

void TDriveComboBox::SetDrives(std::vector<AnsiString> roots, const AnsiString& current) {
    if (roots.empty()) roots.push_back("/");
    // The root first, then the volumes as the system lists them.
    std::stable_partition(roots.begin(), roots.end(), [](const AnsiString& r) { return r == "/"; });
    SetItems(roots);
    int index = 0;
    for (int i = 0; i < ItemCount(); ++i)
        if (Item(i) == current) index = i;
    SetItemIndex(index);
}

QString TDriveComboBox::shown(const AnsiString& text) const {
    return QFile::decodeName(QByteArray::fromStdString(text));
}

AnsiString TDriveComboBox::typed(const QString& text) const { return QFile::encodeName(text).toStdString(); }

AnsiString TDriveComboBox::Drive() const { return Text(); }

TDirectoryListBox::TDirectoryListBox(TWinControl* parent, const char* name)
    : TWinControl(parent, name, new QListWidget) {
    widget_->setFocusPolicy(Qt::StrongFocus);
    directory_ = platform::GetCurrentDir();
    applyLook();
}

void TDirectoryListBox::SetDirectory(const AnsiString& dir) { directory_ = dir; }

TFileListBox::TFileListBox(TWinControl* parent, const char* name) : TWinControl(parent, name, new QListWidget) {
    widget_->setFocusPolicy(Qt::StrongFocus);
    directory_ = platform::GetCurrentDir();
    applyLook();
}

void TFileListBox::SetMask(const AnsiString& mask) { mask_ = mask; }

void TFileListBox::SetDirectory(const AnsiString& dir) { directory_ = dir; }
