/*
 * Checks how the configuration finds its folders, reads and writes its INI files, and converts
 * older settings. Most tests write files into a temporary folder, load a TConfig over it and
 * compare the fields; the saving tests then read the INI directly or load a second TConfig over
 * the same paths. User settings, such as the data folder and the last table, live in an INI in the
 * personal folder, and shared settings in one in the data folder. The data folder must therefore
 * be resolved before the shared settings can be read.
 */
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "configscope.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

const QChar Sep = QDir::separator();

// Truncates an existing file and creates missing folders. The file is closed when f goes out of
// scope, so the bytes are on disk before the caller loads a configuration.
void writeText(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a caller cannot tell a missing file from an
// empty one.
QByteArray readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One file of this name makes the folder count as a data store. The name is appended directly, so
// the folder must end with a separator.
void makeDataStore(const QString& folder) {
    writeText(folder + "Quorvin.db", "db");
}

// A configuration over a temporary folder without a data folder given for the run, so that
// ResolveDataPath searches as it does at a normal start.
struct Fixture {
    qvtest::TempFolder root;
    // The initialiser reads root, so root must stay declared before paths; members are built in
    // the order of declaration.
    ConfigPaths paths = [this] {
        ConfigPaths p = qvtest::configPathsUnder(root.path());
        p.DataPath.clear();
        QDir().mkpath(p.ProgramFolder);
        return p;
    }();
    // The data folder chosen when nothing else is recorded or found, as the first-run test shows.
    QString publicData() const { return paths.PublicFolder + "Quorvin" + Sep; }
};

} // namespace

TEST(Config, FirstRunTakesEveryDefault) {
    qvtest::PrompterScope prompts;
    Fixture f;
    TConfig c(f.paths);
    c.Load();
    EXPECT_TRUE(prompts->boxes().isEmpty());
    EXPECT_EQ(c.DataPath, f.publicData());
    // The user INI and the data INI share a file name and differ only in folder, so the two paths
    // must not be confused.
    EXPECT_EQ(c.UserIniPath, f.paths.PersonalFolder + "Quorvin.Ini");
    EXPECT_EQ(c.DataIniPath(), f.publicData() + "Quorvin.Ini");
    EXPECT_EQ(c.ProgramIniPath(), f.paths.ProgramFolder + "Quorvin.Ini");
    EXPECT_TRUE(QFileInfo(c.PersonalFolder).isDir());
    EXPECT_TRUE(QFileInfo(c.PublicFolder).isDir());

    EXPECT_EQ(c.Mail.HostAddress, "mail");
    EXPECT_EQ(c.Mail.SMTPPort, 25);
    EXPECT_FALSE(c.Mail.NotifyOnDrop || c.Mail.NotifyOnClassFull || c.Mail.NotifyOnClassEmpty ||
                 c.Mail.UseMAPI || c.Mail.Authentication);
    EXPECT_TRUE(c.Mail.EMailLoginID.isEmpty() && c.Mail.EMailPassword.isEmpty() &&
                c.Mail.DefaultFromEMailAddress.isEmpty() && c.Mail.Domain.isEmpty());
    EXPECT_FALSE(c.NoLines);
    EXPECT_TRUE(c.TeachClassMoreThanOnceADay);
    EXPECT_EQ(c.Font.Color, -2147483640);
    EXPECT_EQ(c.Font.Name, "Tahoma");
    EXPECT_EQ(c.Font.Size, 8);
    EXPECT_TRUE(c.ShowSplash);
    EXPECT_EQ(c.ScheduleScript, "%Class%\r\n{Rm: %Room%\r\n}{Notes: %Notes%}");
    EXPECT_FALSE(c.UsersReadOnly || c.TentativeUserScheduling || c.DefaultDataLocation);
    EXPECT_TRUE(c.SecHelpFile.isEmpty() && c.SecHelpDesc.isEmpty());
    EXPECT_EQ(c.MaxScheduleTries, 10);
    EXPECT_EQ(c.NewClassPostfixFormat, "n");
    EXPECT_EQ(c.MinColWidth, 40);
    EXPECT_EQ(c.MinRowHeight, 20);
    EXPECT_TRUE(c.AutoBackup);
    EXPECT_EQ(c.BackupTimerInterval, 60);
    EXPECT_EQ(c.DataBackupPath, c.DataPath + "Backup" + Sep);
    // Comparing the terms as lists makes a failure print all five values, not just that one of
    // them differs.
    EXPECT_EQ(QStringList({c.StudentTerm, c.ClassTerm, c.InstructorTerm, c.RoomTerm, c.TermTerm}),
              QStringList({"Student", "Class", "Instructor", "Room", "Term"}));
    EXPECT_EQ(c.Language, "English");
    EXPECT_EQ(c.ReportsPath, c.DataPath + "Reports" + Sep);
    // This is day 0 of the day count in which the date is stored, and so stands for "never
    // checked".
    EXPECT_EQ(c.LastClassOccupancyCheckDate, QDate(1899, 12, 30));
    EXPECT_EQ(c.Interval, 30);
    EXPECT_EQ(c.DaysOfWeek, "Su,Mo,Tu,We,Th,Fr,Sa");
    EXPECT_EQ(c.SchedulingType, 0);
    EXPECT_TRUE(c.ShowTips);
    EXPECT_EQ(c.StartingTip, 1);
    EXPECT_EQ(c.LastTable, 0);
    EXPECT_EQ(c.LastTableTab, 0);
    // No LoadSecurity hook is set here, and without one the user counts as an administrator.
    EXPECT_TRUE(c.IsAdministrator);
    EXPECT_TRUE(c.ReportDate.isNull());
    EXPECT_TRUE(c.Is24Hour);
    EXPECT_EQ(c.TimeFormat, "hh:nn");
}

