#pragma once
// The seams through which tests, benchmarks and probes drive what a user,
// the clock or another program would do at a moment no test can reach
// otherwise. Each is unset in the program.
#include "platform/ansistring.h"

#include <functional>
#include <vector>

class QDateTime;
typedef struct _FcPattern FcPattern;
typedef struct _FcFontSet FcFontSet;
class QPrinter;

namespace platform::testing {

// The message boxes: a message goes here instead of a box.
inline std::function<void(const AnsiString&)> MessageSink;

// The print dialog answered here instead of shown; the answer may set the
// printer up (a PDF file, say). Null: the real dialog.
void AnswerPrintDialog(std::function<bool(QPrinter&)> answer);

// Timers that never tick by themselves: the test calls TTimer::Tick.
void SetManualTimers(bool manual);

// The clock the program reads; null: the system's.
void SetClock(std::function<QDateTime()> clock);

// The mounted volumes the drive box lists; empty: the system's.
void SetMountedVolumes(std::vector<AnsiString> roots);

// Fontconfig's list of every font made aside again, as the application
// object makes it while Qt starts (Linux); the next question it answers
// takes it.
void ListFontsAhead();
// Waits until the fonts expected so far are worked out (platform::ExpectFont);
// how many of them Qt has taken so far.
void WaitForExpectedFonts();
int ExpectedFontsTaken();
// The match worked out ahead for a pattern as Qt's font engine asks with
// (before the substitutions), or null; the caller destroys it.
FcPattern* PreparedMatch(FcPattern* asked);
// The same for Qt's question for a family's stand-ins: the sort made ahead.
FcFontSet* PreparedSort(FcPattern* asked);

// Runs in a whole-file write after the new content is on disk, right before
// the last look at the target and the rename: another program's save.
inline std::function<void()> BeforeRename;

} // namespace platform::testing
