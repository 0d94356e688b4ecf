#pragma once

#include "core/config/tmail.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qv {

class IniFile;
class TConfig;
class InstallKey;
class TSecure;
class TSchedule;

// Where the settings live. An empty member takes the desktop's place for it; tests and the
// "--data-folder" option fill them so that nothing outside their folders is touched.
struct ConfigPaths {
    // The program's own folder (program-folder INI, "Data" and "Reports" folders); default: the
    // executable's folder.
    QString ProgramFolder;
    // The user's own settings folder (user INI); default: the settings root + "Veltrane"
    // (~/.config/Veltrane/).
    QString PersonalFolder;
    // An older place of the user INI, moved into PersonalFolder once; default: the documents
    // folder + "Veltrane" (only when PersonalFolder is the default too).
    QString LegacyPersonalFolder;
    // Shared documents; the default data folder is PublicFolder + "Quorvin"; default: the public
    // documents folder + "Veltrane" (SpecialFolder(PublicDocuments), e.g. ~/.local/share/Veltrane/).
    QString PublicFolder;
    // When set, the data folder of this run: ResolveDataPath takes it instead of searching, and
    // SaveUserSettings does not record it as the user's data folder.
    QString DataPath;
    // The installation key file that seals the mail password; default: "Quorvin.key" in the data
    // folder (an older one next to the program, in the system configuration folders or in
    // PersonalFolder is moved there when first read).
    QString InstallKeyFile;
    // 12- or 24-hour clock; default: from the system locale.
    std::optional<bool> Is24Hour;
};

// Work the configuration needs from subsystems that build on it. Unset hooks do nothing (see
// each). The start-up code fills them; tests fill what they exercise.
struct ConfigHooks {
    // True when a folder holds a complete data store. Default: "Quorvin.db" exists in it.
    std::function<bool(const QString& folder)> HasDataFiles;
    // Makes TConfig::Secure and, when DataPath exists, ensures and reads the security file.
    // Returns whether security is on. Unset: security is off.
    std::function<bool(TConfig& config)> LoadSecurity;
    // Makes TConfig::Schedule (which reads its own keys from the user INI). Unset: no filter.
    std::function<void(TConfig& config)> LoadSchedule;
    // The class-time generator: asks about deleting existing times, then adds one slot per
    // interval from start to end. Unset: ImportLegacyTimes leaves the old setting for later.
    std::function<void(const QTime& start, const QTime& end, int intervalMinutes)> GenerateClassTimes;
};

// The display font setting: colour as a stored colour value (system colours have the high bit
// set), family name and size in points.
struct ConfigFont {
    int Color = -2147483640;
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
};

// Every setting of the program, read from and written to the three "Quorvin.Ini" files: the
// user INI (PersonalFolder), the data-folder INI (DataPath, shared by the workstations of a
// school) and the program-folder INI (ProgramFolder, normally absent). Folder fields always end
// with the native separator.
class TConfig {
public:
    explicit TConfig(const ConfigPaths& paths = {});
    ~TConfig();
    TConfig(const TConfig&) = delete;
    TConfig& operator=(const TConfig&) = delete;

    // LoadUserDefaults, ResolveDataPath, LoadSettings, then security and the schedule filter.
    void Load();
    void LoadUserDefaults();
    void ResolveDataPath();
    void LoadSettings();
    void SaveSettings();
    void SaveUserSettings();
    void SaveOccupancyCheckDate();
    // Imports the class times of an old program-folder INI once. A time that does not convert
    // throws ConfigError and leaves the old setting in place.
    void ImportLegacyTimes();

    QString DataIniPath() const;
    QString ProgramIniPath() const;
    // The installation key file in use (empty when none exists yet).
    QString InstallKeyPath() const;

    ConfigHooks Hooks;

    // Fields in the order of the settings description; each named after its INI key.
    TMail Mail;
    ConfigFont Font;
    bool TeachClassMoreThanOnceADay = true;
    bool ShowTips = true;
    bool UsersReadOnly = false;
    bool TentativeUserScheduling = false;
    bool NoLines = false;
    bool IsAdministrator = true;
    bool DefaultDataLocation = false;
    bool AutoBackup = true;
    bool Is24Hour = true;
    bool ShowSplash = true;
    QString ProgramFolder;
    QString PublicFolder;
    QString PersonalFolder;
    QString UserIniPath;
    QString DaysOfWeek = QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa");
    QString StudentTerm = QStringLiteral("Student");
    QString ClassTerm = QStringLiteral("Class");
    QString InstructorTerm = QStringLiteral("Instructor");
    QString RoomTerm = QStringLiteral("Room");
    QString TermTerm = QStringLiteral("Term");
    // The timetable cell template; line breaks are CR LF pairs in memory.
    QString ScheduleScript;
    QString SecHelpFile;
    QString SecHelpDesc;
    QString DataPath;
    QString DataBackupPath;
    QString ReportsPath;
    // "hh:nn" for a 24-hour clock, else "hh:nn AMPM" (h hours, n minutes, AMPM the marker).
    QString TimeFormat = QStringLiteral("hh:nn");
    QString NewClassPostfixFormat = QStringLiteral("n");
    QString Language = QStringLiteral("English");
    int MaxScheduleTries = 10;
    int LastTable = 0;
    int LastTableTab = 0;
    int MinColWidth = 40;
    int MinRowHeight = 20;
    int Interval = 30;
    quint16 BackupTimerInterval = 60;
    quint16 StartingTip = 1;
    quint16 SchedulingType = 0;
    // Day of the last daily occupancy check (1899-12-30 when never checked).
    QDate LastClassOccupancyCheckDate;
    // The reports' "as of" date; null means today.
    QDate ReportDate;

    std::shared_ptr<TSecure> Secure;
    std::shared_ptr<TSchedule> Schedule;

private:
    bool hasDataFiles(const QString& folder) const;
    QString dataIni() const;
    void showWriteError(const QString& text) const;
    void readSettings(const IniFile& ini);
    void readMailPassword(IniFile& ini);
    QString sealedMailPassword();
    void setClockFormat();
    InstallKey installKey() const;

    std::optional<bool> m_is24Hour;
    QString m_dataPathOverride;
    QString m_installKeyFile;
    // A stored mail password this workstation cannot open; written back unchanged so that
    // saving here does not wipe it for the workstations that hold the key.
    QString m_unopenedMailPassword;
};

// A configuration operation failed in a way its caller must hear about.
class ConfigError : public std::runtime_error {
public:
    explicit ConfigError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The program's configuration, installed by the start-up code (tests install their own).
// Throws std::logic_error when none is installed.
TConfig& config();
bool hasConfig();
// Installs the process-wide configuration (or none); returns the previous one.
std::shared_ptr<TConfig> installConfig(std::shared_ptr<TConfig> config);

// Whole days since 30 December 1899, the stored form of dates in the settings files.
QDate dateFromSerial(int days);
int serialFromDate(const QDate& date);

} // namespace qv