TEST(Config, FirstSaveWritesACompleteDataFolderIni) {
    qvtest::ConfigScope c;
    c->SaveSettings();
    const IniFile ini(c->DataIniPath());
    // The lists are compared in order, so adding, removing or moving a stored setting means
    // changing them here. Keys written elsewhere, such as LastClassOccupancyCheckDate, must not
    // appear.
    EXPECT_EQ(ini.sections(), QStringList({"MailOptions", "Options", "Scheduler", "Settings"}));
    EXPECT_EQ(ini.keys("MailOptions"),
              QStringList({"HostAddress", "SMTPPort", "NotifyOnDrop", "NotifyOnClassFull",
                           "NotifyOnClassEmpty", "UseMAPI", "Authentication", "EMailLoginID", "EMailPassword",
                           "DefaultFromEMailAddress", "Domain"}));
    EXPECT_EQ(ini.keys("Options"), QStringList({"NoLines",
                                                "TeachClassMoreThanOnceADay",
                                                "FontColor",
                                                "FontName",
                                                "FontSize",
                                                "ShowSplash",
                                                "ScheduleScript",
                                                "UsersReadOnly",
                                                "TentativeUserScheduling",
                                                "SecHelpFile",
                                                "SecHelpDesc",
                                                "MaxScheduleTries",
                                                "NewClassPostfixFormat",
                                                "MinColWidth",
                                                "MinRowHeight",
                                                "AutoBackup",
                                                "BackupTimerInterval",
                                                "DataBackupPath",
                                                "StudentTerm",
                                                "ClassTerm",
                                                "InstructorTerm",
                                                "RoomTerm",
                                                "TermTerm",
                                                "Language",
                                                "DefaultDataLocation",
                                                "ReportsPath"}));
    EXPECT_EQ(ini.keys("Scheduler"), QStringList({"Interval", "DaysOfWeek", "SchedulingType"}));
    EXPECT_EQ(ini.readString("Settings", "Build"), "6.044");
    // An INI value takes one line, so line breaks are stored as the text #13#10 and turned back on
    // loading.
    EXPECT_EQ(ini.readString("Options", "ScheduleScript"), "%Class%#13#10{Rm: %Room%#13#10}{Notes: %Notes%}");
    EXPECT_EQ(ini.readString("Options", "FontColor"), "-2147483640");
    // The default reports folder is stored as empty, not as a path, so it is worked out again at
    // each start.
    EXPECT_EQ(ini.readString("Options", "ReportsPath"), "");
    EXPECT_EQ(ini.readString("MailOptions", "EMailPassword"), "");
}

