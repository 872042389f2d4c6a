#include "platform/clock.h"
#include "platform/testing.h"

#include <QDateTime>
#include <QLocale>

namespace platform {
namespace {

std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> c;
    return c;
}

QDateTime now() { return clock() ? clock()() : QDateTime::currentDateTime(); }

// The locale's long time format without its time-zone fields.
const QString& longTimeFormat() {
    static const QString format = [] {
        const QString f = QLocale::system().timeFormat(QLocale::LongFormat);
        QString out;
        bool quoted = false;
        for (QChar c : f) {
            if (c == QLatin1Char('\'')) quoted = !quoted;
            if (!quoted && c == QLatin1Char('t')) continue;
            out += c;
        }
        return out.trimmed();
    }();
    return format;
}

} // namespace

AnsiString TimeText() {
    // The tick asks a hundred times a second; the local time (which looks at
    // the system's time zone each time) is made only when the second changes.
    static long long lastSecond = -1;
    static AnsiString lastText;
    static const QLocale locale = QLocale::system();
    const long long second = clock() ? -2 : QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second >= 0 && second == lastSecond) return lastText;
    lastSecond = second;
    lastText = FromQtLossy(locale.toString(now().time(), longTimeFormat()));
    return lastText;
}

AnsiString DateText() { return FromQtLossy(QLocale::system().toString(now().date(), QLocale::ShortFormat)); }

void testing::SetClock(std::function<QDateTime()> c) { clock() = std::move(c); }

} // namespace platform
