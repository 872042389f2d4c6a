#include "platform/controls.h"

#include "platform/application.h"
#include "platform/form.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>

#include <algorithm>

// ---------------------------------------------------------------- components

TComponent::TComponent(TComponent* owner, const char* name) : name_(name ? name : ""), owner_(owner) {
    if (owner_) owner_->owned_.push_back(this);
}

TComponent::~TComponent() {
    DestroyComponents();
    if (owner_) {
        auto& o = owner_->owned_;
        o.erase(std::remove(o.begin(), o.end(), this), o.end());
    }
}

void TComponent::DestroyComponents() {
    while (!owned_.empty()) {
        TComponent* c = owned_.back();
        owned_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
}

// ------------------------------------------------------------- event bridge

namespace platform {

// Routes a widget's input events to its control: key events before the
// widget's own handling, mouse moves, double clicks and plain clicks.
class EventBridge : public QObject {
public:
    explicit EventBridge(TControl* control) : control_(control) {}

    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            WORD key = VirtualKeyOf(ke);
            bool swallowed = false;
            Dispatch([&] { swallowed = !control_->keyDown(key, ShiftStateOf(ke)); });
            if (swallowed) return true;
            if (TForm* f = control_->Form(); f && f->accelerator(ke)) return true;
            return false;
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->isAutoRepeat()) return false;
            WORD key = VirtualKeyOf(ke);
            Dispatch([&] { control_->keyUp(key, ShiftStateOf(ke)); });
            return false;
        }
        case QEvent::MouseMove: {
            if (control_->OnMouseMove) {
                auto* me = static_cast<QMouseEvent*>(e);
                const QPoint p = me->position().toPoint();
                Dispatch([&] { control_->OnMouseMove(control_, ShiftStateOf(me), p.x(), p.y()); });
            }
            return false;
        }
        case QEvent::MouseButtonDblClick:
            if (control_->OnDblClick && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
                control_->fire(control_->OnDblClick);
            return false;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (control_->clickOnRelease_ && me->button() == Qt::LeftButton && control_->OnClick &&
                control_->Widget()->rect().contains(me->position().toPoint()))
                control_->fire(control_->OnClick);
            return false;
        }
        default:
            return false;
        }
    }

private:
    TControl* control_;
};

} // namespace platform

// ------------------------------------------------------------------ controls

TControl::TControl(TWinControl* parent, const char* name, QWidget* widget)
    : TComponent(parent, name), widget_(widget), alive_(widget), parent_(parent) {
    widget_->setObjectName(QString::fromLatin1(name ? name : ""));
    if (parent_) widget_->setParent(parent_->Widget());
    widget_->setMouseTracking(true);
    bridge_ = new platform::EventBridge(this);
    bridge_->setParent(widget_);
    watch(widget_);
    if (TForm* f = Form()) f->registerControl(this);
}

TControl::~TControl() {
    DestroyComponents();
    if (TForm* f = Form()) f->unregisterControl(this);
    if (alive_) delete widget_;
}

void TControl::watch(QObject* target) { target->installEventFilter(bridge_); }

TForm* TControl::Form() const {
    const TControl* c = this;
    while (c->parent_) c = c->parent_;
    return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::SetBounds(int left, int top, int width, int height) { widget_->setGeometry(left, top, width, height); }
int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
void TControl::SetHeight(int height) { widget_->resize(widget_->width(), height); }
void TControl::SetWidth(int width) { widget_->resize(width, widget_->height()); }

bool TControl::Visible() const { return !widget_->isHidden(); }
void TControl::SetVisible(bool visible) { widget_->setVisible(visible); }

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (dynamic_cast<const TForm*>(c)) return true;
        if (!c->Visible()) return false;
    }
    return true;
}

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TControl::SetHint(const AnsiString& hint) {
    hint_ = hint;
    const QString h = platform::ToQt(hint);
    widget_->setToolTip(h);
    widget_->setAccessibleDescription(h);
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    applyLook();
}

void TControl::SetFontColor(TColor color) {
    font_.Color = color;
    applyLook();
}

void TControl::SetColor(TColor color) {
    color_ = color;
    fillBackground_ = true;
    applyLook();
}

void TControl::SetHandPointCursor() { widget_->setCursor(Qt::PointingHandCursor); }

void TControl::SetCaption(const AnsiString& caption) { caption_ = caption; }

void TControl::Repaint() { widget_->repaint(); }

void TControl::applyLook() {
    widget_->setFont(platform::ToQFont(font_));
    platform::ApplyColors(widget_, fillBackground_ ? color_ : clBtnFace, font_.Color, fillBackground_);
}

void TControl::fire(const TNotifyEvent& handler) {
    if (handler) platform::Dispatch([&] { handler(this); });
}

bool TControl::keyDown(WORD&, TShiftState) { return true; }
void TControl::keyUp(WORD&, TShiftState) {}

// -------------------------------------------------------------- win control

