#pragma once
// The program's title and its entry's steps, shared by main() and the
// benchmarks' start-up probe.
#include "platform/application.h"

#include <functional>

class TForm1;

// The window's caption, the application title until the form sets it, and
// the tail of every later title.
inline constexpr const char ProgramTitle[] = "Brevalo v. 1.4w";

// Initialises the application, sets its title, creates the main form (which
// runs the start-up sequence) and runs the message loop until the form
// closes. A start-up that fails is shown in a message box and ends the
// program. `created` runs once the form exists, before the loop.
int RunProgram(const std::function<void(TForm1*)>& created = {});