TEST(Config, EverySettingRoundTrips) {
    qvtest::ConfigScope a;
    TConfig& c = *a;
    // The values assigned from here on differ from the defaults checked in the first-run test. A
    // setting that is not written, or not read back, would return its default and fail below.
    c.Mail.UseMAPI = c.Mail.Authentication = true;
    c.Mail.NotifyOnDrop = c.Mail.NotifyOnClassFull = c.Mail.NotifyOnClassEmpty = true;
    c.Mail.DefaultFromEMailAddress = "office@school.example";
    c.Mail.Domain = "school.example";
    c.Mail.EMailLoginID = "office";
    // The equals sign and semicolon have a meaning in INI syntax, and the value must come back
    // with both.
    c.Mail.EMailPassword = "p4ss=w;rd";
    c.Mail.HostAddress = "smtp.school.example";
    c.Mail.SMTPPort = 587;
    c.Font = {255, "DejaVu Sans", 11};
    c.NoLines = true;
    c.TeachClassMoreThanOnceADay = false;
    c.ShowSplash = false;
    c.ScheduleScript = "%Class%\r\n%Room%";
    c.UsersReadOnly = c.TentativeUserScheduling = c.DefaultDataLocation = true;
    c.AutoBackup = false;
    c.SecHelpFile = "/opt/help/extra.html";
    c.SecHelpDesc = "Extra help";
    c.MaxScheduleTries = 25;
    c.NewClassPostfixFormat = "-nn";
    c.MinColWidth = 55;
    c.MinRowHeight = 24;
    // Zero is a valid interval and must be kept; only a negative one falls back to 60, as the test
    // of legacy values shows.
    c.BackupTimerInterval = 0;
    c.DataBackupPath = a.root() + "backups" + Sep;
    // The non-ASCII letter checks that writing and reading use the same encoding.
    c.StudentTerm = QString::fromUtf8("Schüler");
    c.ClassTerm = "Course";
    c.InstructorTerm = "Teacher";
    c.RoomTerm = "Lab";
    c.TermTerm = "Semester";
    c.Language = "French";
    c.Interval = 15;
    c.DaysOfWeek = "Mo,We,Fr";
    c.SchedulingType = 1;
    c.SaveSettings();

    // A fresh object over the same paths has nothing in memory, so what it holds after Load comes
    // from the files or the defaults.
    TConfig d(a.paths());
    d.Load();
    EXPECT_EQ(d.Mail.HostAddress, "smtp.school.example");
    EXPECT_EQ(d.Mail.SMTPPort, 587);
    EXPECT_TRUE(d.Mail.UseMAPI && d.Mail.Authentication && d.Mail.NotifyOnDrop && d.Mail.NotifyOnClassFull &&
                d.Mail.NotifyOnClassEmpty);
    EXPECT_EQ(d.Mail.DefaultFromEMailAddress, "office@school.example");
    EXPECT_EQ(d.Mail.Domain, "school.example");
    EXPECT_EQ(d.Mail.EMailLoginID, "office");
    EXPECT_EQ(d.Mail.EMailPassword, "p4ss=w;rd");
    EXPECT_EQ(d.Font.Color, 255);
    EXPECT_EQ(d.Font.Name, "DejaVu Sans");
    EXPECT_EQ(d.Font.Size, 11);
    EXPECT_TRUE(d.NoLines);
    EXPECT_FALSE(d.TeachClassMoreThanOnceADay || d.ShowSplash || d.AutoBackup);
    EXPECT_EQ(d.ScheduleScript, "%Class%\r\n%Room%");
    EXPECT_TRUE(d.UsersReadOnly && d.TentativeUserScheduling && d.DefaultDataLocation);
    EXPECT_EQ(d.SecHelpFile, "/opt/help/extra.html");
    EXPECT_EQ(d.SecHelpDesc, "Extra help");
    EXPECT_EQ(d.MaxScheduleTries, 25);
    EXPECT_EQ(d.NewClassPostfixFormat, "-nn");
    EXPECT_EQ(d.MinColWidth, 55);
    EXPECT_EQ(d.MinRowHeight, 24);
    EXPECT_EQ(d.BackupTimerInterval, 0);
    EXPECT_EQ(d.DataBackupPath, a.root() + "backups" + Sep);
    EXPECT_EQ(QStringList({d.StudentTerm, d.ClassTerm, d.InstructorTerm, d.RoomTerm, d.TermTerm}),
              QStringList({QString::fromUtf8("Schüler"), "Course", "Teacher", "Lab", "Semester"}));
    EXPECT_EQ(d.Language, "French");
    EXPECT_EQ(d.Interval, 15);
    EXPECT_EQ(d.DaysOfWeek, "Mo,We,Fr");
    EXPECT_EQ(d.SchedulingType, 1);
}

