#include "platform/controls.h"
#include "platform/pictures.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include <functional>

namespace {

// The form's font, narrowed where the caption would not fit between the
// frame's edges with a pixel of black on each side.
void FitCaption(QLabel* l, const TFont& font) {
    // A framed label gives up 2 pixels: contents 58 wide leave 56 for the text, and without a
    // frame all 58.
    const int clear = l->frameWidth() > 0 ? 2 : 0;
    l->setFont(platform::FitToWidth(platform::ToQFont(font), l->text(), l->contentsRect().width() - clear));
}

// A caption that is fitted again whenever its text, look or width changes,
// but only once it shows: a caption not yet shown is fitted when it is
// first shown, so a hidden panel loads no font before the window's first
// paint, and the many changes while the form is made cost one fitting.
class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(const TFont* font) : font_(font) {}
    void Fit() {
        pending_ = !isVisible();
        if (!pending_) FitCaption(this, *font_);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        Fit();
    }
    void showEvent(QShowEvent* e) override {
        if (pending_) Fit();
        QLabel::showEvent(e);
    }

private:
    const TFont* font_;
    bool pending_ = true;
};

CaptionLabel* NewCaptionLabel(const TFont* font) { return new CaptionLabel(font); }

} // namespace

// ------------------------------------------------------------ panels, texts

TPanel::TPanel(TWinControl* parent, const char* name) : TWinControl(parent, name, NewCaptionLabel(&font_)) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    l->setFocusPolicy(Qt::NoFocus);
    clickOnRelease();
    fillBackground_ = true; // opaque, so a panel hides what lies under it
    lookChanged();
}

void TPanel::SetCaption(const AnsiString& caption) {
    // Counters and the clock are set on every tick; the same text again
    // costs nothing.
    if (caption == caption_) return;
    TControl::SetCaption(caption);
    auto* l = static_cast<QLabel*>(widget_);
    l->setText(platform::ToQt(caption));
    static_cast<CaptionLabel*>(l)->Fit();
}

void TPanel::SetBevelOuter(TBevel bevel) {
    bevel_ = bevel;
    lookChanged();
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
    static_cast<CaptionLabel*>(l)->Fit();
}

TStaticText::TStaticText(TWinControl* parent, const char* name) : TWinControl(parent, name, NewCaptionLabel(&font_)) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFocusPolicy(Qt::NoFocus);
    clickOnRelease();
}

void TStaticText::SetCaption(const AnsiString& caption) {
    TControl::SetCaption(caption);
    auto* l = static_cast<QLabel*>(widget_);
    l->setText(platform::ToQt(caption));
    static_cast<CaptionLabel*>(l)->Fit();
}

void TStaticText::applyLook() {
    TControl::applyLook();
    static_cast<CaptionLabel*>(widget_)->Fit();
}

TGroupBox::TGroupBox(TWinControl* parent, const char* name)
    : TWinControl(parent, name, new platform::SetWhenShown<QGroupBox>) {
    widget_->setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::SetCaption(const AnsiString& caption) {
    TControl::SetCaption(caption);
    // Laid out once the box shows: setting a title measures it in the box's
    // font, which loads that font, and the help panel's box stays hidden in
    // most runs.
    auto* box = static_cast<platform::SetWhenShown<QGroupBox>*>(widget_);
    box->Apply([box, title = platform::ToQt(caption)] { box->setTitle(title); });
}

TImage::TImage(TWinControl* parent, const char* name) : TControl(parent, name, new platform::SetWhenShown<QLabel>) {
    static_cast<QLabel*>(widget_)->setAlignment(Qt::AlignCenter);
    clickOnRelease();
}

void TImage::SetPicture(const char* resource) {
    picture_ = resource;
    // Decoded when it first shows; one that never shows (the tray icon's
    // holder) is never decoded.
    auto* l = static_cast<platform::SetWhenShown<QLabel>*>(widget_);
    l->Apply([l, resource] { l->setPixmap(resource ? platform::Picture(resource) : QPixmap()); });
}

void TImage::SetStretch(bool stretch) { static_cast<QLabel*>(widget_)->setScaledContents(stretch); }
