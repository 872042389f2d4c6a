#include "platform/controls.h"

#include "platform/application.h"
#include "platform/pictures.h"

#include <QCheckBox>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

// ------------------------------------------------------------------ buttons

TButton::TButton(TWinControl* parent, const char* name) : TWinControl(parent, name, new QPushButton) {
    auto* b = static_cast<QPushButton*>(widget_);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] { fire(OnClick); });
    lookChanged();
}

void TButton::SetCaption(const AnsiString& caption) {
    TControl::SetCaption(caption);
    auto* b = static_cast<QPushButton*>(widget_);
    // setText derives a shortcut from the caption's "&", so clearing it has to come afterwards.
    b->setText(platform::ToQt(caption));
    // The form routes Alt+letter itself, without Qt's delayed animated click.
    b->setShortcut(QKeySequence());
}

void TButton::applyLook() {
    widget_->setFont(platform::ToQFont(font_));
    platform::ApplyButtonColors(widget_, font_.Color);
}

void TButton::SetDefault(bool value) {
    default_ = value;
    static_cast<QPushButton*>(widget_)->setDefault(value);
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

// The character after the first single "&", with a to z raised to capitals; 0 if there is none.
// "&&" is a literal ampersand and is skipped whole, so "A&&B &cd" gives 'C'; a "&" at the very end
// counts for nothing.
char TButton::Accelerator() const {
    for (size_t i = 0; i + 1 < caption_.size(); ++i) {
        if (caption_[i] != '&') continue;
        const char c = caption_[i + 1];
        if (c == '&') {
            ++i;
            continue;
        }
        return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return 0;
}

using GlyphButton = platform::SetWhenShown<QToolButton>;

TSpeedButton::TSpeedButton(TWinControl* parent, const char* name) : TControl(parent, name, new GlyphButton) {
    auto* b = static_cast<QToolButton*>(widget_);
    b->setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus
    QObject::connect(b, &QToolButton::clicked, b, [this] { fire(OnClick); });
}

void TSpeedButton::SetGlyph(const char* resource) {
    // Put on when the button first shows: the pictures are decoded on a
    // thread of their own from the form's start, and the first glyph set
    // while the form is made would wait for them; a hidden button (the
    // import button) needs its glyph only in import mode.
    auto* b = static_cast<GlyphButton*>(widget_);
    b->Apply([b, resource] {
        const QPixmap pm = platform::Picture(resource);
        b->setIcon(QIcon(pm));
        b->setIconSize(pm.size());
    });
}

void TSpeedButton::Click() {
    if (OnClick) OnClick(this);
}

TCheckBox::TCheckBox(TWinControl* parent, const char* name) : TWinControl(parent, name, new QCheckBox) {
    auto* c = static_cast<QCheckBox*>(widget_);
    c->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(c, &QCheckBox::toggled, c, [this] { fire(OnClick); });
}

void TCheckBox::SetCaption(const AnsiString& caption) {
    TControl::SetCaption(caption);
    static_cast<QCheckBox*>(widget_)->setText(platform::ToQt(caption));
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(widget_)->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
    auto* c = static_cast<QCheckBox*>(widget_);
    if (c->isChecked() == checked) return;
    {
        // Without the block, toggled would run OnClick once more, besides the direct call below.
        QSignalBlocker block(c);
        c->setChecked(checked);
    }
    if (OnClick) OnClick(this);
}
