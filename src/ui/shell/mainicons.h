#pragma once

#include <QIcon>

namespace qv {

// The pictures of the main toolbar and menus, drawn in code so they scale cleanly.
enum class MainIcon {
    Filter,
    Enrollment,
    Find,
    FindNext,
    AutoSchedule,
    Refresh,
    Report,
    Data,
    Options,
    Help,
    Exit
};

// The icon, drawn for 16, 32 and 64 pixel sizes.
QIcon mainIcon(MainIcon icon);

} // namespace qv
