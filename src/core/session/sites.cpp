/*
 * Keeps the tab-separated list of sites and moves the program from one site's folder to another.
 * SwitchSite puts the chosen folder into the shared configuration's DataPath first and tests it
 * there; a folder that fails goes through refuse(), which puts the old path back. Once the tests
 * pass, settings, security, database and login follow in that order, since each works on the site
 * DataPath now names.
 */
#include "core/session/sites.h"

#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/common/strings.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/security/secure.h"
#include "core/session/opendatabase.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

namespace {

const QChar Tab = QLatin1Char('\t');

// Quotes a field only when reading it back bare would change it: the reader splits at tabs and
// drops outer blanks. Inner quotes are doubled, so Main "A" is written as "Main ""A""".
QString fieldText(const QString& value) {
    const bool quote = value.contains(Tab) || value.contains(QLatin1Char('"')) || value != value.trimmed();
    if (!quote) return value;
    QString v = value;
    return QLatin1Char('"') + v.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

// An unset hook counts as security off.
bool securityOn() {
    const auto& hook = OpenDatabaseHooks::get().SecurityEnabled;
    return hook && hook();
}

// The warning of a site that cannot be used: DataPath back as it was, and written back.
SiteSwitch refuse(TConfig& c, const QString& previous, const QString& text) {
    MsgBox(text, MsgIcon::Warning);
    c.DataPath = previous;
    c.SaveSettings();
    return SiteSwitch::Stay;
}

} // namespace

QString SitesFilePath(const QString& dataPath) {
    return IncludeTrailingSeparator(dataPath) + QStringLiteral("Sites.Dt");
}

QList<SiteEntry> ReadSitesFile(const QString& file) {
    QList<SiteEntry> sites;
    if (!QFileInfo(file).isFile()) return sites;
    QStringList lines;
    if (!LoadLines(lines, file)) return sites;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // The last line break ends the last site; it starts none.
        if (i == lines.size() - 1 && lines[i].isEmpty()) break;
        sites << SiteEntry{GetField(lines[i], Tab, 0), GetField(lines[i], Tab, 1)};
    }
    return sites;
}

bool WriteSitesFile(const QString& file, const QList<SiteEntry>& sites, QString* error) {
    QString text = QStringLiteral("Site\tNetwork Path\t\r\n");
    for (const SiteEntry& s : sites)
        text += fieldText(s.name) + Tab + fieldText(s.folder) + Tab + QStringLiteral("\r\n");
    // The whole text is built first and written in one go, so a failure cannot leave half a list.
    return WriteFileAtomically(file, text.toUtf8(), error);
}

// The names keep the file's order, so a position in this list is the index SwitchSite expects.
void LoadSiteNames(QStringList& list) {
    list.clear();
    for (const SiteEntry& s : ReadSitesFile(SitesFilePath(config().DataPath)))
        list << s.name;
}

SiteSwitch SwitchSite(TDM& dm, int index, const SiteSwitchSteps& steps) {
    TConfig& c = config();
    const QString file = SitesFilePath(c.DataPath);
    // A negative index, as a list without a selection gives, ends quietly with no message.
    if (index < 0 || !QFileInfo(file).isFile()) return SiteSwitch::Stay;
    const QList<SiteEntry> sites = ReadSitesFile(file);
    // The list is read afresh, so an index taken from an earlier, longer list is caught here.
    if (index >= sites.size()) return SiteSwitch::Stay;

    // Kept before DataPath changes, because refuse() needs it to go back.
    const QString previous = c.DataPath;
    const QString folder = sites[index].folder.trimmed();
    c.DataPath = folder.isEmpty() ? QString() : IncludeTrailingSeparator(folder);
    // A site without a folder names no folder at all (not the file system's root).
    if (folder.isEmpty() || !QFileInfo(c.DataPath).isDir())
        return refuse(c, previous,
                      TranslateText(QStringLiteral("Directory:")) + QLatin1Char(' ') +
                          QDir::toNativeSeparators(c.DataPath) + QLatin1Char(' ') +
                          TranslateText(QStringLiteral("does not exist.")));
    if (!HasDataFiles(c.DataPath))
        return refuse(c, previous,
                      TranslateText(QStringLiteral("There are no data files in:")) + QLatin1Char(' ') +
                          QDir::toNativeSeparators(c.DataPath));

    c.LoadSettings();
    // The new site's own security file; nobody is logged in there yet.
    if (c.Hooks.LoadSecurity) c.Hooks.LoadSecurity(c);
    OpenDatabase(dm);
    // Asked after the new site's security has been loaded, so the answer is that site's and not
    // the old one's.
    const bool secured = securityOn();
    if (dm.DB.connected()) dm.OpenTable(dm.tblClasses);
    const bool empty = dm.ClassesEmpty();
    if (empty) MsgBox(TranslateText(QStringLiteral("There is no data set up for this location.")), MsgIcon::Warning);
    // Rights at one site are no rights at another: with security on, the new site asks for a login.
    if (secured && !(steps.Login && steps.Login())) {
        // A cancelled login, or no Login step at all, ends here. DataPath and the database are
        // already the new site's, so the main window is refreshed to match although the result is
        // Stay.
        if (steps.RefreshMainWindow) steps.RefreshMainWindow();
        return SiteSwitch::Stay;
    }
    // Comes after the login, so the rights tested are those of whoever logged in at this site.
    if (empty && CurrentRights().administrator && steps.OpenDataManager) steps.OpenDataManager();
    if (steps.RefreshMainWindow) steps.RefreshMainWindow();
    return SiteSwitch::Switched;
}

} // namespace qv
