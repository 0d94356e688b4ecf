// The options dialog's rules: the checks of OK, what OK stores, a data folder change, the editing
// corrections and the class-time buttons.
#include "configscope.h"
#include "core/common/datetimes.h"
#include "core/config/inifile.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/security/secure.h"
#include "core/security/securityfile.h"
#include "core/session/opendatabase.h"
#include "core/session/options.h"
#include "core/session/sites.h"
#include "core/session/wiring.h"
#include "scriptedprompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Exercises the options dialog without a window: ReadOptionsValues copies the configuration into
// an OptionsValues, a test edits it as a user would, and ApplyOptions either returns the problem
// with its page and field or stores the values. Results are then looked up where they must end up:
// in a second configuration loaded from disk, in the security and site files, or in the open
// database. The fixture supplies a data folder, a wired configuration, an open database and a
// prompter that records messages and gives prepared answers. Two tests need none of this, as they
// check plain text corrections.
QByteArray readAll(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return "(none)";
    return f.readAll();
}

// Every file under a folder with a hash of its bytes: what "nothing changed on disk" compares.
QStringList folderState(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Path and hash share one entry, so a new, removed, renamed or altered file makes two
        // states differ.
        out << file + QLatin1Char(' ') +
                   QCryptographicHash::hash(readAll(file), QCryptographicHash::Sha1).toHex();
    }
    out.sort();
    return out;
}

class OptionsTest : public ::testing::Test {
protected:
    // The order matters: hooks and wiring come before Load, and the folder exists before anything
    // is loaded or saved in it. The settings are saved once so that the ini files are already
    // there when a test records the state of the disk. Messages from the setup itself are cleared
    // last, so tests can count from zero.
    void SetUp() override {
        // Cleaned of a trailing separator, so that root + "/name" gives the exact path the
        // expectations compare with.
        root = QDir::cleanPath(cfg.root());
        InstallCoreHooks();
        WireConfiguration(*cfg);
        CreateBlankDataFolder(cfg->DataPath);
        cfg->Load();
        cfg->SaveSettings();
        cfg->SaveUserSettings();
        WriteSitesFile(SitesFilePath(cfg->DataPath), {{"North", root + "/north/"}});
        OpenDatabase(dm);
        ASSERT_TRUE(dm.DB.connected());
        prompts->clear();
    }
    // The hooks are a shared object that outlives the test, so no callback may stay behind in it.
    void TearDown() override { OpenDatabaseHooks::get().RefreshMainWindow = nullptr; }

    qvtest::ConfigScope cfg{false};
    qvtest::PrompterScope prompts;
    TDM dm;
    QString root;
};

