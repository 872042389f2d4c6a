#pragma once
// Window messages as the form's code names them: a number and two
// parameters, sent to a form's Dispatch.
#include <cstdint>

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_APP = 0x8000;
// Mouse button codes, as a notification-area icon reports its clicks.
constexpr UINT WM_LBUTTONUP = 0x0202, WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONUP = 0x0205, WM_MBUTTONUP = 0x0208;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};
