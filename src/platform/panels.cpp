/*
 * Wraps Qt widgets as the form's panels, static texts, group boxes and images. Panels and static
 * texts share one label type, whose caption is fitted from three sides: when the text is set, when
 * the look is applied and when the label is resized. All three end in FitCaption, which starts
 * from the control's full font_ each time, so a caption narrowed earlier can widen again when
 * there is room.
 */
#include "platform/controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>

#include <functional>

namespace {

// A caption that is fitted again whenever its width changes.
class CaptionLabel : public QLabel {
public:
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        if (resized) resized();
    }
};

// The form's font, narrowed where the caption would not fit between the
// frame's edges with a pixel of black on each side.
void FitCaption(QLabel* l, const TFont& font) {
    // A framed label gives up 2 pixels: contents 58 wide leave 56 for the text, and without a
    // frame all 58.
    const int clear = l->frameWidth() > 0 ? 2 : 0;
    l->setFont(platform::FitToWidth(platform::ToQFont(font), l->text(), l->contentsRect().width() - clear));
}

// The lambda keeps the pointer, not a copy, so a resize fits with the font the control has by
// then. The font must therefore outlive the label's last resize.
CaptionLabel* NewCaptionLabel(const TFont* font) {
    auto* l = new CaptionLabel;
    l->resized = [l, font] { FitCaption(l, *font); };
    return l;
}

} // namespace

// ------------------------------------------------------------ panels, texts

TPanel::TPanel(TWinControl* parent, const char* name) : TWinControl(parent, name, NewCaptionLabel(&font_)) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignCenter);
    // Plain text keeps a caption with angle brackets from being read as markup.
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
    auto* l = static_cast<QLabel*>(widget_);
    l->setText(platform::ToQt(caption));
    // New text need not change the label's size, so the fit cannot be left to resizeEvent.
    FitCaption(l, font_);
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
    // Comes last, because frame style and line width change the contents width that the fit reads.
    FitCaption(l, font_);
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
    FitCaption(l, font_);
}

void TStaticText::applyLook() {
    TControl::applyLook();
    FitCaption(static_cast<QLabel*>(widget_), font_);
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
    // A resource that cannot be loaded gives a null pixmap, and the label then shows no picture.
    static_cast<QLabel*>(widget_)->setPixmap(QPixmap(QString::fromLatin1(resource)));
}

void TImage::SetStretch(bool stretch) { static_cast<QLabel*>(widget_)->setScaledContents(stretch); }