TEST_F(OptionsTest, EachFailingCheckNamesItsPageAndFieldAndChangesNothingOnDisk) {
    const QString file = root + "/afile";
    // An ordinary file, used by the last row: no folder can be created beneath it.
    QFile(file).open(QIODevice::WriteOnly);
    // Each row spoils one field. Some break a range: 0 is too few tries, 70000 is above 65535 for
    // both the port and the backup interval, and 99999999999 does not fit a 32-bit integer. A data
    // folder of two blanks is trimmed before it goes into the message, which leaves just the two
    // blanks of the sentence around it.
    struct Case {
        std::function<void(OptionsValues&)> edit;
        OptionsPage page;
        QString field;
        QString message;
    } cases[] = {
        {[](OptionsValues& v) { v.NewClassPostfixFormat = "-x"; }, OptionsPage::Schedule,
         "edtNewClassPostfixFormat",
         "The New Class Postfix Format setting must contain an n to ensure there is a numeric counter."},
        {[](OptionsValues& v) { v.DataPath = "  "; }, OptionsPage::Data, "diredtDataLocation",
         "The data folder  does not exist."},
        {[](OptionsValues& v) { v.MaxScheduleTries = "0"; }, OptionsPage::Schedule, "edtMaxScheduleTries",
         "0 is not a valid value for Maximum Schedule Tries."},
        {[](OptionsValues& v) { v.MinColWidth = ""; }, OptionsPage::Schedule, "edtMinColWidth",
         " is not a valid Minimum Column Width."},
        {[](OptionsValues& v) { v.MinRowHeight = "99999999999"; }, OptionsPage::Schedule, "edtMinRowHeight",
         "99999999999 is not a valid Minimum Row Height."},
        {[](OptionsValues& v) { v.SecHelpFile = "/no/such/help.chm"; }, OptionsPage::General, "edtHelpFile",
         "The secondary help file. /no/such/help.chm does not exist."},
        {[](OptionsValues& v) { v.DefaultFromEMailAddress = "office at school"; }, OptionsPage::EMail,
         "edtDefaultFromEMail", "The entered default email address is not a valid email address."},
        {[](OptionsValues& v) { v.Domain = "school.org"; }, OptionsPage::EMail, "edtDomain",
         "The entered email domain name is not valid."},
        {[](OptionsValues& v) { v.SMTPPort = "25a"; }, OptionsPage::EMail, "edtSMTPPort",
         "25a is not a valid SMTP port."},
        {[](OptionsValues& v) { v.SMTPPort = "70000"; }, OptionsPage::EMail, "edtSMTPPort",
         "70000 is not a valid SMTP port."},
        {[](OptionsValues& v) { v.ReportsPath = "/no/such/reports/"; }, OptionsPage::Reports, "diredtReports",
         "/no/such/reports/ is not a valid report path."},
        {[](OptionsValues& v) { v.BackupTimerInterval = "70000"; }, OptionsPage::Data, "edtBackupInterval",
         "70000 is not an unsigned integer value."},
        {[file](OptionsValues& v) { v.DataBackupPath = file + "/backup/"; }, OptionsPage::Data, "diredtBackup",
         file + "/backup/ is not a valid backup path."},
    };
    const QStringList before = folderState(cfg.root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        OptionsValues v = ReadOptionsValues(*cfg);
        // Changes a later step would store, had the check let them through.
        v.StudentTerm = "Pupil";
        v.SecurityEnabled = true;
        v.SitesChanged = true;
        v.Sites.append({"South", root + "/south/"});
        c.edit(v);
        const auto problem = ApplyOptions(v, *cfg, &dm);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(int(problem->page), int(c.page));
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message.toStdString(), c.message.toStdString());
        EXPECT_TRUE(prompts->boxes().isEmpty());
        // This covers the site South as well: its folder must not receive a database when the
        // check fails.
        EXPECT_EQ(folderState(cfg.root()), before);
        EXPECT_EQ(cfg->DataPath, dm.DB.directory());
    }
}

