/*
 * Turns Qt input events into virtual-key codes and a set of shift-state bits. The two functions
 * are independent and keep nothing between calls, so each result depends on the event alone. Key
 * codes come from ranges where both numberings run in step, and from switches elsewhere.
 */
#include "platform/keys.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

WORD VirtualKeyOf(const QKeyEvent* e) {
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Qt gives keypad and main-row digits the same key value, so the keypad must be tested first:
    // 5 gives 0x65 here, but 0x35 in the digit test below.
    if (keypad) {
        if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<WORD>(VK_NUMPAD0 + (k - Qt::Key_0));
        switch (k) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            // Other keypad keys, such as Enter or the arrows, go on to the general tables and get
            // the same codes as their main-block twins.
            break;
        }
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<WORD>('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
    switch (k) {
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; the Shift shows only in the shift state.
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return VK_MENU;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        return VK_LWIN;
    case Qt::Key_Menu:
        return VK_APPS;
    default:
        return 0;
    }
}

TShiftState ShiftStateOf(const QInputEvent* e) {
    unsigned bits = 0;
    const auto m = e->modifiers();
    if (m & Qt::ShiftModifier) bits |= ssShift;
    if (m & Qt::ControlModifier) bits |= ssCtrl;
    if (m & Qt::AltModifier) bits |= ssAlt;
    // A modifier's own press counts it as held and its release as let go,
    // whatever the window system reported with the event.
    if (auto* ke = dynamic_cast<const QKeyEvent*>(e)) {
        // Stays 0 for a key that is no modifier, so both branches below then leave the bits
        // unchanged.
        unsigned own = 0;
        switch (ke->key()) {
        case Qt::Key_Shift:
            own = ssShift;
            break;
        case Qt::Key_Control:
            own = ssCtrl;
            break;
        case Qt::Key_Alt:
            own = ssAlt;
            break;
        default:
            break;
        }
        // Only a release clears the bit; every other key event type counts as held.
        if (ke->type() == QEvent::KeyRelease)
            bits &= ~own;
        else
            bits |= own;
    }
    if (auto* me = dynamic_cast<const QMouseEvent*>(e)) {
        // The buttons down after the event: a release no longer includes its own button, while
        // Ctrl with a left press gives 4 | 8 = 12.
        const auto b = me->buttons();
        if (b & Qt::LeftButton) bits |= ssLeft;
        if (b & Qt::RightButton) bits |= ssRight;
        if (b & Qt::MiddleButton) bits |= ssMiddle;
    }
    return TShiftState(bits);
}

} // namespace platform
