#pragma once

class QWidget;

namespace qv {

enum class UpdateCheckResult {
    NotSetUp,
    DownloadFailed,
    UpToDate,
    NewMajor,
    UpdateDeclined,
    UpdateChosen,
    Unreadable
};

// "Check for New &Version": fetches the versions file from the address in the settings and tells
// what it announces. Choosing to update opens the set-up page in the browser and closes the main
// window (the window of parent); nothing downloaded is ever run.
UpdateCheckResult CheckForNewVersion(QWidget* parent);

} // namespace qv