TEST(Config, UserSettingsRoundTrip) {
    Fixture f;
    const QString elsewhere = f.root.path() + "school" + Sep;
    // The chosen folder gets a data store so that ResolveDataPath has reason to keep it.
    makeDataStore(elsewhere);
    {
        TConfig c(f.paths);
        c.Load();
        c.DataPath = elsewhere;
        c.ShowTips = false;
        c.StartingTip = 7;
        c.LastTable = 3;
        c.LastTableTab = 2;
        c.SaveUserSettings();
    }
    TConfig d(f.paths);
    d.Load();
    EXPECT_EQ(d.DataPath, elsewhere);
    EXPECT_FALSE(d.ShowTips);
    EXPECT_EQ(d.StartingTip, 7);
    EXPECT_EQ(d.LastTable, 3);
    EXPECT_EQ(d.LastTableTab, 2);
}

TEST(Config, DataFolderGivenForTheRunIsNotRecordedForTheUser) {
    Fixture f;
    writeText(f.paths.PersonalFolder + "Quorvin.Ini", "[Options]\nDataPath=/srv/school/\n");
    ConfigPaths p = f.paths;
    // Given without a trailing separator, which Load has to add.
    p.DataPath = f.root.path() + "run";
    TConfig c(p);
    c.Load();
    EXPECT_EQ(c.DataPath, f.root.path() + "run" + Sep);
    // The folder in use equals the one given for the run, so the user's recorded folder must
    // survive this save. Writing it here would turn a single run's choice into a permanent one.
    c.SaveUserSettings();
    EXPECT_EQ(IniFile(c.UserIniPath).readString("Options", "DataPath"), "/srv/school/");
    // A folder chosen during the run is the user's choice and is recorded.
    c.DataPath = f.root.path() + "chosen" + Sep;
    c.SaveUserSettings();
    EXPECT_EQ(IniFile(c.UserIniPath).readString("Options", "DataPath"), f.root.path() + "chosen" + Sep);
}

TEST(Config, ResolveDataPath) {
    struct Case {
        const char* name;
        const char* stored; // user INI Options DataPath; nullptr: no key
        bool programData;   // program folder holds a complete Data folder
        bool publicQuorvin; // PublicFolder + "Quorvin" holds a data store
        bool storedHasData;
        const char* expect; // relative to the temporary root
    };
    // A missing key leads to public/Quorvin, while a key that is empty or a lone slash leads to
    // public/Data. A data store in the program's Data folder beats a recorded folder, even one
    // with data. A public data store replaces the recorded folder only if that folder has none of
    // its own.
    const Case cases[] = {
        {"no user INI", nullptr, false, false, false, "public/Quorvin/"},
        {"lone backslash", "\\", false, false, false, "public/Data/"},
        {"lone slash", "/", false, false, false, "public/Data/"},
        {"empty", "", false, false, false, "public/Data/"},
        {"separator added", "ROOT/school", false, false, true, "school/"},
        {"program Data folder wins", "ROOT/school", true, false, true, "program/Data/"},
        {"public data store replaces an empty folder", "ROOT/school", false, true, false, "public/Quorvin/"},
        {"user's own data store is kept", "ROOT/school", false, true, true, "school/"},
    };
    for (const Case& t : cases) {
        Fixture f;
        const QString root = f.root.path();
        auto native = [&](QString rel) { return QDir::toNativeSeparators(root + rel); };
        if (t.stored)
            writeText(f.paths.PersonalFolder + "Quorvin.Ini",
                      "[Options]\nDataPath=" + QString(t.stored).replace("ROOT/", root).toUtf8() + "\n");
        if (t.programData) makeDataStore(f.paths.ProgramFolder + "Data" + Sep);
        if (t.publicQuorvin) makeDataStore(f.publicData());
        if (t.storedHasData) makeDataStore(root + "school" + Sep);
        TConfig c(f.paths);
        // Called without Load: it reads the recorded folder from the user INI itself.
        c.ResolveDataPath();
        EXPECT_EQ(c.DataPath, native(t.expect)) << t.name;
    }
}

