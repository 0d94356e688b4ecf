#pragma once

// The one call that wires the desktop program, made once by main() before anything else runs:
// message boxes for the core's questions, the core's own hooks (core/session/wiring.h) and the
// hooks only windows can fill (the main window's refresh after a database opens).

#include "core/session/wiring.h"

namespace qv {

void InstallProgramHooks();
// The same without the message boxes (tests keep their scripted answers).
void InstallWindowHooks();

// Every hook of the program (the core's and the start-up's) and whether it is set now.
QList<HookState> ProgramHookStates(const TConfig* config);

} // namespace qv
