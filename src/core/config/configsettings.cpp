// The data-folder INI: LoadSettings, SaveSettings, SaveOccupancyCheckDate.
#include "core/config/config.h"

#include "core/config/inifile.h"
#include "core/config/pathtext_p.h"
#include "core/security/installkey.h"
#include "core/security/textcipher.h"

#include <QDir>
#include <QFileInfo>

namespace qv {

using detail::withSeparator;

namespace {

// Sections of the data-folder INI, shared by the reading and the writing code. Changing a name
// here cuts the program off from the values users have already stored.
const QString SecMail = QStringLiteral("MailOptions");
const QString SecOptions = QStringLiteral("Options");
const QString SecScheduler = QStringLiteral("Scheduler");
const QString CrLf = QStringLiteral("\r\n");
// An INI value must stay on one line, since IniFile::writeString throws on a line break.
// Multi-line text is therefore stored with this marker and turned back into CR LF by readSettings.
const QString CrLfMarker = QStringLiteral("#13#10");
// The settings format version written with the data-folder INI.
const QString SettingsBuild = QStringLiteral("6.044");
// Written in its stored form, with markers, because readSettings runs the same marker replacement
// over the default as over a value from the file.
const QString DefaultScheduleScript = QStringLiteral("%Class%#13#10{Rm: %Room%#13#10}{Notes: %Notes%}");

// A number outside 0..65535 gives the default instead of being cut to 16 bits: SMTPPort=70000
// yields 25, where a plain cast would yield 4464.
quint16 readWord(const IniFile& ini, const QString& section, const QString& key, quint16 defaultValue) {
    const int v = ini.readInteger(section, key, defaultValue);
    return (v < 0 || v > 0xFFFF) ? defaultValue : quint16(v);
}

// readString gives the default only when the key is missing. A key that is present but empty, as
// in "RoomTerm=", would give an empty word, so the default is put in for that case too.
QString readTerm(const IniFile& ini, const QString& key, const QString& defaultValue) {
    const QString v = ini.readString(SecOptions, key, defaultValue);
    return v.isEmpty() ? defaultValue : v;
}

// Any line break (CR LF, LF or CR) is stored as the "#13#10" marker.
QString scriptToIni(QString script) {
    // The pair must go first. Replacing LF and CR singly in "a\r\nb" would store two markers, and
    // the script would gain a blank line on loading.
    script.replace(CrLf, CrLfMarker);
    script.replace(u'\n', CrLfMarker);
    script.replace(u'\r', CrLfMarker);
    return script;
}

} // namespace

// Needs DataPath to be settled, since the INI and the default folders hang on it. An IniError ends
// the load where it occurs: fields read before it keep their new values and the later ones stay as
// they were.
void TConfig::LoadSettings() {
    setClockFormat();
    // Moves the INI only when the data folder has none, so settings already there are not
    // replaced. It must come before the IniFile is made, because the constructor reads the file at
    // once.
    if (!DataPath.isEmpty() && QFileInfo::exists(ProgramIniPath()) && !QFileInfo::exists(DataIniPath()))
        detail::moveReplacing(ProgramIniPath(), DataIniPath());
    try {
        IniFile ini(dataIni());
        readSettings(ini);
        readMailPassword(ini);
        // Converts the older HideWeekend key into the day list. It runs after readSettings because
        // it edits the DaysOfWeek value loaded there: "Su,Mo,Tu,We,Th,Fr,Sa" becomes
        // "Mo,Tu,We,Th,Fr".
        if (ini.valueExists(SecOptions, QStringLiteral("HideWeekend"))) {
            if (ini.readBool(SecOptions, QStringLiteral("HideWeekend"), false)) {
                // Each search takes in one comma, so three characters go and no stray separator
                // stays at either end of the list.
                if (const qsizetype su = DaysOfWeek.indexOf(QStringLiteral("Su,")); su >= 0)
                    DaysOfWeek.remove(su, 3);
                if (const qsizetype sa = DaysOfWeek.indexOf(QStringLiteral(",Sa")); sa >= 0)
                    DaysOfWeek.remove(sa, 3);
                // The converted day list is the old key's only record once the key is gone.
                ini.writeString(SecScheduler, QStringLiteral("DaysOfWeek"), DaysOfWeek);
            }
            // Deleted whether it was on or off, so the conversion happens once and does not undo a
            // later choice of days. If writing the day list throws, this is not reached and the
            // next load converts again.
            ini.deleteKey(SecOptions, QStringLiteral("HideWeekend"));
        }
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

// Fills the fields from the lines the IniFile already holds and writes nothing. The mail password
// is left to readMailPassword, which needs a writable IniFile.
void TConfig::readSettings(const IniFile& ini) {
    Mail.HostAddress = ini.readString(SecMail, QStringLiteral("HostAddress"), QStringLiteral("mail"));
    Mail.SMTPPort = readWord(ini, SecMail, QStringLiteral("SMTPPort"), 25);
    // The older AutoNotifyAttendees key serves only as the default for NotifyOnDrop. With
    // AutoNotifyAttendees=1 and no NotifyOnDrop key the result is true; once SaveSettings has
    // written NotifyOnDrop, that key decides.
    const bool autoNotify = ini.readBool(SecMail, QStringLiteral("AutoNotifyAttendees"), false);
    Mail.NotifyOnDrop = ini.readBool(SecMail, QStringLiteral("NotifyOnDrop"), autoNotify);
    Mail.NotifyOnClassFull = ini.readBool(SecMail, QStringLiteral("NotifyOnClassFull"), false);
    Mail.NotifyOnClassEmpty = ini.readBool(SecMail, QStringLiteral("NotifyOnClassEmpty"), false);
    Mail.UseMAPI = ini.readBool(SecMail, QStringLiteral("UseMAPI"), false);
    Mail.Authentication = ini.readBool(SecMail, QStringLiteral("Authentication"), false);
    Mail.EMailLoginID = ini.readString(SecMail, QStringLiteral("EMailLoginID"));
    // EMailPassword: readMailPassword.
    Mail.DefaultFromEMailAddress = ini.readString(SecMail, QStringLiteral("DefaultFromEMailAddress"));
    Mail.Domain = ini.readString(SecMail, QStringLiteral("Domain"));
    Mail.SupportEMailAddress = ini.readString(SecMail, QStringLiteral("SupportEMailAddress"));

    NoLines = ini.readBool(SecOptions, QStringLiteral("NoLines"), false);
    TeachClassMoreThanOnceADay = ini.readBool(SecOptions, QStringLiteral("TeachClassMoreThanOnceADay"), true);
    // The default is the 32-bit pattern $80000008 as a signed integer, the same number
    // IniFile::toInteger gives for that text.
    Font.Color = ini.readInteger(SecOptions, QStringLiteral("FontColor"), -2147483640);
    Font.Name = ini.readString(SecOptions, QStringLiteral("FontName"), QStringLiteral("Tahoma"));
    Font.Size = ini.readInteger(SecOptions, QStringLiteral("FontSize"), 8);
    ShowSplash = ini.readBool(SecOptions, QStringLiteral("ShowSplash"), true);
    // Every stored break comes back as CR LF, so a script saved with lone LF breaks has CR LF ones
    // after the next load.
    ScheduleScript = ini.readString(SecOptions, QStringLiteral("ScheduleScript"), DefaultScheduleScript)
                         .replace(CrLfMarker, CrLf);
    UsersReadOnly = ini.readBool(SecOptions, QStringLiteral("UsersReadOnly"), false);
    TentativeUserScheduling = ini.readBool(SecOptions, QStringLiteral("TentativeUserScheduling"), false);
    SecHelpFile = ini.readString(SecOptions, QStringLiteral("SecHelpFile"));
    SecHelpDesc = ini.readString(SecOptions, QStringLiteral("SecHelpDesc"));
    MaxScheduleTries = ini.readInteger(SecOptions, QStringLiteral("MaxScheduleTries"), 10);
    NewClassPostfixFormat =
        ini.readString(SecOptions, QStringLiteral("NewClassPostfixFormat"), QStringLiteral("n"));
    MinColWidth = ini.readInteger(SecOptions, QStringLiteral("MinColWidth"), 40);
    MinRowHeight = ini.readInteger(SecOptions, QStringLiteral("MinRowHeight"), 20);
    AutoBackup = ini.readBool(SecOptions, QStringLiteral("AutoBackup"), true);
    BackupTimerInterval = readWord(ini, SecOptions, QStringLiteral("BackupTimerInterval"), 60);
    // A missing and an empty path both mean the Backup folder under DataPath. The name is appended
    // directly, so DataPath must already end with a separator.
    const QString backup = ini.readString(SecOptions, QStringLiteral("DataBackupPath"));
    DataBackupPath = withSeparator(backup.isEmpty() ? DataPath + QStringLiteral("Backup") : backup);
    StudentTerm = readTerm(ini, QStringLiteral("StudentTerm"), QStringLiteral("Student"));
    ClassTerm = readTerm(ini, QStringLiteral("ClassTerm"), QStringLiteral("Class"));
    InstructorTerm = readTerm(ini, QStringLiteral("InstructorTerm"), QStringLiteral("Instructor"));
    RoomTerm = readTerm(ini, QStringLiteral("RoomTerm"), QStringLiteral("Room"));
    TermTerm = readTerm(ini, QStringLiteral("TermTerm"), QStringLiteral("Term"));
    Language = ini.readString(SecOptions, QStringLiteral("Language"), QStringLiteral("English"));
    DefaultDataLocation = ini.readBool(SecOptions, QStringLiteral("DefaultDataLocation"), false);

    // A stored report folder counts only while it exists as a folder. Otherwise the choice falls
    // to the default places below.
    const QString reports = ini.readString(SecOptions, QStringLiteral("ReportsPath"));
    if (!reports.isEmpty() && QFileInfo(reports).isDir()) {
        ReportsPath = reports;
    } else {
        const QString inData = DataPath + QStringLiteral("Reports");
        const QString inProgram = ProgramFolder + QStringLiteral("Reports");
        // The data folder wins unless it has no Reports folder and the program folder does. When
        // neither exists, the path in the data folder is still chosen.
        ReportsPath = (!QFileInfo(inData).isDir() && QFileInfo(inProgram).isDir()) ? inProgram : inData;
    }
    ReportsPath = withSeparator(ReportsPath);
    LastClassOccupancyCheckDate =
        dateFromSerial(ini.readInteger(SecOptions, QStringLiteral("LastClassOccupancyCheckDate"), 0));

    Interval = ini.readInteger(SecScheduler, QStringLiteral("Interval"), 30);
    // The timetable divides by the slot length: a zero or negative one would stop it.
    if (Interval <= 0) Interval = 30;
    // The codes are joined by commas without blanks; the HideWeekend conversion in LoadSettings
    // searches for exactly that form.
    DaysOfWeek =
        ini.readString(SecScheduler, QStringLiteral("DaysOfWeek"), QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa"));
    SchedulingType = readWord(ini, SecScheduler, QStringLiteral("SchedulingType"), 0);
}

// Handles three stored forms: empty, sealed with the installation key, and the older cipher text,
// which is sealed again on the spot. A sealed text that cannot be opened is kept in
// m_unopenedMailPassword, so that a later save does not wipe it.
void TConfig::readMailPassword(IniFile& ini) {
    const QString stored = ini.readString(SecMail, QStringLiteral("EMailPassword"));
    m_unopenedMailPassword.clear();
    if (stored.isEmpty()) {
        Mail.EMailPassword.clear();
        return;
    }
    if (IsSealedText(stored)) {
        std::optional<QString> plain;
        try {
            // plain stays empty when there is no key, when reading the key throws, or when the
            // text does not open with it. All three cases are then treated alike.
            if (const auto key = installKey().read()) plain = OpenSealedText(stored, *key);
        } catch (const InstallKeyError&) {
        }
        Mail.EMailPassword = plain.value_or(QString());
        // The program goes on with an empty password, while the sealed text waits here for
        // sealedMailPassword to write it back unchanged.
        if (!plain) m_unopenedMailPassword = stored;
        return;
    }
    // Written by an earlier version with the text cipher alone: read it and seal it at once.
    Mail.EMailPassword = DecryptText(stored, MailCipherKey);
    // A failure here must not spoil the load: the password is already in memory, and both IniError
    // from the write and errors from sealing end in this catch.
    try {
        ini.writeString(SecMail, QStringLiteral("EMailPassword"), sealedMailPassword());
    } catch (const std::exception&) {
        // Left as it is; the next save seals it.
    }
}

// Gives the text to store under EMailPassword. An empty password gives back the sealed text that
// could not be opened, or an empty string if there is none; any other password is sealed, with the
// key created on first need.
QString TConfig::sealedMailPassword() {
    if (Mail.EMailPassword.isEmpty()) return m_unopenedMailPassword;
    try {
        return SealText(Mail.EMailPassword, installKey().readOrCreate());
    } catch (const InstallKeyError& e) {
        // Turned into IniError so that SaveSettings reports a key failure through the same catch
        // as a failed write.
        throw IniError(QString::fromStdString(e.what()));
    }
}

// Each write call reads and rewrites the file by itself, so the save as a whole is not atomic:
// after an error the keys written earlier are saved and the later ones keep their old values. The
// occupancy check date is left to SaveOccupancyCheckDate.
void TConfig::SaveSettings() {
    try {
        IniFile ini(dataIni());
        ini.writeString(SecMail, QStringLiteral("HostAddress"), Mail.HostAddress);
        ini.writeInteger(SecMail, QStringLiteral("SMTPPort"), Mail.SMTPPort);
        ini.writeBool(SecMail, QStringLiteral("NotifyOnDrop"), Mail.NotifyOnDrop);
        ini.writeBool(SecMail, QStringLiteral("NotifyOnClassFull"), Mail.NotifyOnClassFull);
        ini.writeBool(SecMail, QStringLiteral("NotifyOnClassEmpty"), Mail.NotifyOnClassEmpty);
        ini.writeBool(SecMail, QStringLiteral("UseMAPI"), Mail.UseMAPI);
        ini.writeBool(SecMail, QStringLiteral("Authentication"), Mail.Authentication);
        ini.writeString(SecMail, QStringLiteral("EMailLoginID"), Mail.EMailLoginID);
        // Sealed before the write, so a key failure throws while the stored password is still
        // untouched.
        const QString sealed = sealedMailPassword();
        ini.writeString(SecMail, QStringLiteral("EMailPassword"), sealed);
        // Dropped only after a new password has been written. While the password is empty the kept
        // text must survive, or the next save would store an empty value over it.
        if (!Mail.EMailPassword.isEmpty()) m_unopenedMailPassword.clear();
        ini.writeString(SecMail, QStringLiteral("DefaultFromEMailAddress"), Mail.DefaultFromEMailAddress);
        ini.writeString(SecMail, QStringLiteral("Domain"), Mail.Domain);

        ini.writeBool(SecOptions, QStringLiteral("NoLines"), NoLines);
        ini.writeBool(SecOptions, QStringLiteral("TeachClassMoreThanOnceADay"), TeachClassMoreThanOnceADay);
        ini.writeInteger(SecOptions, QStringLiteral("FontColor"), Font.Color);
        ini.writeString(SecOptions, QStringLiteral("FontName"), Font.Name);
        ini.writeInteger(SecOptions, QStringLiteral("FontSize"), Font.Size);
        ini.writeBool(SecOptions, QStringLiteral("ShowSplash"), ShowSplash);
        // The markers are required here: a script with a real line break would make writeString
        // throw and end the save.
        ini.writeString(SecOptions, QStringLiteral("ScheduleScript"), scriptToIni(ScheduleScript));
        ini.writeBool(SecOptions, QStringLiteral("UsersReadOnly"), UsersReadOnly);
        ini.writeBool(SecOptions, QStringLiteral("TentativeUserScheduling"), TentativeUserScheduling);
        ini.writeString(SecOptions, QStringLiteral("SecHelpFile"), SecHelpFile);
        ini.writeString(SecOptions, QStringLiteral("SecHelpDesc"), SecHelpDesc);
        ini.writeInteger(SecOptions, QStringLiteral("MaxScheduleTries"), MaxScheduleTries);
        ini.writeString(SecOptions, QStringLiteral("NewClassPostfixFormat"), NewClassPostfixFormat);
        ini.writeInteger(SecOptions, QStringLiteral("MinColWidth"), MinColWidth);
        ini.writeInteger(SecOptions, QStringLiteral("MinRowHeight"), MinRowHeight);
        ini.writeBool(SecOptions, QStringLiteral("AutoBackup"), AutoBackup);
        ini.writeInteger(SecOptions, QStringLiteral("BackupTimerInterval"), BackupTimerInterval);
        ini.writeString(SecOptions, QStringLiteral("DataBackupPath"), DataBackupPath);
        ini.writeString(SecOptions, QStringLiteral("StudentTerm"), StudentTerm);
        ini.writeString(SecOptions, QStringLiteral("ClassTerm"), ClassTerm);
        ini.writeString(SecOptions, QStringLiteral("InstructorTerm"), InstructorTerm);
        ini.writeString(SecOptions, QStringLiteral("RoomTerm"), RoomTerm);
        ini.writeString(SecOptions, QStringLiteral("TermTerm"), TermTerm);
        ini.writeString(SecOptions, QStringLiteral("Language"), Language);
        ini.writeBool(SecOptions, QStringLiteral("DefaultDataLocation"), DefaultDataLocation);
        // The default report folder is stored as empty so that it follows the data folder.
        const QString defaultReports = withSeparator(DataPath + QStringLiteral("Reports"));
        // Both paths are compared with a closing separator, so its presence makes no difference.
        // Another folder is stored without it, "D:/Rep/" as "D:/Rep", but a lone "/" is kept whole
        // because chopping it would leave an empty value, which means the default.
        QString reports = withSeparator(ReportsPath);
        if (reports == defaultReports)
            reports.clear();
        else if (reports.size() > 1)
            reports.chop(1);
        ini.writeString(SecOptions, QStringLiteral("ReportsPath"), reports);

        ini.writeInteger(SecScheduler, QStringLiteral("Interval"), Interval);
        ini.writeString(SecScheduler, QStringLiteral("DaysOfWeek"), DaysOfWeek);
        ini.writeInteger(SecScheduler, QStringLiteral("SchedulingType"), SchedulingType);
        // Written last, so a save that fails earlier does not update the format version.
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Build"), SettingsBuild);
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

// Writes this one key, so the date can be recorded without also storing unsaved changes in the
// other settings.
void TConfig::SaveOccupancyCheckDate() {
    try {
        IniFile ini(dataIni());
        ini.writeInteger(SecOptions, QStringLiteral("LastClassOccupancyCheckDate"),
                         serialFromDate(LastClassOccupancyCheckDate));
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

} // namespace qv
