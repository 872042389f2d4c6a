#pragma once
// The time of day and the date as the system's locale writes them, from a
// clock that tests can set.
#include "platform/ansistring.h"

#include <functional>

class QDateTime;

namespace platform {

// The current time in the locale's long time format (hours, minutes and
// seconds; no time zone, which would not fit the clock panel).
AnsiString TimeText();
// The current date in the locale's short date format.
AnsiString DateText();

} // namespace platform
