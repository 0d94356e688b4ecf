#pragma once

#include "core/common/prompter.h"

#include <exception>
#include <functional>

// Runs a data-store step the user asked for; a failure is shown in a message box (an error box
// unless the window tells its failures as warnings) and false returned.
//
//   if (!RunShowingErrors([&] { rows = ReadRows(dm); })) return;
bool RunShowingErrors(const std::function<void()>& step, qv::MsgIcon icon = qv::MsgIcon::Error);
// The message box for a caught failure.
void ShowError(const std::exception& e, qv::MsgIcon icon = qv::MsgIcon::Error);
