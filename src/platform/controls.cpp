#include "platform/controls.h"

#include "platform/application.h"
#include "platform/form.h"
#include "platform/input.h"

#include <QWidget>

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

// Each component leaves the list and loses its owner before it is deleted, so its destructor does
// not search the vector being emptied here. The list is read afresh each round, so a destructor
// may also delete a sibling.
void TComponent::DestroyComponents() {
    while (!owned_.empty()) {
        TComponent* c = owned_.back();
        owned_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
}

// ------------------------------------------------------------------ controls

TControl::TControl(TWinControl* parent, const char* name, QWidget* widget)
    : TComponent(parent, name), widget_(widget), alive_(widget), parent_(parent) {
    widget_->setObjectName(QString::fromLatin1(name ? name : ""));
    // The Qt parent deletes its child widgets, which is why alive_ watches this one.
    if (parent_) widget_->setParent(parent_->Widget());
    widget_->setMouseTracking(true);
    platform::RegisterControl(widget_, this);
    if (TForm* f = Form()) f->registerControl(this);
}

TControl::~TControl() {
    // Owned components go while this control's widget and parent chain still exist: their
    // destructors climb through parent_ to find the form.
    DestroyComponents();
    platform::UnregisterControl(widget_);
    if (TForm* f = Form()) f->unregisterControl(this);
    if (alive_) delete widget_;
}

// Climbs to the topmost parent; null when that is not a form. A form under construction does not
// find itself here, because in the TControl constructor the object is not yet a TForm.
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

void TControl::SetVisible(bool visible) {
    if (visible) {
        // What shows now makes what it put off first, so that it shows whole.
        if (!parent_ || parent_->widget_->isVisible()) realiseShowing();
    }
    widget_->setVisible(visible);
}

namespace {
// Shows when its parent shows: not hidden, or never shown or hidden by
// program (a widget made in a hidden parent waits for the parent's show).
bool showsWithParent(const QWidget* w) { return !w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide); }
} // namespace

void TControl::realiseShowing() {
    if (deferred_) realise();
    for (TComponent* c : Components()) {
        auto* control = dynamic_cast<TControl*>(c);
        if (control && control->parent_ == this && showsWithParent(control->widget_)) control->realiseShowing();
    }
}

void TControl::replaceWidget(QWidget* real) {
    QWidget* old = widget_;
    real->setObjectName(old->objectName());
    if (QWidget* parent = old->parentWidget()) {
        real->setParent(parent);
        real->stackUnder(old);
        // Tab goes to it where it went to the stand-in: after the last
        // widget before it that takes the focus.
        QWidget* before = old->previousInFocusChain();
        while (before != old && before != parent->window() && before->focusPolicy() == Qt::NoFocus)
            before = before->previousInFocusChain();
        if (before != old && before != parent->window()) QWidget::setTabOrder(before, real);
    }
    real->setGeometry(old->geometry());
    real->setMouseTracking(true);
    real->setToolTip(old->toolTip());
    real->setAccessibleDescription(old->accessibleDescription());
    real->setAccessibleName(old->accessibleName());
    if (old->testAttribute(Qt::WA_ForceDisabled)) real->setEnabled(false);
    if (old->testAttribute(Qt::WA_SetCursor)) real->setCursor(old->cursor());
    const bool placed = old->testAttribute(Qt::WA_WState_ExplicitShowHide), hidden = old->isHidden();
    platform::UnregisterControl(old);
    platform::RegisterControl(real, this);
    widget_ = real;
    alive_ = real;
    delete old;
    applyLook();
    if (placed) real->setVisible(!hidden);
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->parent_) {
        if (dynamic_cast<const TForm*>(c)) return true;
        if (!c->Visible()) return false;
    }
    return true;
}

// Unlike Visible(), this follows the parents: Qt disables a widget's children with it.
bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TControl::SetHint(const AnsiString& hint) {
    hint_ = hint;
    const QString h = platform::ToQt(hint);
    widget_->setToolTip(h);
    widget_->setAccessibleDescription(h);
    updateAccessibleName();
}

void TControl::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    updateAccessibleName();
}

void TControl::updateAccessibleName() {
    // A control that shows no caption (a glyph button, a bare check box) is
    // named by its hint, so a screen reader says what it does.
    widget_->setAccessibleName(caption_.empty() ? platform::ToQt(hint_) : QString());
}

void TControl::SetFont(const TFont& font) {
    font_ = font;
    platform::ExpectFont(font);
    lookChanged();
}

void TControl::SetFontColor(TColor color) {
    font_.Color = color;
    lookChanged();
}

void TControl::SetColor(TColor color) {
    color_ = color;
    fillBackground_ = true;
    lookChanged();
}

void TControl::lookChanged() {
    if (!parent_ || widget_->isVisible()) {
        lookPending_ = false;
        applyLook();
        return;
    }
    lookPending_ = deferred_ = true;
}

void TControl::realise() {
    deferred_ = false;
    if (!lookPending_) return;
    lookPending_ = false;
    applyLook();
}

void TControl::SetHandPointCursor() { widget_->setCursor(Qt::PointingHandCursor); }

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
    // True lets the key go on. VK_RETURN set to 0 by the handler gives false; a key that arrived
    // as 0 gives true whatever the handler does.
    return before == 0 || key != 0;
}

void TWinControl::keyUp(WORD& key, TShiftState shift) {
    if (OnKeyUp) OnKeyUp(this, key, shift);
}

bool TWinControl::WantsKey(WORD) const { return false; }

bool TWinControl::CanFocus() const {
    for (const TControl* c = this; c; c = c->Parent()) {
        // Asked before the form test, so a disabled form refuses the focus while a hidden one does
        // not.
        if (!c->Enabled()) return false;
        if (dynamic_cast<const TForm*>(c)) return true;
        if (!c->Visible()) return false;
    }
    return true;
}

void TWinControl::SetFocus() {
    if (!CanFocus()) return;
    Widget()->setFocus(Qt::OtherFocusReason);
}

bool TWinControl::Focused() const {
    const QWidget* w = widget_;
    return w->window()->focusWidget() == w;
}
