#pragma once

class QWidget;

namespace qv {

// Gives a window the configured display font (name, size and, unless it is a system colour, the
// text colour). Nothing changes without a configuration.
void ApplyProgramFont(QWidget* window);

} // namespace qv