TEST(Config, HasDataFilesHookDecidesWhatADataFolderIs) {
    Fixture f;
    QStringList asked;
    TConfig c(f.paths);
    // The hook takes the place of looking for a data file. No such file is written in this test,
    // so the public folder can be chosen only because the hook accepts its name.
    c.Hooks.HasDataFiles = [&](const QString& folder) {
        asked << folder;
        return folder.endsWith("Quorvin" + QString(Sep));
    };
    QDir().mkpath(f.paths.ProgramFolder + "Data");
    writeText(f.paths.PersonalFolder + "Quorvin.Ini",
              "[Options]\nDataPath=" + f.root.path().toUtf8() + "x\n");
    c.ResolveDataPath();
    EXPECT_EQ(c.DataPath, f.publicData());
    // The program's Data folder exists but was refused by the hook. This shows that it was asked
    // about, and that the hook receives folders with a trailing separator.
    EXPECT_TRUE(asked.contains(f.paths.ProgramFolder + "Data" + Sep));
}

TEST(Config, OldSiteListIsRenamed) {
    qvtest::ConfigScope c(false);
    // The file must be in place before ResolveDataPath runs, since that call does the renaming.
    writeText(c.paths().DataPath + "Sites.Dat", "site");
    c->ResolveDataPath();
    EXPECT_EQ(readText(c->DataPath + "Sites.Dt"), "site");
    EXPECT_FALSE(QFile::exists(c->DataPath + "Sites.Dat"));
}

TEST(Config, HideWeekendIsConvertedOnceAndRemoved) {
    struct Case {
        const char* ini;
        const char* days;
    };
    // Any value other than 0 hides the weekend, as the row with 2 shows. Su and Sa are taken out
    // of the stored days, or out of the default week if none are stored: "Mo,Tu,Sa" becomes
    // "Mo,Tu", and "We" stays as it is.
    const Case cases[] = {
        {"[Options]\nHideWeekend=1\n", "Mo,Tu,We,Th,Fr"},
        {"[Options]\nHideWeekend=0\n", "Su,Mo,Tu,We,Th,Fr,Sa"},
        {"[Options]\nHideWeekend=1\n[Scheduler]\nDaysOfWeek=Mo,Tu,Sa\n", "Mo,Tu"},
        {"[Options]\nHideWeekend=2\n[Scheduler]\nDaysOfWeek=Su,Mo\n", "Mo"},
        {"[Options]\nHideWeekend=1\n[Scheduler]\nDaysOfWeek=We\n", "We"},
    };
    for (const Case& t : cases) {
        qvtest::ConfigScope c(false);
        writeText(c.dataIni(), t.ini);
        c->Load();
        EXPECT_EQ(c->DaysOfWeek, t.days) << t.ini;
        EXPECT_FALSE(IniFile(c->DataIniPath()).valueExists("Options", "HideWeekend")) << t.ini;
        // The conversion outlives the key: the next start reads the same days.
        TConfig again(c.paths());
        // The old key is gone by now, so the days can only be right if the first Load also wrote
        // the converted list.
        again.Load();
        EXPECT_EQ(again.DaysOfWeek, t.days) << t.ini;
    }
}

TEST(Config, LegacyAndEmptyValuesTakeTheirDefaults) {
    qvtest::ConfigScope c(false);
    // NotifyOnDrop is missing, so the old AutoNotifyAttendees supplies it. The others are out of
    // range, empty or unreadable: 70000 is above the highest port number, 65535, an interval of 0
    // would give no time steps, and a term of spaces counts as empty.
    writeText(c.dataIni(), "[MailOptions]\nAutoNotifyAttendees=1\nSMTPPort=70000\n"
                           "[Options]\nStudentTerm=\nClassTerm=  \nRoomTerm=Lab\nBackupTimerInterval=-1\n"
                           "[Scheduler]\nInterval=0\nSchedulingType=abc\n");
    c->Load();
    EXPECT_TRUE(c->Mail.NotifyOnDrop);
    EXPECT_EQ(c->Mail.SMTPPort, 25);
    EXPECT_EQ(c->StudentTerm, "Student");
    EXPECT_EQ(c->ClassTerm, "Class");
    EXPECT_EQ(c->RoomTerm, "Lab");
    EXPECT_EQ(c->BackupTimerInterval, 60);
    EXPECT_EQ(c->Interval, 30);
    EXPECT_EQ(c->SchedulingType, 0);
    // NotifyOnDrop written once overrides the old key.
    c->Mail.NotifyOnDrop = false;
    // Saving writes NotifyOnDrop as off. The next load must take that value and not fall back to
    // the old key, or the user could never switch the notice off.
    c->SaveSettings();
    TConfig d(c.paths());
    d.Load();
    EXPECT_FALSE(d.Mail.NotifyOnDrop);
}

