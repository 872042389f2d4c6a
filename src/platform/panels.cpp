#include "platform/controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

// ------------------------------------------------------------ panels, texts

TPanel::TPanel(TWinControl* parent, const char* name) : TWinControl(parent, name, new QLabel) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    l->setFocusPolicy(Qt::NoFocus);
    clickOnRelease();
    fillBackground_ = true; // opaque, so a panel hides what lies under it
    applyLook();
}

void TPanel::SetCaption(const AnsiString& caption) {
    // Counters and the clock are set on every tick; the same text again
    // costs nothing.
    if (caption == caption_) return;
    TControl::SetCaption(caption);
    static_cast<QLabel*>(widget_)->setText(platform::ToQt(caption));
}

void TPanel::SetBevelOuter(TBevel bevel) {
    bevel_ = bevel;
    applyLook();
}

void TPanel::applyLook() {
    TControl::applyLook();
    auto* l = static_cast<QLabel*>(widget_);
    switch (bevel_) {
    case TBevel::None:
        l->setFrameStyle(QFrame::NoFrame);
        break;
    case TBevel::Raised:
        l->setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case TBevel::Lowered:
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    }
    l->setLineWidth(1);
}

TStaticText::TStaticText(TWinControl* parent, const char* name) : TWinControl(parent, name, new QLabel) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFocusPolicy(Qt::NoFocus);
    clickOnRelease();
}

void TStaticText::SetCaption(const AnsiString& caption) {
    TControl::SetCaption(caption);
    static_cast<QLabel*>(widget_)->setText(platform::ToQt(caption));
}

TGroupBox::TGroupBox(TWinControl* parent, const char* name) : TWinControl(parent, name, new QGroupBox) {
    widget_->setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::SetCaption(const AnsiString& caption) {
    TControl::SetCaption(caption);
    static_cast<QGroupBox*>(widget_)->setTitle(platform::ToQt(caption));
}

TImage::TImage(TWinControl* parent, const char* name) : TControl(parent, name, new QLabel) {
    static_cast<QLabel*>(widget_)->setAlignment(Qt::AlignCenter);
    clickOnRelease();
}

void TImage::SetPicture(const char* resource) {
    picture_ = resource;
    static_cast<QLabel*>(widget_)->setPixmap(QPixmap(QString::fromLatin1(resource)));
}

void TImage::SetStretch(bool stretch) { static_cast<QLabel*>(widget_)->setScaledContents(stretch); }
