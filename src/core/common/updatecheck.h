#pragma once

#include <QString>
#include <QUrl>

namespace qv {

// Where the update check looks: section "Update" of the data-folder settings ("VersionsUrl", the
// versions file; "SetupUrl", the page the new set-up is fetched from in the browser), else of the
// program-folder settings. No address is built in: empty means not set up.
struct UpdateSettings {
    QString VersionsUrl;
    QString SetupUrl;
};
UpdateSettings ReadUpdateSettings();

// A download address the program may fetch from: https to any host; plain http only to this
// computer (localhost, 127.0.0.0/8, ::1). *why tells the user why not.
bool IsAllowedDownloadUrl(const QUrl& url, QString* why);

// "versions.ini" in the program's folder under the public documents folder.
QString VersionsFilePath();

enum class UpdateVerdict { UpToDate, NewMajor, NewVersion };

// The version a downloaded versions file announces: section "Quorvin", key "Version", read with
// "." as decimal separator; the build number when the key is missing or empty. The file is only
// ever read as settings text. Throws ConversionError when the value is not a number.
double AnnouncedVersion(const QString& versionsFile);
// A newer major version only informs; a newer build of this version offers the update.
UpdateVerdict CompareWithBuild(double announced);
// "Veltrane Quorvin version 6,05 is now available." with the user's decimal separator; the
// question form asks "Would you like to update now?" as well.
QString UpdateAnnouncement(double announced, bool ask);

} // namespace qv
