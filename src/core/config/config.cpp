/*
 * Sets up the program's folders, runs the loading sequence and holds the one configuration the
 * process uses. The constructor settles the folders and the clock format; Load then reads the
 * settings and calls the hooks, so Hooks must be filled between the two. installConfig puts the
 * object into a shared slot from which config and hasConfig serve the other code. Two date helpers
 * convert to and from the stored day numbers.
 */
#include "core/config/config.h"

#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/inifile.h"
#include "core/config/pathtext_p.h"
#include "core/config/translate.h"
#include "core/security/installkey.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace qv {

using detail::withSeparator;

namespace {

const QString IniName = QStringLiteral("Quorvin.Ini");

std::shared_ptr<TConfig>& current() {
    static std::shared_ptr<TConfig> c;
    return c;
}

QString defaultProgramFolder() {
    // Qt knows the executable's folder only once an application object exists; before that the
    // working folder stands in.
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

} // namespace

TConfig::TConfig(const ConfigPaths& paths) {
    ProgramFolder =
        withSeparator(paths.ProgramFolder.isEmpty() ? defaultProgramFolder() : paths.ProgramFolder);

    const QString maker = QStringLiteral("Veltrane");
    PersonalFolder = paths.PersonalFolder;
    if (PersonalFolder.isEmpty()) {
        const QString settings = SpecialFolder(SpecialFolderId::AppData);
        PersonalFolder = settings.isEmpty() ? QDir::homePath() : settings + maker;
    }
    PersonalFolder = withSeparator(PersonalFolder);

    // Earlier versions kept the user INI in the documents folder.
    QString legacy = paths.LegacyPersonalFolder;
    // A caller that names its own personal folder gets no default legacy folder, so a test run
    // does not move the real user's file.
    if (legacy.isEmpty() && paths.PersonalFolder.isEmpty()) {
        const QString documents = SpecialFolder(SpecialFolderId::Documents);
        if (!documents.isEmpty()) legacy = documents + maker;
    }
    legacy = withSeparator(legacy);
    // An INI already in the new place wins and the old one is left alone, so newer settings are
    // not overwritten.
    if (!legacy.isEmpty() && legacy != PersonalFolder && QFileInfo(PersonalFolder).isDir() &&
        QFileInfo::exists(legacy + IniName) && !QFileInfo::exists(PersonalFolder + IniName))
        detail::moveReplacing(legacy + IniName, PersonalFolder + IniName);

    PublicFolder = paths.PublicFolder;
    if (PublicFolder.isEmpty()) {
        const QString shared = SpecialFolder(SpecialFolderId::PublicDocuments);
        if (shared.isEmpty())
            CaptionBox(TranslateText(QStringLiteral("Missing folder")),
                       TranslateText(QStringLiteral("Public Documents folder does not exist.")),
                       MsgIcon::None);
        PublicFolder = shared + maker;
    }
    PublicFolder = withSeparator(PublicFolder);

    QDir().mkpath(PersonalFolder);
    QDir().mkpath(PublicFolder);
    UserIniPath = PersonalFolder + IniName;

    m_is24Hour = paths.Is24Hour;
    // Kept apart from DataPath so that a folder given for this run can still be told from one
    // found by searching.
    m_dataPathOverride = withSeparator(paths.DataPath.trimmed());
    DataPath = m_dataPathOverride;
    m_installKeyFile = paths.InstallKeyFile;
    ScheduleScript = QStringLiteral("%Class%\r\n{Rm: %Room%\r\n}{Notes: %Notes%}");
    LastClassOccupancyCheckDate = dateFromSerial(0);
    setClockFormat();
}

// Both objects are released while all other members are still alive, because a schedule that
// writes on its way out still needs the paths.
TConfig::~TConfig() {
    // The filter writes itself back to the user INI as it goes.
    Schedule.reset();
    Secure.reset();
}

// The order matters: the data folder must be known before the settings in it can be read, and both
// hooks receive a configuration that is already loaded.
void TConfig::Load() {
    LoadUserDefaults();
    ResolveDataPath();
    LoadSettings();
    const bool secured = Hooks.LoadSecurity ? Hooks.LoadSecurity(*this) : false;
    if (Hooks.LoadSchedule) Hooks.LoadSchedule(*this);
    // Without security everyone is an administrator. Set after the hooks, this replaces any value
    // they gave the flag.
    IsAdministrator = !secured;
    ReportDate = QDate();
}

QString TConfig::DataIniPath() const {
    return DataPath + IniName;
}

QString TConfig::dataIni() const {
    // Without a data folder the name would point into the working folder.
    if (DataPath.isEmpty())
        throw IniError(QStringLiteral("Unable to write to %1 (no data folder is set)").arg(IniName));
    return DataIniPath();
}

QString TConfig::ProgramIniPath() const {
    return ProgramFolder + IniName;
}

InstallKey TConfig::installKey() const {
    // An explicit key file is used alone; the older places are not considered.
    if (!m_installKeyFile.isEmpty()) return InstallKey(m_installKeyFile);
    // The key stays with the school; earlier versions kept it with the program or the user.
    const QString name = QString::fromLatin1(InstallKey::FileName);
    QStringList old{ProgramFolder + name};
    // System-wide configuration folders (the first location is the user's own).
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation).mid(1))
        old << withSeparator(folder) + QStringLiteral("Veltrane") + QDir::separator() + name;
    old << PersonalFolder + name;
    return InstallKey(DataPath.isEmpty() ? QString() : DataPath + name, old);
}

