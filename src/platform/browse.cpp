#include "platform/browse.h"

#include "platform/files.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStorageInfo>

TComboBox::TComboBox(TWinControl* parent, const char* name) : TWinControl(parent, name, new QComboBox) {
    auto* c = Combo();
    c->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(c, &QComboBox::currentTextChanged, c, [this] { fire(OnChange); });
    applyLook();
}

QComboBox* TComboBox::Combo() const { return static_cast<QComboBox*>(widget_); }

void TComboBox::SetItems(const std::vector<AnsiString>& items) {
    QSignalBlocker block(Combo());
    const QString text = Combo()->currentText();
    Combo()->clear();
    for (const auto& i : items) Combo()->addItem(platform::ToQt(i));
    Combo()->setCurrentText(text);
}

int TComboBox::ItemCount() const { return Combo()->count(); }

AnsiString TComboBox::Item(int index) const {
    AnsiString out;
    platform::FromQt(Combo()->itemText(index), out);
    return out;
}

AnsiString TComboBox::Text() const {
    AnsiString out;
    platform::FromQt(Combo()->currentText(), out);
    return out;
}

void TComboBox::SetText(const AnsiString& text) {
    QSignalBlocker block(Combo());
    Combo()->setCurrentText(platform::ToQt(text));
}

void TComboBox::SetEditable(bool editable) {
    QComboBox* c = Combo();
    c->setEditable(editable);
    if (!editable) return;
    c->setInsertPolicy(QComboBox::NoInsert); // typing never adds an item
    c->setValidator(platform::NewCp1250Validator(c));
}

TDriveComboBox::TDriveComboBox(TWinControl* parent, const char* name) : TComboBox(parent, name) {
    auto* c = Combo();
    c->setEditable(false);
    QSignalBlocker block(c);
    const QString current = QStorageInfo(QDir::currentPath()).rootPath();
    int currentIndex = 0;
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        if (v.rootPath() == current) currentIndex = c->count();
        c->addItem(v.rootPath());
    }
    if (c->count() == 0) c->addItem(QStringLiteral("/"));
    c->setCurrentIndex(currentIndex);
}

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
