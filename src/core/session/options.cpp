/*
 * Moves the options between the configuration and a struct of typed text, checks them and stores
 * them. Values are read into the struct, edited elsewhere, then checked and applied; applying
 * repeats the check, so the later number conversions can rely on it. A changed data folder is
 * taken up before other settings are stored, because the site list, security file and default
 * backup and report paths are all built from the current data path. The schedule-time functions at
 * the end work from the same struct but store no settings.
 */
#include "core/session/options.h"

#include "core/common/conversionerror.h"
#include "core/common/datetimes.h"
#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/common/strings.h"
#include "core/config/translate.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/dbsnapshot.h"
#include "core/datastore/engineerror.h"
#include "core/mail/Email.h"
#include "core/reports/starterreports.h"
#include "core/scheduling/timerows.h"
#include "core/security/secure.h"
#include "core/security/securityfile.h"
#include "core/session/opendatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qv {

namespace {

QString tr(const char* text) {
    return TranslateText(QString::fromLatin1(text));
}

// Blank input stays empty instead of being resolved to some absolute folder, so the check can
// refuse it.
QString folderText(const QString& typed) {
    const QString t = typed.trimmed();
    return t.isEmpty() ? QString() : AbsoluteFolderPath(t);
}

// The same folder however it is written ("a//b/", "a/b").
bool sameFolder(const QString& a, const QString& b) {
    // Only the written form is compared, without looking at the disk. Letter case counts, so
    // "Data" and "data" are different folders here.
    return QDir::cleanPath(QDir::fromNativeSeparators(a)) == QDir::cleanPath(QDir::fromNativeSeparators(b));
}

// A positive whole number as the checks of OK want it: digits only, first integer above 0.
bool positiveDigits(const QString& text) {
    // The digit test comes first because ExtractInteger picks a number out of mixed text: "12px"
    // must fail here and not pass as 12. "0" fails as well.
    if (!IsAllDigits(text)) return false;
    try {
        return ExtractInteger(text) > 0;
    } catch (const ConversionError&) {
        return false;
    }
}

// The first integer of a text the on-change check has already cleaned; nullopt when it does not
// fit the range.
std::optional<int> firstInteger(const QString& text, int low, int high) {
    try {
        const int v = ExtractInteger(text);
        // Both bounds are included: with 0 to 65535, "65535" gives a value and "70000" gives
        // nullopt.
        if (v < low || v > high) return std::nullopt;
        return v;
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

OptionsProblem problem(OptionsPage page, const char* field, const QString& message) {
    return {page, QString::fromLatin1(field), message};
}

// Copies the data folder's files into `target`: the database as a consistent snapshot, every other
// file as it is. "" when done, else why not.
QString copyDataFolder(const QString& from, const QString& target) {
    const QString database = DatabaseFileIn(from);
    const QString databaseName = QFileInfo(database).fileName();
    const QDir source(from);
    // Only files directly in the folder are listed, hidden ones included; subfolders are not
    // entered. The first failure ends the copy, and files copied by then stay in the target.
    for (const QFileInfo& f : source.entryInfoList(QDir::Files | QDir::Hidden)) {
        // The database and its journal travel as one snapshot below.
        if (f.fileName().startsWith(databaseName, Qt::CaseInsensitive)) continue;
        const QString to = QDir(target).filePath(f.fileName());
        // QFile::copy refuses to overwrite, so a file of the same name in the target has to go
        // first.
        QFile::remove(to);
        if (!QFile::copy(f.filePath(), to))
            return tr("Could not copy") + QLatin1Char(' ') + QDir::toNativeSeparators(f.filePath());
    }
    try {
        // A source without a database file still counts as done. The snapshot gets the standard
        // database name, whatever the source file is called.
        if (QFileInfo(database).isFile())
            SnapshotDatabase(database, QDir(target).filePath(TDatabase::databaseFileName()));
    } catch (const EngineError& e) {
        return e.message();
    }
    return {};
}

// A blank database with the starter reports in a folder that has no database.
QString makeBlankDataFolder(const QString& folder) {
    // An empty result means success, as in copyDataFolder, so the caller treats both in the same
    // way. The reports are installed only once the database has been made.
    try {
        CreateBlankDataFolder(folder);
    } catch (const EngineError& e) {
        return e.message();
    }
    InstallStarterReports(QDir(folder).filePath(QStringLiteral("Reports")));
    return {};
}

// Takes up a data folder other than the current one: a folder with data at once; a folder without
// a database after asking whether the current data is copied there (No: a blank database). A
// folder whose database cannot be used now is never written over.
std::optional<OptionsProblem> switchDataFolder(TConfig& c, TDM* dm, const QString& folder) {
    const char* field = "diredtDataLocation";
    const QString shown = QDir::toNativeSeparators(folder);
    if (!HasDataFiles(folder)) {
        // Lacking data files is not enough to write here. Any state other than NoDatabase ends the
        // switch with its description, before the question is asked or a file is touched.
        const DataFolderCheck check = InspectDataFolder(folder);
        if (check.state != DataFolderCheck::State::NoDatabase)
            return problem(OptionsPage::Data, field, check.describe(folder));
        if (ConfirmBox(tr("There are no data tables in") + QLatin1Char(' ') + shown + QLatin1Char(' ') +
                           tr("Copy data there now?"),
                       BtnYesNo) == BtnYes) {
            // mkpath also succeeds when the folder is already there, so this fails only if the
            // folder cannot be made.
            if (!QDir().mkpath(folder))
                return problem(OptionsPage::Data, field,
                               tr("The data folder") + QLatin1Char(' ') + shown + QLatin1Char(' ') +
                                   tr("does not exist."));
            if (const QString why = copyDataFolder(c.DataPath, folder); !why.isEmpty())
                return problem(OptionsPage::Data, field, why);
        } else if (const QString why = makeBlankDataFolder(folder); !why.isEmpty()) {
            return problem(OptionsPage::Data, field, why);
        }
    }
    // The path changes only after the folder is ready, so each problem returned above leaves the
    // configuration on the old folder.
    c.DataPath = folder;
    // The switch of this school stays as it is in a folder that had no security file.
    if (c.Secure && !QFileInfo::exists(SecurityFilePath(folder))) {
        // The security settings in memory still come from the previous folder, and they are what
        // is written into the new one.
        CreateSecurityFile(SecurityFilePath(folder));
        SaveSecurity(*c.Secure, SecurityFilePath(folder));
    }
    // OpenDatabase takes the path from config() and not from c, so c must be that same object and
    // its path must already be set. A failed connection is reported there and is not returned as a
    // problem.
    if (dm) OpenDatabase(*dm);
    return std::nullopt;
}

// The site list, written from the grid; new site folders get a blank database.
void storeSites(const OptionsValues& v, const TConfig& c) {
    QList<SiteEntry> sites;
    // Each row is a copy, so trimming and rewriting the folder leaves the values of the dialog
    // alone.
    for (SiteEntry s : v.Sites) {
        s.folder = s.folder.trimmed();
        // A row left empty in the grid is no site.
        if (s.name.trimmed().isEmpty() && s.folder.isEmpty()) continue;
        if (!s.folder.isEmpty()) s.folder = IncludeTrailingSeparator(QDir::toNativeSeparators(s.folder));
        sites.append(s);
    }
    const auto writeError = [](const QString& text) { CaptionBox(tr("Write error"), text, MsgIcon::Error); };
    QString error;
    // A failed write is shown, but the folders below are still made.
    if (!WriteSitesFile(SitesFilePath(c.DataPath), sites, &error)) writeError(error);
    for (const SiteEntry& s : sites) {
        // Only a folder that does not exist yet gets a blank database; an existing one is left as
        // it is, whatever it holds. A failure for one site does not keep the others from being
        // made.
        if (s.folder.isEmpty() || QFileInfo::exists(s.folder)) continue;
        if (!QDir().mkpath(s.folder)) {
            writeError(tr("Could not create the folder") + QLatin1Char(' ') + s.folder);
            continue;
        }
        if (const QString why = makeBlankDataFolder(s.folder); !why.isEmpty()) writeError(why);
    }
}

void storeSecurity(const OptionsValues& v, TConfig& c) {
    // The object may be missing, so it is made before its switch is compared.
    if (!c.Secure) c.Secure = std::make_shared<TSecure>();
    // An unchanged switch writes no file. Otherwise the file goes to the current data path, which
    // is why this runs after a folder change.
    if (c.Secure->Enabled == v.SecurityEnabled) return;
    c.Secure->Enabled = v.SecurityEnabled;
    if (!v.SecurityEnabled) {
        // Without security everybody is an administrator and nobody is logged in.
        c.Secure->LoginID.clear();
        c.IsAdministrator = true;
    }
    SaveSecurity(*c.Secure, SecurityFilePath(c.DataPath));
}

} // namespace

// This order is also the order in which selected days are stored and handed on, as the callers
// loop over this list and not over the selection.
QStringList OptionsDayCodes() {
    return {QStringLiteral("Su"), QStringLiteral("Mo"), QStringLiteral("Tu"), QStringLiteral("We"),
            QStringLiteral("Th"), QStringLiteral("Fr"), QStringLiteral("Sa")};
}

// ApplyOptions picks these by position, 0 to 4, so a changed order here needs the same change
// there.
QStringList DefaultTerms() {
    return {QStringLiteral("Student"), QStringLiteral("Class"), QStringLiteral("Instructor"),
            QStringLiteral("Room"), QStringLiteral("Term")};
}

OptionsValues ReadOptionsValues(TConfig& c) {
    c.LoadSettings();
    // StartTime, EndTime and SitesChanged are not filled in: the times begin empty, and the site
    // list counts as unchanged until the dialog says otherwise.
    OptionsValues v;
    v.SecHelpFile = c.SecHelpFile;
    v.SecHelpDesc = c.SecHelpDesc;
    v.Font = c.Font;
    v.ShowSplash = c.ShowSplash;
    v.NoLines = c.NoLines;
    v.TeachClassMoreThanOnceADay = c.TeachClassMoreThanOnceADay;
    v.ShowTips = c.ShowTips;
    // A missing security object reads as switched off.
    v.SecurityEnabled = c.Secure && c.Secure->Enabled;
    v.UsersReadOnly = c.UsersReadOnly;
    v.TentativeUserScheduling = c.TentativeUserScheduling;
    v.Interval = QString::number(c.Interval);
    // DaysOfWeek is one text such as "Mo,We", so this is a substring search. The commas keep the
    // end of one code and the start of the next from forming a false match.
    for (const QString& code : OptionsDayCodes())
        if (c.DaysOfWeek.contains(code)) v.Days.append(code);
    v.MinColWidth = QString::number(c.MinColWidth);
    v.MinRowHeight = QString::number(c.MinRowHeight);
    v.SchedulingType = c.SchedulingType;
    v.MaxScheduleTries = QString::number(c.MaxScheduleTries);
    v.NewClassPostfixFormat = c.NewClassPostfixFormat;
    v.ScheduleScript = c.ScheduleScript;
    v.Sites = ReadSitesFile(SitesFilePath(c.DataPath));
    v.AutoBackup = c.AutoBackup;
    v.BackupTimerInterval = QString::number(c.BackupTimerInterval);
    v.DataBackupPath = c.DataBackupPath;
    v.DataPath = c.DataPath;
    v.DefaultDataLocation = c.DefaultDataLocation;
    v.StudentTerm = c.StudentTerm;
    v.ClassTerm = c.ClassTerm;
    v.InstructorTerm = c.InstructorTerm;
    v.TermTerm = c.TermTerm;
    v.RoomTerm = c.RoomTerm;
    v.Authentication = c.Mail.Authentication;
    v.EMailLoginID = c.Mail.EMailLoginID;
    v.EMailPassword = c.Mail.EMailPassword;
    v.HostAddress = c.Mail.HostAddress;
    v.DefaultFromEMailAddress = c.Mail.DefaultFromEMailAddress;
    v.Domain = c.Mail.Domain;
    v.SMTPPort = QString::number(c.Mail.SMTPPort);
    v.NotifyOnDrop = c.Mail.NotifyOnDrop;
    v.UseMAPI = c.Mail.UseMAPI;
    v.NotifyOnClassFull = c.Mail.NotifyOnClassFull;
    v.NotifyOnClassEmpty = c.Mail.NotifyOnClassEmpty;
    v.ReportsPath = c.ReportsPath;
    return v;
}

// The first failing check ends the run, so one problem is reported at a time. The values are not
// const because the port may be filled in.
std::optional<OptionsProblem> CheckOptionsValues(OptionsValues& v, const TConfig& c) {
    const QChar sp = QLatin1Char(' ');
    // Letter case counts: a capital N does not satisfy this.
    if (!v.NewClassPostfixFormat.contains(QLatin1Char('n')))
        return problem(OptionsPage::Schedule, "edtNewClassPostfixFormat",
                       tr("The New Class Postfix Format setting must contain an n to ensure there is a "
                          "numeric counter."));
    const QString data = folderText(v.DataPath);
    // Only the current folder has to exist. A different folder that is missing passes, because
    // ApplyOptions can create it.
    if (data.isEmpty() || (sameFolder(data, c.DataPath) && !QFileInfo(data).isDir()))
        return problem(OptionsPage::Data, "diredtDataLocation",
                       tr("The data folder") + sp + QDir::toNativeSeparators(data) + sp + tr("does not exist."));
    if (!positiveDigits(v.MaxScheduleTries))
        return problem(OptionsPage::Schedule, "edtMaxScheduleTries",
                       v.MaxScheduleTries + tr(" is not a valid value for Maximum Schedule Tries."));
    if (!positiveDigits(v.MinColWidth))
        return problem(OptionsPage::Schedule, "edtMinColWidth",
                       v.MinColWidth + tr(" is not a valid Minimum Column Width."));
    if (!positiveDigits(v.MinRowHeight))
        return problem(OptionsPage::Schedule, "edtMinRowHeight",
                       v.MinRowHeight + tr(" is not a valid Minimum Row Height."));
    // An empty name means no secondary help file and passes; a folder of that name does not.
    if (!v.SecHelpFile.isEmpty() && !QFileInfo(v.SecHelpFile).isFile())
        return problem(OptionsPage::General, "edtHelpFile",
                       tr("The secondary help file.") + sp + v.SecHelpFile + sp + tr("does not exist."));
    if (!v.DefaultFromEMailAddress.isEmpty() && !IsValidEMailAddress(v.DefaultFromEMailAddress))
        return problem(OptionsPage::EMail, "edtDefaultFromEMail",
                       tr("The entered default email address is not a valid email address."));
    // The domain is tested by putting "test" in front of it, so it has to bring its own @ sign to
    // form an address.
    if (!v.Domain.isEmpty() && !IsValidEMailAddress(QStringLiteral("test") + v.Domain))
        return problem(OptionsPage::EMail, "edtDomain", tr("The entered email domain name is not valid."));
    // The default is written back into the values, so it stays there even if a later check fails.
    if (v.SMTPPort.isEmpty()) v.SMTPPort = QStringLiteral("25");
    // The port is a 16-bit number: a longer one would be stored as another port.
    if (!IsAllDigits(v.SMTPPort) || !firstInteger(v.SMTPPort, 0, 65535))
        return problem(OptionsPage::EMail, "edtSMTPPort", v.SMTPPort + sp + tr("is not a valid SMTP port."));
    // The default folder is formed by plain joining, which relies on the data path ending in a
    // separator.
    const QString reports = v.ReportsPath.trimmed();
    // The data folder's own report folder is the default, stored as empty: it need not exist yet.
    if (!reports.isEmpty() && !QFileInfo(reports).isDir() &&
        !sameFolder(reports, c.DataPath + QStringLiteral("Reports")))
        return problem(OptionsPage::Reports, "diredtReports", reports + sp + tr("is not a valid report path."));
    // Numbers the on-change check lets through but that do not fit their setting.
    if (!firstInteger(v.Interval, INT_MIN, INT_MAX))
        return problem(OptionsPage::Schedule, "edtInterval", OptionsIntegerWarning(v.Interval));
    // The setting is stored in 16 bits, hence the upper limit. There is no lower limit because
    // ApplyOptions raises negative values to 0.
    if (!firstInteger(v.BackupTimerInterval, INT_MIN, 65535))
        return problem(OptionsPage::Data, "edtBackupInterval", OptionsIntegerWarning(v.BackupTimerInterval));
    return std::nullopt;
}

std::optional<OptionsProblem> ApplyOptions(OptionsValues& v, TConfig& c, TDM* dm) {
    // The ExtractInteger calls further down have no handler of their own; they depend on these
    // checks having passed.
    if (auto p = CheckOptionsValues(v, c)) return p;
    const QString backup = v.DataBackupPath.trimmed();
    if (!backup.isEmpty() && !QFileInfo(backup).isDir()) {
        // The result is ignored because the test that follows decides, and it also catches a plain
        // file with that name. This comes before the data folder switch, so a bad backup path
        // leaves the data folder unchanged.
        QDir().mkpath(backup);
        if (!QFileInfo(backup).isDir())
            return problem(OptionsPage::Data, "diredtBackup",
                           backup + QLatin1Char(' ') + tr("is not a valid backup path."));
    }
    // This has to come before the assignments: paths below are built from c.DataPath, and a
    // problem here must return before other settings change.
    if (const QString data = folderText(v.DataPath); !sameFolder(data, c.DataPath))
        if (auto p = switchDataFolder(c, dm, data)) return p;

    c.SecHelpFile = v.SecHelpFile;
    c.SecHelpDesc = v.SecHelpDesc;
    c.ShowTips = v.ShowTips;
    c.Font = v.Font;
    c.Interval = ExtractInteger(v.Interval);
    c.MaxScheduleTries = ExtractInteger(v.MaxScheduleTries);
    c.NewClassPostfixFormat = v.NewClassPostfixFormat;
    c.MinColWidth = ExtractInteger(v.MinColWidth);
    c.MinRowHeight = ExtractInteger(v.MinRowHeight);
    // Rebuilding from the fixed list puts the days in week order and drops duplicates and unknown
    // codes: "We", "Mo", "We" is stored as "Mo,We".
    QStringList days;
    for (const QString& code : OptionsDayCodes())
        if (v.Days.contains(code)) days.append(code);
    c.DaysOfWeek = days.join(QLatin1Char(','));
    // Any value other than 1 is stored as 0.
    c.SchedulingType = quint16(v.SchedulingType == 1 ? 1 : 0);
    c.NoLines = v.NoLines;
    c.TeachClassMoreThanOnceADay = v.TeachClassMoreThanOnceADay;
    c.ScheduleScript = v.ScheduleScript;
    // With a changed data folder, the list is written to the new one.
    if (v.SitesChanged) storeSites(v, c);
    storeSecurity(v, c);
    c.UsersReadOnly = v.UsersReadOnly;
    c.TentativeUserScheduling = v.TentativeUserScheduling;
    c.ShowSplash = v.ShowSplash;
    c.DefaultDataLocation = v.DefaultDataLocation;
    c.AutoBackup = v.AutoBackup;
    // Negative values are raised to 0 before narrowing; without that, -1 would turn into 65535.
    c.BackupTimerInterval = quint16(std::max(0, ExtractInteger(v.BackupTimerInterval)));
    // A blank path falls back to a Backup folder under the data path, which is the new one if it
    // was changed above.
    c.DataBackupPath = backup.isEmpty() ? IncludeTrailingSeparator(c.DataPath + QStringLiteral("Backup"))
                                        : IncludeTrailingSeparator(QDir::toNativeSeparators(backup));
    const QStringList defaults = DefaultTerms();
    // Trimming only decides whether the term is blank; a term that is not blank is stored exactly
    // as typed.
    const auto term = [&](const QString& typed, int i) { return typed.trimmed().isEmpty() ? defaults[i] : typed; };
    c.StudentTerm = term(v.StudentTerm, 0);
    c.ClassTerm = term(v.ClassTerm, 1);
    c.InstructorTerm = term(v.InstructorTerm, 2);
    c.RoomTerm = term(v.RoomTerm, 3);
    c.TermTerm = term(v.TermTerm, 4);
    c.Mail.HostAddress = v.HostAddress;
    // The check limited the port to 0 to 65535, so narrowing loses nothing.
    c.Mail.SMTPPort = quint16(ExtractInteger(v.SMTPPort));
    c.Mail.NotifyOnDrop = v.NotifyOnDrop;
    c.Mail.NotifyOnClassFull = v.NotifyOnClassFull;
    c.Mail.NotifyOnClassEmpty = v.NotifyOnClassEmpty;
    c.Mail.UseMAPI = v.UseMAPI;
    c.Mail.Authentication = v.Authentication;
    c.Mail.EMailLoginID = v.EMailLoginID;
    c.Mail.EMailPassword = v.EMailPassword;
    c.Mail.DefaultFromEMailAddress = v.DefaultFromEMailAddress;
    c.Mail.Domain = v.Domain;
    const QString reports = v.ReportsPath.trimmed();
    c.ReportsPath = reports.isEmpty() ? IncludeTrailingSeparator(c.DataPath + QStringLiteral("Reports"))
                                      : IncludeTrailingSeparator(QDir::toNativeSeparators(reports));

    // Both files are written once every value is in place. The timer follows, and is skipped when
    // there is no data module.
    c.SaveUserSettings();
    c.SaveSettings();
    if (dm) dm->SetBackupInterval(c.BackupTimerInterval);
    return std::nullopt;
}

std::optional<QString> CorrectedUnsignedInteger(const QString& text) {
    // Nullopt means the text can stay as typed, so an edit may be left empty for a moment while
    // typing.
    if (text.isEmpty() || IsAllDigits(text)) return std::nullopt;
    int value = 0;
    try {
        value = ExtractInteger(text);
    } catch (const ConversionError&) {
        // Text without a usable number is replaced by "0".
        value = 0;
    }
    // Widening to 64 bits first matters for the lowest int, -2147483648, whose absolute value does
    // not fit in an int.
    return QString::number(std::abs(qint64(value)));
}

QString OptionsIntegerWarning(const QString& text) {
    return text + tr(" is not an unsigned integer value.");
}

// The text is read by the rules in settings but written in timeFormat. The warning may be null,
// and it is left untouched when the time is valid or blank, so the caller should pass it in empty.
QString NormalizedOptionsTime(const QString& text, const QString& timeFormat, const TimeSettings& settings,
                              QString* warning) {
    if (IsBlank(text)) return text;
    const QTime t = ParseTime(text, settings);
    if (!t.isValid()) {
        if (warning) *warning = text + QLatin1Char(' ') + tr("is not a valid time.");
        return {};
    }
    return t.toString(QtTimeFormat(timeFormat));
}

namespace {

// The times and interval of the two buttons; a warning box and nullopt when they cannot make slots.
struct SlotRange {
    // When slotRange hands this out, both times are valid, start is before end and the interval is
    // above 0.
    QTime start, end;
    int interval = 0;
};

std::optional<SlotRange> slotRange(const OptionsValues& v, const TimeSettings& settings) {
    SlotRange r{ParseTime(v.StartTime, settings), ParseTime(v.EndTime, settings), 0};
    // Equal times are refused too, and so is a range across midnight, such as 22:00 to 02:00.
    if (!r.start.isValid() || !r.end.isValid() || r.start >= r.end) {
        MsgBox(tr("The schedule start time must be earlier than the schedule end time."), MsgIcon::Warning);
        return std::nullopt;
    }
    try {
        r.interval = ExtractInteger(v.Interval);
    } catch (const ConversionError&) {
        // An unreadable interval becomes 0, so it gets the same warning as a zero or negative one.
        r.interval = 0;
    }
    if (r.interval <= 0) {
        MsgBox(tr("The schedule interval must be greater than 0."), MsgIcon::Warning);
        return std::nullopt;
    }
    return r;
}

} // namespace

bool RecreateScheduleTimes(TDM& dm, const OptionsValues& v, const TimeSettings& settings) {
    const auto r = slotRange(v, settings);
    // The range is tested first, so the generator never sees an invalid one. The empty day text
    // stands for no particular day. If the generator returns false, no confirmation is shown.
    if (!r || !dm.GenerateClassTimes(r->interval, QString(), r->start, r->end)) return false;
    MsgBox(tr("Schedule times have been re-created."), MsgIcon::Warning);
    return true;
}

bool AddDailyScheduleTimes(TDM& dm, const OptionsValues& v, const TimeSettings& settings) {
    const auto r = slotRange(v, settings);
    if (!r) return false;
    // The selection is put into week order, so the generator gets for example "Mo,We".
    QStringList days;
    for (const QString& code : OptionsDayCodes())
        if (v.Days.contains(code)) days.append(code);
    // Without a selected day the joined text would be empty, which RecreateScheduleTimes uses for
    // slots of no particular day; returning first keeps the two actions apart.
    if (days.isEmpty() || !dm.GenerateClassTimes(r->interval, days.join(QLatin1Char(',')), r->start, r->end))
        return false;
    MsgBox(tr("Times for selected days added."), MsgIcon::Warning);
    return true;
}

} // namespace qv