TEST(Config, ScheduleScriptLineBreaksAreStoredAsMarkers) {
    qvtest::ConfigScope c;
    // The second script has a lone \n and a lone \r. Both are stored as the same marker pair as
    // \r\n, so the script comes back with uniform line breaks and not exactly as it was set.
    for (const QString& script :
         {QString("%Class%\r\nRoom %Room%\r\n%Notes%"), QString("%Class%\nRoom %Room%\r%Notes%")}) {
        c->ScheduleScript = script;
        c->SaveSettings();
        EXPECT_EQ(IniFile(c->DataIniPath()).readString("Options", "ScheduleScript"),
                  "%Class%#13#10Room %Room%#13#10%Notes%");
        TConfig d(c.paths());
        d.Load();
        EXPECT_EQ(d.ScheduleScript, "%Class%\r\nRoom %Room%\r\n%Notes%");
    }
}

TEST(Config, ReportsPathResolutionAndSaving) {
    // The expected path is relative to the temporary root, while the saved text is the value in
    // the INI, with "ROOT/" replaced where it occurs.
    struct Case {
        const char* name;
        const char* stored; // "ROOT/" is the temporary root
        bool dataReports, programReports;
        const char* expect;
        const char* saved;
    };
    // A recorded folder is used only while it exists. Otherwise the data folder's Reports comes
    // first, then the program's, and the data folder's again if neither exists. That default is
    // saved as empty; other folders are saved in full, without the trailing separator.
    const Case cases[] = {
        {"gone folder, data Reports present", "ROOT/old", true, true, "data/Reports/", ""},
        {"empty, only program Reports", "", false, true, "program/Reports/", "ROOT/program/Reports"},
        {"empty, neither", "", false, false, "data/Reports/", ""},
        {"existing folder kept", "ROOT/mine/", true, true, "mine/", "ROOT/mine"},
        {"existing folder without separator", "ROOT/mine", false, false, "mine/", "ROOT/mine"},
    };
    for (const Case& t : cases) {
        qvtest::ConfigScope c(false);
        const QString root = c.root();
        // The parameter is taken by value because replace changes the string it is called on.
        auto native = [&](QString rel) { return QDir::toNativeSeparators(rel.replace("ROOT/", root)); };
        // Exists in each case, so only the rows that name "mine" find their recorded folder; "old"
        // is never created.
        QDir().mkpath(root + "mine");
        if (t.dataReports) QDir().mkpath(c.paths().DataPath + "Reports");
        if (t.programReports) QDir().mkpath(c->ProgramFolder + "Reports");
        writeText(c.dataIni(), "[Options]\nReportsPath=" + native(t.stored).toUtf8() + "\n");
        c->Load();
        EXPECT_EQ(c->ReportsPath, native(root + t.expect)) << t.name;
        c->SaveSettings();
        EXPECT_EQ(IniFile(c->DataIniPath()).readString("Options", "ReportsPath"), native(t.saved)) << t.name;
    }
}

TEST(Config, OccupancyCheckDateIsStoredAsWholeDays) {
    qvtest::ConfigScope c;
    c->LastClassOccupancyCheckDate = QDate(2024, 5, 17);
    c->SaveOccupancyCheckDate();
    // The number of days from 30 December 1899: 1 January 2024 is 45292, and 17 May comes 137 days
    // later, which gives 45429.
    EXPECT_EQ(IniFile(c->DataIniPath()).readString("Options", "LastClassOccupancyCheckDate"), "45429");
    // Only this one key is written, so saving the date leaves the other shared settings out of the
    // file.
    EXPECT_EQ(IniFile(c->DataIniPath()).keys("Options"), QStringList{"LastClassOccupancyCheckDate"});
    TConfig d(c.paths());
    d.Load();
    EXPECT_EQ(d.LastClassOccupancyCheckDate, QDate(2024, 5, 17));
    EXPECT_EQ(serialFromDate(QDate(1899, 12, 30)), 0);
    // Days before the starting date are negative and are still converted, not treated as missing.
    EXPECT_EQ(dateFromSerial(-1), QDate(1899, 12, 29));
}

