#pragma once

#include <exception>
#include <functional>

// Runs a data-store step the user asked for; a failure is shown in an error box (the normal
// error display) and false returned.
bool RunShowingErrors(const std::function<void()>& step);
// The error box for a caught failure.
void ShowError(const std::exception& e);
