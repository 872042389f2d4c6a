/*
 * Timers and popup menus built on QTimer, QMenu and QAction, with Qt's signals passed to OnTimer
 * and OnClick through platform::Dispatch. Every live timer is registered in timers(), so that
 * InputArrived() can note the time of the input and wake those that slowed down while the user was
 * idle. Tick() and Click() run the handlers directly.
 */
#include "platform/components.h"
#include "platform/testing.h"

#include "platform/application.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Read only in update(): a timer already running keeps going until its next update().
bool manualTimers = false;
std::vector<TTimer*>& timers() {
    static std::vector<TTimer*> t;
    return t;
}
std::chrono::steady_clock::time_point lastInput = std::chrono::steady_clock::now();

bool idle() { return std::chrono::steady_clock::now() - lastInput > std::chrono::milliseconds(TTimer::IdleAfterMs); }

} // namespace

void platform::InputArrived() {
    lastInput = std::chrono::steady_clock::now();
    for (TTimer* t : timers()) t->wake();
}

TTimer::TTimer(TComponent* owner, const char* name) : TComponent(owner, name), timer_(new QTimer) {
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] {
        if (OnTimer) platform::Dispatch([this] { OnTimer(this); });
        // Long without input, a fast timer slows down; the next input
        // brings it back at once.
        if (!slow_ && fastInterval() < SlowInterval && idle()) {
            slow_ = true;
            timer_->setInterval(SlowInterval);
        }
    });
    timers().push_back(this);
    update();
}

TTimer::~TTimer() {
    auto& t = timers();
    // The list holds bare pointers, so a timer left in it would be woken after its destruction.
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
    delete timer_;
}

void TTimer::SetInterval(int ms) {
    interval_ = ms;
    update();
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    update();
}

void TTimer::Tick() {
    if (OnTimer) OnTimer(this);
}

void platform::testing::SetManualTimers(bool manual) { manualTimers = manual; }

int TTimer::fastInterval() const { return std::max(interval_, MinimumInterval); }

void TTimer::wake() {
    if (!slow_) return;
    slow_ = false;
    // A handler that disables its own timer can still leave slow_ set, since the idle check
    // follows it; a stopped timer must not be started here.
    if (timer_->isActive()) timer_->start(fastInterval());
}

void TTimer::update() {
    slow_ = false;
    timer_->setInterval(fastInterval());
    // An interval of zero or less keeps the timer stopped even when enabled, although
    // fastInterval() has raised it to MinimumInterval.
    if (enabled_ && interval_ > 0 && !manualTimers)
        timer_->start();
    else
        timer_->stop();
}

TMenuItem::TMenuItem(TComponent* owner, const char* name, QMenu* menu)
    : TComponent(owner, name), action_(menu->addAction(QString())) {
    action_->setObjectName(QString::fromLatin1(name));
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        if (OnClick) platform::Dispatch([this] { OnClick(this); });
    });
}

void TMenuItem::SetCaption(const AnsiString& caption) {
    caption_ = caption;
    action_->setText(platform::ToQt(caption));
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* owner, const char* name) : TComponent(owner, name), menu_(new QMenu) {
    menu_->setObjectName(QString::fromLatin1(name));
}

TPopupMenu::~TPopupMenu() {
    // The menu owns the actions, so deleting it first would leave the items with dangling action_
    // pointers.
    DestroyComponents();
    delete menu_;
}

TMenuItem* TPopupMenu::Add(const char* name, const AnsiString& caption) {
    auto* item = new TMenuItem(this, name, menu_);
    item->SetCaption(caption);
    items_.push_back(item);
    return item;
}

// Takes screen coordinates and returns at once, without waiting for a choice.
void TPopupMenu::Popup(int x, int y) { menu_->popup(QPoint(x, y)); }
