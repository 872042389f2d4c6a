#pragma once
// The seams through which tests drive what a user or another program would
// do at a moment no test can reach otherwise. Each is unset in the program.
// Others, kept beside what they stand in for: TPrintDialog::SetAnswer (the
// print dialog), TTimer::SetManual (the tick), platform::SetClock (the
// clock), platform::SetMountedVolumes (the drives) and
// TApplication::MessageSink (the message boxes).
#include <functional>

namespace platform::testing {

// Runs in a whole-file write after the new content is on disk, right before
// the last look at the target and the rename: another program's save.
inline std::function<void()> BeforeRename;

} // namespace platform::testing
