#pragma once

// The site list of a multi-site installation: "Sites.Dt" in the data folder names each site and
// its data folder, and "Choose Site" switches the program to another site's folder.
//
//   QList<qv::SiteEntry> sites = qv::ReadSitesFile(qv::SitesFilePath(config().DataPath));
//   qv::WriteSitesFile(file, sites);               // title line "Site", "Network Path"
//   qv::SwitchSite(dm, index, steps);              // the whole switch, with its messages

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

class TDM;

struct SiteEntry {
    QString name;
    QString folder;
    bool operator==(const SiteEntry& o) const { return name == o.name && folder == o.folder; }
};

// The data folder's "Sites.Dt".
QString SitesFilePath(const QString& dataPath);

// The sites of a site list file, one per line after the title line: field 1 the name, field 2
// the folder; fields end at tabs outside double quotes, lose their outer quotes ("" inside is
// one quote) and surrounding blanks. A line without a tab is a site without a folder. No file:
// no sites; an unreadable file is shown in the "Exception" box and gives no sites.
QList<SiteEntry> ReadSitesFile(const QString& file);
// Writes the title line and one line per site, each field followed by a tab, lines ended by CR
// LF; a field that holds a tab, a quote or surrounding blanks is quoted. False with the reason
// in `error` when the file cannot be written (the old file then stays as it was).
bool WriteSitesFile(const QString& file, const QList<SiteEntry>& sites, QString* error = nullptr);

// The site names of the configured data folder's site list (empty when it has none).
void LoadSiteNames(QStringList& list);

// What a switch needs from the windows.
struct SiteSwitchSteps {
    // The login dialog; true when somebody logged in.
    std::function<bool()> Login;
    // The data manager, for a site without classes.
    std::function<void()> OpenDataManager;
    // The main window re-applies its controls and the login state.
    std::function<void()> RefreshMainWindow;
};

enum class SiteSwitch {
    Stay,     // the dialog stays open (a warning was shown, or the login was cancelled)
    Switched, // the program works on the site's folder now
};

// Switches to site `index` of the configured data folder's site list: the folder must exist and
// hold a data store (else a warning, and DataPath stays as it was); then its settings and
// security are read, the database is opened there (upgrade, stamps, occupancy check, refresh),
// and with security on somebody must log in at the new site. A site without classes opens the
// data manager for administrators.
SiteSwitch SwitchSite(TDM& dm, int index, const SiteSwitchSteps& steps);

} // namespace qv