TEST_F(OptionsTest, OkStoresEveryValueAndTheFilesReadItBack) {
    const QString help = root + "/handbook.html";
    // Help file and report folder must exist beforehand, or the checks would refuse them.
    QFile(help).open(QIODevice::WriteOnly);
    QDir().mkpath(root + "/reports");
    OptionsValues v = ReadOptionsValues(*cfg);
    v.SecHelpFile = help;
    v.SecHelpDesc = "Handbook";
    v.Font = {255, "DejaVu Sans", 11};
    v.ShowTips = false;
    v.NoLines = true;
    v.TeachClassMoreThanOnceADay = false;
    v.Interval = "45";
    v.Days = {};
    v.MinColWidth = "60";
    v.MinRowHeight = "24";
    v.SchedulingType = 1;
    v.MaxScheduleTries = "7";
    v.NewClassPostfixFormat = "-n";
    v.ScheduleScript = "%Class%\r\n%Room%";
    v.SecurityEnabled = true;
    v.UsersReadOnly = true;
    v.TentativeUserScheduling = true;
    v.BackupTimerInterval = "15";
    v.DataBackupPath = "";
    v.StudentTerm = "Pupil";
    v.ClassTerm = "  ";
    v.Domain = "@school.org";
    v.DefaultFromEMailAddress = "office@school.org";
    v.SMTPPort = "";
    v.Authentication = true;
    v.EMailLoginID = "office";
    v.EMailPassword = "s3cret!";
    v.ReportsPath = root + "/reports";
    v.SitesChanged = true;
    v.Sites = {{"North", root + "/north"}, {"", ""}, {"South", "  " + root + "/south  "}};
    // Made here so that North counts as an existing folder, while South is left for ApplyOptions
    // to create.
    QDir().mkpath(root + "/north");

    ASSERT_FALSE(ApplyOptions(v, *cfg, &dm).has_value());
    // ApplyOptions writes the port it settled on back into v as text; the file gives the same 25
    // as a number below.
    EXPECT_EQ(v.SMTPPort, "25");
    EXPECT_TRUE(prompts->boxes().isEmpty()) << prompts->texts().join('\n').toStdString();

    const QByteArray ini = readAll(cfg.dataIni());
    // The password may not stand readable in the file, yet it has to come back whole from it, as
    // the check on Mail.EMailPassword shows.
    EXPECT_FALSE(ini.contains("s3cret!"));
    // The comparison uses a second configuration and not cfg, since cfg could show the new values
    // even if nothing had reached the disk.
    TConfig back(cfg.paths());
    WireConfiguration(back);
    back.Load();
    EXPECT_EQ(back.SecHelpFile, help);
    EXPECT_EQ(back.SecHelpDesc, "Handbook");
    EXPECT_EQ(back.Font.Name, "DejaVu Sans");
    EXPECT_EQ(back.Font.Size, 11);
    EXPECT_EQ(back.Font.Color, 255);
    EXPECT_FALSE(back.ShowTips);
    EXPECT_TRUE(back.NoLines);
    EXPECT_FALSE(back.TeachClassMoreThanOnceADay);
    EXPECT_EQ(back.Interval, 45);
    EXPECT_EQ(back.DaysOfWeek, "");
    EXPECT_EQ(back.MinColWidth, 60);
    EXPECT_EQ(back.MinRowHeight, 24);
    EXPECT_EQ(back.SchedulingType, 1);
    EXPECT_EQ(back.MaxScheduleTries, 7);
    EXPECT_EQ(back.NewClassPostfixFormat, "-n");
    // A value in an ini file takes one line, so the line break inside the script has to survive
    // being stored there.
    EXPECT_EQ(back.ScheduleScript, "%Class%\r\n%Room%");
    EXPECT_TRUE(back.UsersReadOnly);
    EXPECT_TRUE(back.TentativeUserScheduling);
    EXPECT_EQ(back.BackupTimerInterval, 15);
    EXPECT_EQ(back.DataBackupPath, cfg->DataPath + "Backup" + QDir::separator());
    EXPECT_EQ(back.StudentTerm, "Pupil");
    EXPECT_EQ(back.ClassTerm, "Class");
    EXPECT_EQ(back.Mail.Domain, "@school.org");
    EXPECT_EQ(back.Mail.SMTPPort, 25);
    EXPECT_TRUE(back.Mail.Authentication);
    EXPECT_EQ(back.Mail.EMailLoginID, "office");
    EXPECT_EQ(back.Mail.EMailPassword, "s3cret!");
    EXPECT_EQ(back.ReportsPath, root + "/reports/");
    // The security switch is in the school's security file at once.
    ASSERT_TRUE(back.Secure);
    EXPECT_TRUE(back.Secure->Enabled);
    // The site list: blank rows dropped, folders trimmed with a separator; the new site's folder
    // was made with a blank database, the existing one left alone.
    EXPECT_EQ(ReadSitesFile(SitesFilePath(cfg->DataPath)),
              (QList<SiteEntry>{{"North", root + "/north/"}, {"South", root + "/south/"}}));
    EXPECT_TRUE(HasDataFiles(root + "/south/"));
    EXPECT_FALSE(QFile::exists(root + "/north/Quorvin.db"));
}

TEST_F(OptionsTest, SitesAreWrittenOnlyWhenTheGridChanged) {
    const QByteArray before = readAll(SitesFilePath(cfg->DataPath));
    OptionsValues v = ReadOptionsValues(*cfg);
    // SitesChanged is left as read, so this list must be ignored even though it differs from the
    // file.
    v.Sites = {{"Other", "/elsewhere/"}};
    ASSERT_FALSE(ApplyOptions(v, *cfg, &dm).has_value());
    EXPECT_EQ(readAll(SitesFilePath(cfg->DataPath)), before);
}