QString TConfig::InstallKeyPath() const {
    return installKey().existingPath();
}

// A HasDataFiles hook decides alone when set, and receives the folder with its separator.
bool TConfig::hasDataFiles(const QString& folder) const {
    const QString f = withSeparator(folder);
    if (Hooks.HasDataFiles) return Hooks.HasDataFiles(f);
    return QFileInfo(f + QStringLiteral("Quorvin.db")).isFile();
}

void TConfig::showWriteError(const QString& text) const {
    CaptionBox(TranslateText(QStringLiteral("Write error")), text, MsgIcon::Error);
}

void TConfig::setClockFormat() {
    if (m_is24Hour) {
        Is24Hour = *m_is24Hour;
    } else {
        // A 12-hour clock shows an AM/PM marker ("AP", "ap", "A" or "a" outside quoted text).
        const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
        // "h:mm AP" has an unquoted A and means 12 hours; "HH:mm" has none and means 24. Letters
        // between quotes are literal text and are skipped.
        bool quoted = false, marker = false;
        for (QChar c : format) {
            if (c == u'\'')
                quoted = !quoted;
            else if (!quoted && (c == u'a' || c == u'A'))
                marker = true;
        }
        Is24Hour = !marker;
    }
    TimeFormat = Is24Hour ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn AMPM");
}

// The reference does not keep the object alive, so do not hold it across a call to installConfig.
TConfig& config() {
    if (!current()) throw std::logic_error("no configuration is installed");
    return *current();
}

bool hasConfig() {
    return bool(current());
}

std::shared_ptr<TConfig> installConfig(std::shared_ptr<TConfig> config) {
    // Moving out empties the slot first; the caller can reinstall the returned object later, and
    // dropping it destroys the configuration if nobody else shares it.
    auto old = std::move(current());
    current() = std::move(config);
    return old;
}

QDate dateFromSerial(int days) {
    // Day 0 is 30 December 1899, so 2 gives 1 January 1900; negative numbers give earlier days.
    return QDate(1899, 12, 30).addDays(days);
}

int serialFromDate(const QDate& date) {
    // An invalid date is stored as 0 and therefore comes back as 30 December 1899, not as a null
    // date.
    return date.isValid() ? int(QDate(1899, 12, 30).daysTo(date)) : 0;
}

} // namespace qv
