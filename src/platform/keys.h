#pragma once
// Virtual-key codes and the shift state of key and mouse events.
#include <cstdint>

class QKeyEvent;
class QInputEvent;

using WORD = std::uint16_t;

constexpr WORD VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
               VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24,
               VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
               VK_LWIN = 0x5B, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
               VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F12 = 0x7B;

enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32 };

class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr explicit TShiftState(unsigned bits) : bits_(bits) {}
    constexpr bool Contains(TShiftFlag f) const { return (bits_ & f) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr unsigned Bits() const { return bits_; }
    constexpr TShiftState operator|(TShiftFlag f) const { return TShiftState(bits_ | f); }

private:
    unsigned bits_ = 0;
};

namespace platform {

// The virtual-key code of a Qt key event; 0 when the key has none.
WORD VirtualKeyOf(const QKeyEvent* e);
// Shift, Ctrl and Alt held during the event (and the mouse buttons).
TShiftState ShiftStateOf(const QInputEvent* e);

} // namespace platform