TEST_F(OptionsTest, TurningSecurityOffMakesEverybodyAdministrator) {
    cfg->Secure->Enabled = true;
    cfg->Secure->LoginID = "S1";
    cfg->IsAdministrator = false;
    OptionsValues v = ReadOptionsValues(*cfg);
    ASSERT_TRUE(v.SecurityEnabled);
    v.SecurityEnabled = false;
    ASSERT_FALSE(ApplyOptions(v, *cfg, &dm).has_value());
    const Rights r = CurrentRights();
    EXPECT_FALSE(r.securityOn);
    EXPECT_TRUE(r.administrator);
    // The rights above could be right from memory alone; this proves that the switch was saved.
    TSecure onDisk;
    ASSERT_TRUE(LoadSecurity(onDisk, SecurityFilePath(cfg->DataPath)));
    EXPECT_FALSE(onDisk.Enabled);
}

TEST_F(OptionsTest, ANewEmptyDataFolderGetsACopyOrABlankDatabaseAndIsOpened) {
    // Marks the data of the first folder: 1 room in the new folder means a copy, 0 a blank
    // database.
    dm.DB.exec("INSERT INTO Rooms (RoomID, Description) VALUES ('R1', 'Lab')");
    const QString siteA = cfg->DataPath;
    for (const int answer : {BtnYes, BtnNo}) {
        SCOPED_TRACE(answer);
        const QString target = root + (answer == BtnYes ? "/copy" : "/blank");
        prompts->answer(answer, "There are no data tables in");
        OptionsValues v = ReadOptionsValues(*cfg);
        v.DataPath = target;
        v.StudentTerm = "Pupil";
        ASSERT_FALSE(ApplyOptions(v, *cfg, &dm).has_value()) << prompts->texts().join('\n').toStdString();
        EXPECT_EQ(prompts->boxes().first().text.toStdString(),
                  ("There are no data tables in " + QDir::toNativeSeparators(target + "/") + " Copy data there now?")
                      .toStdString());
        EXPECT_EQ(cfg->DataPath, target + "/");
        EXPECT_EQ(dm.DB.directory(), target + "/");
        EXPECT_EQ(dm.DB.scalar("SELECT count(*) FROM Rooms").toInt(), answer == BtnYes ? 1 : 0);
        // The values of the dialog went to the new folder's settings.
        EXPECT_EQ(IniFile(target + "/Quorvin.Ini").readString("Options", "StudentTerm"), "Pupil");
        EXPECT_TRUE(QFile::exists(SecurityFilePath(target + "/")));
        // Back to the first folder for the next round.
        v = ReadOptionsValues(*cfg);
        // The first folder already has a database, so the way back raises no question and needs no
        // prepared answer.
        v.DataPath = siteA;
        ASSERT_FALSE(ApplyOptions(v, *cfg, &dm).has_value());
        prompts->clear();
    }
}

TEST_F(OptionsTest, AFolderWhoseDatabaseCannotBeUsedIsNeverWrittenOver) {
    const QString target = root + "/broken/";
    QDir().mkpath(target);
    {
        // In a block of its own, so that the file is closed and its bytes are on disk before the
        // state is recorded.
        QFile f(target + "Quorvin.db");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database, but somebody's file");
    }
    const QStringList before = folderState(cfg.root());
    OptionsValues v = ReadOptionsValues(*cfg);
    v.DataPath = target;
    const auto problem = ApplyOptions(v, *cfg, &dm);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(int(problem->page), int(OptionsPage::Data));
    EXPECT_FALSE(problem->message.isEmpty());
    EXPECT_EQ(folderState(cfg.root()), before);
    EXPECT_EQ(dm.DB.directory(), cfg->DataPath);
}

