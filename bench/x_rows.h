#pragma once
// Rows measured in a real X server (a private Xvfb the bench starts on a
// free display): the start-up to the first paint against a bare Qt window,
// and the whole process's CPU per keystroke typed with xdotool.
#include "measured_row.h"

#include <string>
#include <vector>

namespace bench {

// Start-up of the probe (1,000 lines; 100,000 in no order) against the bare
// window, `runs` times each, interleaved, after `warmups` unrecorded rounds.
// The targets are 1.5 and 2 times the bare window's median. Where `against`
// names another build's probe, it runs in the same rounds, as rows of its own.
std::vector<MeasuredRow> StartUpInX(int warmups, int runs, const std::string& against = {});

// CPU of the probe's process per keystroke, `words` search texts typed
// letter by letter into the edit line over `groups` groups of `lines`
// records; the first keystroke after start is a row of its own, taken over
// `starts` starts.
std::vector<MeasuredRow> KeystrokeCpuInX(int groups, int lines, int words, int starts);

} // namespace bench
