// The site list "Sites.Dt" and switching the program to another site's data folder.
#include "configscope.h"
#include "core/config/inifile.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/security/secure.h"
#include "core/security/securityfile.h"
#include "core/session/opendatabase.h"
#include "core/session/sites.h"
#include "core/session/wiring.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Checks the site list on two levels. The SitesFile tests write and read Sites.Dt in a temporary
// folder and pin down its bytes and how it is parsed. SiteSwitchTest then uses such a list:
// SwitchSite takes an index into the list of the current data folder, and on success configuration
// and database both move to the chosen site. Login, data manager and main window are replaced by
// callbacks that count their calls, so a test can tell how far a switch went.
QByteArray readAll(const QString& file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeAll(const QString& file, const QByteArray& data) {
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

TEST(SitesFile, WritesTheTitleLineAndReadsEverySiteBack) {
    qvtest::TempFolder dir;
    // Chosen to strain the format: a tab, which also separates fields, quotes, blanks at the ends
    // and a letter outside ASCII.
    const QList<SiteEntry> sites{{"North", "/srv/north/"},
                                {"Tab\there", "/srv/with tab\t/"},
                                {"Say \"hi\"", " /srv/blank around/ "},
                                {"Zürich", ""}};
    ASSERT_TRUE(WriteSitesFile(dir.file("Sites.Dt"), sites));
    const QByteArray bytes = readAll(dir.file("Sites.Dt"));
    // Each field ends with a tab, the last one too, and each line with CR LF; the title line and 4
    // sites make 5 line ends.
    EXPECT_TRUE(bytes.startsWith("Site\tNetwork Path\t\r\nNorth\t/srv/north/\t\r\n")) << bytes.constData();
    EXPECT_EQ(bytes.count("\r\n"), 5);
    // A reader trims blanks around fields, so only the inner text of the third folder comes back.
    QList<SiteEntry> expected = sites;
    expected[2].folder = expected[2].folder.trimmed();
    const QList<SiteEntry> back = ReadSitesFile(dir.file("Sites.Dt"));
    ASSERT_EQ(back.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back[i].name.toStdString(), sites[i].name.toStdString());
        EXPECT_EQ(back[i].folder.toStdString(), (i == 2 ? QString("/srv/blank around/") : sites[i].folder).toStdString());
    }
}

TEST(SitesFile, MalformedLinesGiveWhatTheyHoldAndNothingCrashes) {
    qvtest::TempFolder dir;
    // The first line is dropped as the title whatever it says, and LF alone ends a line as well as
    // CR LF. A line without a tab is a name with no folder. A quote that is never closed takes in
    // the tab after it, so the whole line becomes the name, quote included. Blanks around fields
    // are trimmed and a third field is ignored.
    struct Case {
        QByteArray file;
        QStringList names;
        QStringList folders;
    } cases[] = {
        {"Site\tNetwork Path\t\r\n", {}, {}},
        {"", {}, {}},
        {"title only, no line break", {}, {}},
        {"T\nA\t/a/\nNoTabAtAll\n\t/nameless/\n", {"A", "NoTabAtAll", ""}, {"/a/", "", "/nameless/"}},
        {"T\r\n\"open quote\t/x/\r\n  spaced  \t  /y/  \t extra\t\r\n", {"\"open quote\t/x/", "spaced"}, {"", "/y/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.constData());
        writeAll(dir.file("Sites.Dt"), c.file);
        const QList<SiteEntry> got = ReadSitesFile(dir.file("Sites.Dt"));
        QStringList names, folders;
        for (const SiteEntry& s : got) {
            names << s.name;
            folders << s.folder;
        }
        EXPECT_EQ(names.join('|').toStdString(), c.names.join('|').toStdString());
        EXPECT_EQ(folders.join('|').toStdString(), c.folders.join('|').toStdString());
    }
    EXPECT_TRUE(ReadSitesFile(dir.file("none.Dt")).isEmpty());
}

// The program works on site A; its site list names a missing folder, a folder without data and
// site B, whose settings, security file and database differ from A's.
class SiteSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallCoreHooks();
        WireConfiguration(*cfg);
        CreateBlankDataFolder(cfg->DataPath);
        siteB = cfg.root() + "/siteB/";
        CreateBlankDataFolder(siteB);
        QDir().mkpath(siteB + "MyReports/");
        IniFile(siteB + "Quorvin.Ini").writeString("Options", "ReportsPath", siteB + "MyReports/");
        IniFile(siteB + "Quorvin.Ini").writeString("Options", "StudentTerm", "Pupil");
        QDir().mkpath(cfg.root() + "/empty/");
        // The tests use the positions: 0 is missing, 1 exists without data and lacks the final
        // separator, 2 is site B, 3 is Blank.
        WriteSitesFile(SitesFilePath(cfg->DataPath), {{"Gone", cfg.root() + "/gone/"},
                                                      {"Empty", cfg.root() + "/empty"},
                                                      {"B", siteB},
                                                      {"Blank", ""}});
        OpenDatabase(dm);
        ASSERT_TRUE(dm.DB.connected());
        siteA = cfg->DataPath;
        // The answer is read when the callback runs, so a test can still change loginAnswer after
        // SetUp.
        steps.Login = [this] {
            ++logins;
            return loginAnswer;
        };
        steps.OpenDataManager = [this] { ++dataManagers; };
        steps.RefreshMainWindow = [this] { ++refreshes; };
    }
    void TearDown() override { OpenDatabaseHooks::get().RefreshMainWindow = nullptr; }

    void secureSiteB() {
        TSecure on;
        on.Enabled = true;
        CreateSecurityFile(SecurityFilePath(siteB));
        ASSERT_TRUE(SaveSecurity(on, SecurityFilePath(siteB)));
    }

    qvtest::ConfigScope cfg;
    qvtest::PrompterScope prompts;
    TDM dm;
    QString siteA, siteB;
    SiteSwitchSteps steps;
    int logins = 0, dataManagers = 0, refreshes = 0;
    bool loginAnswer = false;
};

TEST_F(SiteSwitchTest, AFolderThatIsMissingOrHoldsNoDataKeepsTheCurrentSite) {
    // The list runs from 0 to 3; 7 and -1 point outside it and must keep the current site too.
    struct Case {
        int index;
        QString says;
    } cases[] = {{0, "Directory: " + QDir::toNativeSeparators(cfg.root() + "/gone/") + " does not exist."},
                 {1, "There are no data files in: " + QDir::toNativeSeparators(cfg.root() + "/empty/")},
                 {3, "Directory:  does not exist."},
                 {7, ""},
                 {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        prompts->clear();
        EXPECT_EQ(SwitchSite(dm, c.index, steps), SiteSwitch::Stay);
        EXPECT_EQ(prompts->texts().join("\n").toStdString(), c.says.toStdString());
        EXPECT_EQ(cfg->DataPath, siteA);
        EXPECT_EQ(dm.DB.directory(), siteA);
    }
    EXPECT_EQ(refreshes + logins + dataManagers, 0);
}

TEST_F(SiteSwitchTest, SwitchingChangesSettingsDatabaseStampsAndMainWindow) {
    EXPECT_EQ(SwitchSite(dm, 2, steps), SiteSwitch::Switched);
    EXPECT_EQ(cfg->DataPath, siteB);
    EXPECT_EQ(cfg->ReportsPath.toStdString(), (siteB + "MyReports/").toStdString());
    EXPECT_EQ(cfg->StudentTerm, "Pupil");
    EXPECT_EQ(dm.DB.directory(), siteB);
    // The new site's database was opened through the whole open sequence: this user is stamped in.
    EXPECT_EQ(dm.DB.scalar("SELECT count(*) FROM Users WHERE LastIn IS NOT NULL").toInt(), 1);
    // Site B has no classes yet, which brings this message and opens the data manager.
    EXPECT_EQ(prompts->texts(), QStringList{"There is no data set up for this location."});
    EXPECT_EQ(dataManagers, 1);
    EXPECT_EQ(logins, 0);
    EXPECT_GE(refreshes, 1);
}

TEST_F(SiteSwitchTest, WithSecurityOnAtTheNewSiteSomebodyMustLogInThere) {
    secureSiteB();
    // loginAnswer is still false: the result is Stay although the data folder has already changed,
    // and the data manager is not opened.
    EXPECT_EQ(SwitchSite(dm, 2, steps), SiteSwitch::Stay);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(dataManagers, 0);
    EXPECT_TRUE(SecurityOn());
    EXPECT_FALSE(CurrentRights().loggedIn);
    EXPECT_EQ(cfg->DataPath, siteB); // the database is open there; nobody may act on it yet
    EXPECT_EQ(dm.DB.directory(), siteB);

    // With classes there is no warning, but still a login.
    dm.DB.exec("INSERT INTO Classes (Class, Capacity, Days, StartTime, EndTime) VALUES ('C', 5, 'Mo', "
               "'09:00:00', '10:00:00')");
    // The current folder is now B, so the next index is looked up in B's own list, where B stands
    // at 0.
    WriteSitesFile(SitesFilePath(siteB), {{"B", siteB}});
    prompts->clear();
    loginAnswer = true;
    EXPECT_EQ(SwitchSite(dm, 0, steps), SiteSwitch::Switched);
    EXPECT_EQ(logins, 2);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_F(SiteSwitchTest, SiteNamesComeFromTheCurrentDataFolder) {
    QStringList names{"stale"};
    LoadSiteNames(names);
    // The old content is replaced, not added to, and sites that cannot be opened are listed too.
    EXPECT_EQ(names.join(',').toStdString(), "Gone,Empty,B,Blank");
    // SetUp wrote no site list for B, so the names must become empty instead of staying those of
    // A.
    cfg->DataPath = siteB;
    LoadSiteNames(names);
    EXPECT_TRUE(names.isEmpty());
}

} // namespace