// No value means the text may stay as it is, which differs from a corrected text. From 12a and -5
// the digits remain; abc has none and becomes 0; 9999999999x has ten digits, but the number is
// beyond 32 bits, so it becomes 0 too.
TEST(OptionsEditing, IntegerEditsAreCorrectedAsTyped) {
    struct Case {
        QString typed;
        std::optional<QString> fixed;
    } cases[] = {{"", std::nullopt},  {"42", std::nullopt}, {"12a", "12"},
                 {"-5", "5"},         {"abc", "0"},         {"9999999999x", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(CorrectedUnsignedInteger(c.typed), c.fixed);
    }
    EXPECT_EQ(OptionsIntegerWarning("12a"), "12a is not an unsigned integer value.");
}

// The typed form need not match the display format: 2:15 pm is understood under a 24-hour format
// and shown as 14:15, and 14:05 becomes 02:05 PM. Two blanks count as no entry and are returned
// untouched, while 25:99 and soon are cleared with a warning.
TEST(OptionsEditing, TimesAreRewrittenInTheDisplayFormatOrCleared) {
    const TimeSettings s;
    struct Case {
        QString typed, format, shown, warning;
    } cases[] = {
        {"9:30", "hh:nn", "09:30", ""},
        {"14:05", "hh:nn AMPM", "02:05 PM", ""},
        {"2:15 pm", "hh:nn", "14:15", ""},
        {"  ", "hh:nn", "  ", ""},
        {"25:99", "hh:nn", "", "25:99 is not a valid time."},
        {"soon", "hh:nn", "", "soon is not a valid time."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString warning;
        EXPECT_EQ(NormalizedOptionsTime(c.typed, c.format, s, &warning).toStdString(), c.shown.toStdString());
        EXPECT_EQ(warning.toStdString(), c.warning.toStdString());
    }
}

TEST_F(OptionsTest, TheClassTimeButtonsCheckTheirInputAndMakeSlots) {
    const TimeSettings s;
    OptionsValues v = ReadOptionsValues(*cfg);
    // The last row has its times in order, so that only the interval of 0 can be the reason for
    // the warning.
    struct Case {
        QString start, end, interval, warning;
    } bad[] = {
        {"10:00", "09:00", "30", "The schedule start time must be earlier than the schedule end time."},
        {"", "09:00", "30", "The schedule start time must be earlier than the schedule end time."},
        {"08:00", "09:00", "0", "The schedule interval must be greater than 0."},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.warning.toStdString());
        prompts->clear();
        v.StartTime = c.start;
        v.EndTime = c.end;
        v.Interval = c.interval;
        EXPECT_FALSE(RecreateScheduleTimes(dm, v, s));
        // Just the warning: the question about deleting times must not come up for bad input.
        EXPECT_EQ(prompts->texts(), QStringList{c.warning});
    }
    const auto count = [this] { return dm.DB.scalar("SELECT count(*) FROM ClassTimes").toInt(); };
    // Two hours in steps of 30 minutes give slots at 08:00, 08:30, 09:00 and 09:30; the end time
    // starts none.
    v.StartTime = "08:00";
    v.EndTime = "10:00";
    v.Interval = "30";
    prompts->clear();
    prompts->answer(BtnNo, "delete any existing times");
    ASSERT_TRUE(RecreateScheduleTimes(dm, v, s));
    EXPECT_EQ(prompts->texts().last(), "Schedule times have been re-created.");
    EXPECT_EQ(count(), 4);

    v.Days = {};
    prompts->clear();
    // With no day chosen nothing is done and nothing is said.
    EXPECT_FALSE(AddDailyScheduleTimes(dm, v, s));
    EXPECT_TRUE(prompts->boxes().isEmpty());
    v.Days = {"We", "Mo"};
    ASSERT_TRUE(AddDailyScheduleTimes(dm, v, s));
    EXPECT_EQ(prompts->texts(), QStringList{"Times for selected days added."});
    // The 4 slots from before stay and 2 days add 4 each, so 4 + 8 = 12. Monday has 4, so the
    // earlier slots do not belong to it.
    EXPECT_EQ(count(), 12);
    EXPECT_EQ(dm.DB.scalar("SELECT count(*) FROM ClassTimes WHERE Day = 'Mo'").toInt(), 4);
}

} // namespace