bool TWinControl::keyDown(WORD& key, TShiftState shift) {
    // Only a handler that sets the key to 0 swallows it; keys without a
    // virtual-key code (letters of the Slovak layout) arrive as 0 and go on.
    const WORD before = key;
    if (OnKeyDown) OnKeyDown(this, key, shift);
    return before == 0 || key != 0;
}

void TWinControl::keyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!c->Enabled()) return false;
        if (dynamic_cast<const TForm*>(c)) return true;
        if (!c->Visible()) return false;
    }
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) return;
    widget_->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    const QWidget* w = widget_;
    return w->window()->focusWidget() == w;
}

// --------------------------------------------------------------------- edit

namespace {

// Refuses any character that has no Windows-1250 byte, so what is stored is
// always what the user saw.
class Cp1250Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override { return platform::CanHold(input) ? Acceptable : Invalid; }
};

class EditWidget : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // The whole text is selected when the field is entered other than by
    // the mouse, by Tab as well as by program.
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        if (e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason &&
            e->reason() != Qt::ActiveWindowFocusReason)
            selectAll();
    }
};

} // namespace

QValidator* platform::NewCp1250Validator(QObject* parent) { return new Cp1250Validator(parent); }

TEdit::TEdit(TWinControl* parent, const char* name) : TWinControl(parent, name, new EditWidget) {
    auto* e = LineEdit();
    e->setValidator(platform::NewCp1250Validator(e));
    e->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(e, &QLineEdit::textChanged, e, [this] { userEdited(); });
    font_ = TFont{};
    applyLook();
}

QLineEdit* TEdit::LineEdit() const { return static_cast<QLineEdit*>(widget_); }

void TEdit::userEdited() {
    AnsiString now;
    if (!platform::FromQt(LineEdit()->text(), now)) return; // the validator keeps this from happening
    if (now == text_) return;
    text_ = now;
    fire(OnChange);
}

void TEdit::SetText(const AnsiString& text) {
    if (text == text_) return;
    text_ = text;
    {
        QSignalBlocker block(LineEdit());
        LineEdit()->setText(platform::ToQt(text));
    }
    if (OnChange) OnChange(this);
}

void TEdit::SetMaxLength(int length) {
    maxLength_ = length;
    QSignalBlocker block(LineEdit());
    LineEdit()->setMaxLength(length > 0 ? length : 32767);
}

void TEdit::SelectAll() { LineEdit()->selectAll(); }

// ------------------------------------------------------------------ buttons

TButton::TButton(TWinControl* parent, const char* name) : TWinControl(parent, name, new QPushButton) {
    auto* b = static_cast<QPushButton*>(widget_);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] { fire(OnClick); });
    applyLook();
}

void TButton::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    auto* b = static_cast<QPushButton*>(widget_);
    b->setText(platform::ToQt(caption));
    // The form routes Alt+letter itself, without Qt's delayed animated click.
    b->setShortcut(QKeySequence());
}

void TButton::SetDefault(bool value) {
    default_ = value;
    static_cast<QPushButton*>(widget_)->setDefault(value);
}

void TButton::Click() {
    if (OnClick) OnClick(this);
}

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

TSpeedButton::TSpeedButton(TWinControl* parent, const char* name) : TControl(parent, name, new QToolButton) {
    auto* b = static_cast<QToolButton*>(widget_);
    b->setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus
    QObject::connect(b, &QToolButton::clicked, b, [this] { fire(OnClick); });
}

void TSpeedButton::SetGlyph(const char* resource) {
    auto* b = static_cast<QToolButton*>(widget_);
    const QPixmap pm(QString::fromLatin1(resource));
    b->setIcon(QIcon(pm));
    b->setIconSize(pm.size());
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
    caption_ = caption;
    static_cast<QCheckBox*>(widget_)->setText(platform::ToQt(caption));
}

bool TCheckBox::Checked() const { return static_cast<QCheckBox*>(widget_)->isChecked(); }

void TCheckBox::SetChecked(bool checked) {
    auto* c = static_cast<QCheckBox*>(widget_);
    if (c->isChecked() == checked) return;
    {
        QSignalBlocker block(c);
        c->setChecked(checked);
    }
    if (OnClick) OnClick(this);
}

// ------------------------------------------------------------ panels, texts

TPanel::TPanel(TWinControl* parent, const char* name) : TWinControl(parent, name, new QLabel) {
    auto* l = static_cast<QLabel*>(widget_);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    l->setFocusPolicy(Qt::NoFocus);
    clickOnRelease();
    applyLook();
}

void TPanel::SetCaption(const AnsiString& caption) {
    caption_ = caption;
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
    caption_ = caption;
    static_cast<QLabel*>(widget_)->setText(platform::ToQt(caption));
}

TGroupBox::TGroupBox(TWinControl* parent, const char* name) : TWinControl(parent, name, new QGroupBox) {
    widget_->setFocusPolicy(Qt::NoFocus);
}

void TGroupBox::SetCaption(const AnsiString& caption) {
    caption_ = caption;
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
