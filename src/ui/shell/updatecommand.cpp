/*
 * Runs one update check from start to finish: it reads the settings, downloads the versions file,
 * takes the announced version from it and compares that with this build. A step that fails ends
 * the check at once, so later steps can rely on the earlier ones. Only a newer version that the
 * user accepts leads on to the set-up address and the browser.
 */
#include "ui/shell/updatecommand.h"

#include "core/common/conversionerror.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/common/updatecheck.h"
#include "core/config/inifile.h"
#include "core/config/translate.h"
#include "ui/shell/fDownloadDialog.h"

#include <QWidget>

namespace qv {

UpdateCheckResult CheckForNewVersion(QWidget* parent) {
    const UpdateSettings settings = ReadUpdateSettings();
    if (settings.VersionsUrl.trimmed().isEmpty()) {
        MsgBox(TranslateText(
                   QStringLiteral("No address for the update check is set up. Enter it as VersionsUrl in the "
                                  "[Update] section of the settings file.")),
               MsgIcon::Information);
        return UpdateCheckResult::NotSetUp;
    }
    const QString file = VersionsFilePath();
    if (!DownloadFile(settings.VersionsUrl.trimmed(), file, parent)) return UpdateCheckResult::DownloadFailed;

    double announced = 0;
    // Both kinds of error give the same result, so the comparison below runs only on a version
    // that was really read.
    try {
        announced = AnnouncedVersion(file);
    } catch (const ConversionError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
        return UpdateCheckResult::Unreadable;
    } catch (const IniError& e) {
        MsgBox(e.message(), MsgIcon::Warning);
        return UpdateCheckResult::Unreadable;
    }
    switch (CompareWithBuild(announced)) {
    case UpdateVerdict::NewMajor:
        MsgBox(UpdateAnnouncement(announced, false), MsgIcon::Warning);
        return UpdateCheckResult::NewMajor;
    case UpdateVerdict::NewVersion: {
        const int answer = CaptionBox(QStringLiteral("Confirmation"), UpdateAnnouncement(announced, true),
                                      MsgIcon::Question, BtnYes | BtnNo);
        if (answer != BtnYes) return UpdateCheckResult::UpdateDeclined;
        // The user has said yes by now, yet an empty or refused address still returns
        // UpdateDeclined: UpdateChosen means the address was handed to OpenUrl.
        const QString setup = settings.SetupUrl.trimmed();
        QString why;
        if (setup.isEmpty()) {
            MsgBox(TranslateText(
                       QStringLiteral("No address for the new set-up is set up. Enter it as SetupUrl in the "
                                      "[Update] section of the settings file.")),
                   MsgIcon::Information);
            return UpdateCheckResult::UpdateDeclined;
        }
        if (!IsAllowedDownloadUrl(QUrl(setup), &why)) {
            MsgBox(why, MsgIcon::Warning);
            return UpdateCheckResult::UpdateDeclined;
        }
        // The browser fetches the set-up; the user runs it once the program has closed.
        OpenUrl(setup, false);
        // Comes after OpenUrl, as closing may end the program. The window can refuse to close, and
        // the result is UpdateChosen all the same.
        if (parent) parent->window()->close();
        return UpdateCheckResult::UpdateChosen;
    }
    case UpdateVerdict::UpToDate:
        break;
    }
    MsgBox(TranslateText(QStringLiteral("Your version is up to date.")), MsgIcon::Information);
    return UpdateCheckResult::UpToDate;
}

} // namespace qv
