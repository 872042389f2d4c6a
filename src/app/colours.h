#pragma once
// The form's own colours, beyond the named ones of the form library.
#include "platform/graphics.h"

namespace colours {
constexpr TColor Teal = RGB(22, 186, 190);
constexpr TColor Orange = RGB(255, 128, 0);      // 33023
constexpr TColor LightBlue = RGB(128, 128, 255); // 16744576
constexpr TColor VioletBlue = RGB(128, 96, 255); // 16736384
constexpr TColor ConfirmGrey = RGB(49, 49, 49);  // 3223857
} // namespace colours