TEST(Config, OldIniCopiesMoveToTheirNewPlaces) {
    Fixture f;
    // Naming the data folder here fixes where the program folder's INI has to go.
    f.paths.DataPath = f.root.path() + "data" + Sep;
    QDir().mkpath(f.paths.DataPath);
    QDir().mkpath(f.paths.PersonalFolder);
    writeText(f.paths.LegacyPersonalFolder + "Quorvin.Ini", "[Defaults]\nLastTable=4\n");
    writeText(f.paths.ProgramFolder + "Quorvin.Ini", "[Options]\nRoomTerm=Lab\n");
    TConfig c(f.paths);
    c.Load();
    EXPECT_EQ(c.LastTable, 4);
    EXPECT_EQ(c.RoomTerm, "Lab");
    // The old copies are moved, not copied; one left behind would be found again at the next
    // start.
    EXPECT_FALSE(QFile::exists(f.paths.LegacyPersonalFolder + "Quorvin.Ini"));
    EXPECT_FALSE(QFile::exists(f.paths.ProgramFolder + "Quorvin.Ini"));
    EXPECT_TRUE(QFile::exists(f.paths.DataPath + "Quorvin.Ini"));

    // An existing data-folder INI is not replaced by a program-folder copy.
    writeText(f.paths.ProgramFolder + "Quorvin.Ini", "[Options]\nRoomTerm=Hall\n");
    // LoadSettings is enough to meet the new program-folder copy, and the value from the data
    // folder must still win.
    c.LoadSettings();
    EXPECT_EQ(c.RoomTerm, "Lab");
}

TEST(Config, ClockFormatFollowsTheSettingOrTheLocale) {
    Fixture f;
    f.paths.Is24Hour = false;
    TConfig twelve(f.paths);
    twelve.LoadSettings();
    EXPECT_FALSE(twelve.Is24Hour);
    EXPECT_EQ(twelve.TimeFormat, "hh:nn AMPM");
    // Without a setting the locale of the test machine decides, so the check can only ask that the
    // format agrees with Is24Hour. Both are already set by the constructor, before anything is
    // loaded.
    f.paths.Is24Hour.reset();
    TConfig system(f.paths);
    EXPECT_EQ(system.TimeFormat, system.Is24Hour ? "hh:nn" : "hh:nn AMPM");
}

TEST(Config, LoadAsksSecurityAndScheduleHooks) {
    Fixture f;
    for (bool secured : {false, true}) {
        TConfig c(f.paths);
        bool scheduleMade = false;
        c.Hooks.LoadSecurity = [&](TConfig& cfg) {
            EXPECT_EQ(&cfg, &c);
            EXPECT_FALSE(cfg.DataPath.isEmpty()); // the data folder is known by then
            return secured;
        };
        c.Hooks.LoadSchedule = [&](TConfig&) { scheduleMade = true; };
        // Set to the opposite of what Load should produce, so that a Load that left the field
        // alone would fail. The report date is set for the same reason.
        c.IsAdministrator = secured;
        c.ReportDate = QDate(2020, 1, 1);
        c.Load();
        // A true result from the security hook means that security is in force, so the user is not
        // yet an administrator.
        EXPECT_EQ(c.IsAdministrator, !secured);
        EXPECT_TRUE(scheduleMade);
        EXPECT_TRUE(c.ReportDate.isNull());
    }
}

TEST(Config, ProcessWideAccessor) {
    // Takes out whatever configuration is installed and keeps it, so that the accessor can be
    // tested empty. It is put back in the last line for the tests that follow.
    auto previous = installConfig(nullptr);
    EXPECT_FALSE(hasConfig());
    EXPECT_THROW(config(), std::logic_error);
    {
        qvtest::ConfigScope c;
        EXPECT_EQ(&config(), &*c);
    }
    // The scope puts back what was installed before it, which was nothing.
    EXPECT_FALSE(hasConfig());
    installConfig(previous);
}
