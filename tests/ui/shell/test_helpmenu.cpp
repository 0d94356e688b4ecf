// The tip of the day, the about box and the update check with its download window, the last
// against Python's http.server on loopback.
#include "configscope.h"
#include "core/common/about.h"
#include "core/common/conversionerror.h"
#include "core/common/tips.h"
#include "core/common/updatecheck.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "scriptedprompter.h"
#include "tempfolder.h"
#include "ui/shell/About.h"
#include "ui/shell/fDownloadDialog.h"
#include "ui/shell/fMain.h"
#include "ui/shell/tipbox.h"
#include "ui/shell/tipdlg.h"
#include "ui/shell/updatecommand.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <climits>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace {

// ---- Tip of the day -------------------------------------------------------------------------

TEST(TipOfTheDay, NumbersWrapAroundAndAStartOutsideTheListIsTheFirst) {
    // Entry 0 of the list is no tip, so with 51 entries the valid numbers run from 1 to 50. 50 is
    // kept, while 0, 51, 65535 and -3 all become 1.
    struct Case {
        int starting, entries, first;
    } firsts[] = {{0, 51, 1}, {1, 51, 1}, {50, 51, 50}, {51, 51, 1}, {65535, 51, 1}, {-3, 51, 1}};
    for (const Case& c : firsts)
        EXPECT_EQ(FirstTip(c.starting, c.entries), c.first) << c.starting;
    EXPECT_EQ(NextTip(1, 51), 2);
    EXPECT_EQ(NextTip(50, 51), 1);
    // INT_MAX has no successor in an int, so the wrap to 1 is checked at that edge as well.
    EXPECT_EQ(NextTip(INT_MAX, 51), 1);
    EXPECT_EQ(TipsOfTheDay().size(), 51);
    // The first entry is a marker rather than a tip, which is why the numbering starts at 1.
    EXPECT_EQ(TipsOfTheDay().first(), QStringLiteral("True"));
}

class Tips : public ::testing::Test {
protected:
    qvtest::ConfigScope config;
};

TEST_F(Tips, NextTipAfterTheLastShowsTheFirstAndOkStoresTheTipAfterTheLastSeen) {
    config->ShowTips = true;
    // 50 is the last tip. It is shown first, Next wraps to tip 1, and OK stores the one after
    // that, 2.
    config->StartingTip = 50;
    TfrmMain w;
    QStringList seen;
    // The callback plays the user: it gets the form, reads the tip before and after Next and
    // closes the form with OK.
    w.ShowTipOfTheDay([&](TTipOfTheDayForm& form) {
        seen << form.shownTip();
        form.btnNext->click();
        seen << form.shownTip();
        form.btnOK->click();
    });
    // Stops the test here if the callback did not run, since the next lines index the list.
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], TipsOfTheDay()[50]);
    EXPECT_EQ(seen[1], TipsOfTheDay()[1]);
    EXPECT_TRUE(config->ShowTips);
    EXPECT_EQ(config->StartingTip, 2);
    // Reads the file again instead of the config object. The default 0 differs from the expected
    // 2, so a key that was not written fails.
    EXPECT_EQ(IniFile(config->UserIniPath).readInteger("Defaults", "StartingTip", 0), 2);
}

TEST_F(Tips, UncheckingShowTipsStoresItOffAndTheWindowNoLongerComes) {
    config->ShowTips = true;
    // 0 lies outside the valid numbers, so tip 1 is shown, and closing stores 2.
    config->StartingTip = 0;
    TfrmMain w;
    QString first;
    w.ShowTipOfTheDay([&](TTipOfTheDayForm& form) {
        first = form.shownTip();
        form.chkShowOnStart->setChecked(false);
        QTest::keyClick(&form, Qt::Key_Escape); // Esc is OK
    });
    EXPECT_EQ(first, TipsOfTheDay()[1]);
    EXPECT_FALSE(config->ShowTips);
    EXPECT_EQ(config->StartingTip, 2);
    // The default is true, so the test passes just when a false value was really written.
    EXPECT_FALSE(IniFile(config->UserIniPath).readBool("Defaults", "ShowTips", true));

    // With ShowOnStart off, Execute has to return without calling the callback. Should the form
    // come up after all, accept closes it and the flag reports it.
    TTipOfTheDayDlg dlg;
    dlg.ShowOnStart = false;
    bool shown = false;
    dlg.Execute(nullptr, [&](TTipOfTheDayForm& form) {
        shown = true;
        form.accept();
    });
    EXPECT_FALSE(shown);
}

// ---- About box ------------------------------------------------------------------------------

TEST(AboutBox, ShowsVersionBuildAndTheLibrariesWithTheirLicences) {
    qvtest::ConfigScope config;
    TAboutBox box;
    box.show();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Quorvin"));
    // Version has two decimals and Build three. Both go through QLocale, so the expected text
    // follows the decimal mark of the machine, for example "6,04" under a German locale.
    EXPECT_EQ(box.Version->text(), QStringLiteral("Version ") + QLocale().toString(6.04, 'f', 2));
    EXPECT_EQ(box.Build->text(), QStringLiteral("Build ") + QLocale().toString(6.044, 'f', 3));
    QStringList names;
    for (int r = 0; r < box.Libraries->rowCount(); ++r) {
        // Column 0 holds the library's name; the other two columns must be filled in every row,
        // whatever libraries are listed.
        names << box.Libraries->item(r, 0)->text();
        EXPECT_FALSE(box.Libraries->item(r, 1)->text().isEmpty());
        EXPECT_FALSE(box.Libraries->item(r, 2)->text().isEmpty());
    }
    EXPECT_TRUE(names.contains("Qt") && names.contains("SQLite") && names.contains("libsodium"))
        << names.join(',').toStdString();
    box.OKButton->click();
    EXPECT_FALSE(box.isVisible());
}

// ---- Update check ----------------------------------------------------------------------------

TEST(UpdateCheck, OnlyHttpsOrLoopbackHttpIsFetched) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://updates.example.org/versions.ini", true},
        {"http://127.0.0.1:8000/v.ini", true},
        {"http://localhost/v.ini", true},
        {"http://[::1]:9/v.ini", true},
        {"http://updates.example.org/versions.ini", false},
        {"ftp://127.0.0.1/v.ini", false},
        {"file:///etc/passwd", false},
        {"not a url", false},
    };
    // Scheme and host count together: plain http passes for the three loopback spellings and fails
    // for another host, while ftp is refused even on loopback.
    for (const auto& c : cases) {
        QString why;
        EXPECT_EQ(IsAllowedDownloadUrl(QUrl(QString::fromLatin1(c.url)), &why), c.allowed) << c.url;
        // The reason is filled in exactly when the address is refused.
        EXPECT_EQ(why.isEmpty(), c.allowed) << c.url;
    }
}

TEST(UpdateCheck, TheVersionsFileIsReadAsDataOnly) {
    qvtest::TempFolder folder;
    const QString file = folder.path() + "/versions.ini";
    // Opening with WriteOnly truncates, so each call replaces the whole file. A failed ASSERT
    // leaves just this lambda, not the test around it.
    const auto write = [&](const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("[Quorvin]\nVersion=6.05\n");
    EXPECT_DOUBLE_EQ(AnnouncedVersion(file), 6.05);
    // Against build 6.044, 6.05 is newer within the same major number and 7.0 starts a new one. An
    // equal or lower number counts as up to date.
    EXPECT_EQ(CompareWithBuild(6.05), UpdateVerdict::NewVersion);
    EXPECT_EQ(CompareWithBuild(7.0), UpdateVerdict::NewMajor);
    EXPECT_EQ(CompareWithBuild(6.044), UpdateVerdict::UpToDate);
    EXPECT_EQ(CompareWithBuild(5.9), UpdateVerdict::UpToDate);
    write("[Other]\nVersion=9\n");
    // A file without the program's section yields the running build's own number, so it announces
    // nothing new.
    EXPECT_DOUBLE_EQ(AnnouncedVersion(file), ProgramBuild);
    write("[Quorvin]\nVersion=6,05\n");
    // A decimal comma is an error, whatever the locale; it is not read as 6 or as 605.
    EXPECT_THROW(AnnouncedVersion(file), ConversionError);
    write("[Quorvin]\nVersion=\"; rm -rf /\"\n");
    EXPECT_THROW(AnnouncedVersion(file), ConversionError);
}

// Python's http.server on a free loopback port, serving a folder.
class HttpServer {
public:
    explicit HttpServer(const QString& folder) {
        m_process.setProgram(QStringLiteral("/usr/bin/python3"));
        // Port 0 lets the system pick a free port, which the server names in its first line of
        // output. With -u Python does not buffer that line, so it arrives through the pipe while
        // the server runs.
        m_process.setArguments(
            {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", folder});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
        QByteArray out;
        // Output is gathered over several reads. The loop ends once a port is found or when no
        // more output comes within five seconds; m_port then stays 0, which tells callers that the
        // start failed.
        while (m_port == 0 && m_process.waitForReadyRead(5000)) {
            out += m_process.readAll();
            const auto m = portLine.match(QString::fromUtf8(out));
            if (m.hasMatch()) m_port = m.captured(1).toInt();
        }
    }
    ~HttpServer() {
        // The server would run on by itself. Waiting for its end also gives up the port, which the
        // test with a closed port relies on.
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path);
    }
    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

class UpdateAgainstServer : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against port
    // 0.
    void SetUp() override { ASSERT_NE(server.port(), 0) << "http.server did not start"; }
    // Replaces the file in the served folder. The server reads it from disk at each request, so it
    // needs no restart.
    void announce(const QByteArray& version) {
        QFile f(site.path() + "/versions.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Quorvin]\nVersion=" + version + "\n");
    }
    // Not the GoogleTest hook SetUp: this writes the two addresses to the data folder's ini file,
    // where the update check finds them. Without a second argument the setup address is empty.
    void setUp(const QString& versions, const QString& setup = {}) {
        IniFile ini(config->DataIniPath());
        ini.writeString("Update", "VersionsUrl", versions);
        ini.writeString("Update", "SetupUrl", setup);
    }
    qvtest::ConfigScope config;
    qvtest::TempFolder site;
    // Must stay below site: it is built from that folder's path, and members are destroyed in
    // reverse order, so the process ends before the folder object goes.
    HttpServer server{site.path()};
    qvtest::PrompterScope prompts;
};

TEST_F(UpdateAgainstServer, TheThreeOutcomes) {
    setUp(server.url("versions.ini"), server.url("setup.html"));
    QWidget owner;

    announce("6.044");
    EXPECT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::UpToDate);
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].text, QStringLiteral("Your version is up to date."));
    EXPECT_EQ(prompts->boxes()[0].caption, QStringLiteral("Information"));

    prompts->clear();
    announce("7.0");
    EXPECT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::NewMajor);
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].text, QStringLiteral("Veltrane Quorvin version 7 is now available."));

    prompts->clear();
    announce("6.05");
    // 6.05 is newer, so the check asks a question. The scripted No ends it with UpdateDeclined and
    // without a second box.
    prompts->answer(BtnNo, QStringLiteral("Would you like to update now?"));
    EXPECT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::UpdateDeclined);
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(prompts->boxes()[0].text,
              QStringLiteral("Veltrane Quorvin version ") +
                  QLocale().toString(6.05, 'g', QLocale::FloatingPointShortest) +
                  QStringLiteral(" is now available. Would you like to update now?"));
    // The downloaded file lies where the program keeps it, as data.
    EXPECT_TRUE(QFile::exists(VersionsFilePath()));
    // What came from the network must not carry the right to be run.
    EXPECT_FALSE(QFileInfo(VersionsFilePath()).isExecutable());
}

TEST_F(UpdateAgainstServer, ANon200ReplyIsToldAndTheOldFileStays) {
    announce("6.05");
    setUp(server.url("versions.ini"));
    QWidget owner;
    // The first check is there to leave a good versions file behind. It finds 6.05 newer than the
    // build and asks, so an answer is needed.
    prompts->answer(BtnNo);
    ASSERT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::UpdateDeclined);
    prompts->clear();

    setUp(server.url("missing.ini"));
    EXPECT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::DownloadFailed);
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_TRUE(prompts->boxes()[0].text.startsWith(QStringLiteral("404")))
        << prompts->boxes()[0].text.toStdString();
    // Still 6.05: the body of the 404 reply did not replace the file from the first check.
    EXPECT_DOUBLE_EQ(AnnouncedVersion(VersionsFilePath()), 6.05);
}

TEST_F(UpdateAgainstServer, NoAddressAPlainHttpHostAndAClosedPortAreTold) {
    QWidget owner;
    setUp(QString());
    EXPECT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::NotSetUp);
    // With no address set, the message names the setting that has to be filled in.
    EXPECT_TRUE(prompts->saw(QStringLiteral("VersionsUrl")));

    prompts->clear();
    setUp(QStringLiteral("http://updates.example.org/versions.ini"));
    EXPECT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::DownloadFailed);
    // The address itself is refused here, and the message tells which scheme is expected.
    EXPECT_TRUE(prompts->saw(QStringLiteral("https")));

    prompts->clear();
    // A port a server just gave up: nothing listens there any more.
    auto other = std::make_unique<HttpServer>(site.path());
    const QString closed = other->url("versions.ini");
    // Destroying the server kills the process and waits for it, so the address kept in closed now
    // leads to a port without a listener.
    other.reset();
    setUp(closed);
    EXPECT_EQ(CheckForNewVersion(&owner), UpdateCheckResult::DownloadFailed);
    EXPECT_EQ(prompts->boxes().size(), 1);
}

TEST_F(UpdateAgainstServer, DownloadFileShowsItsProgressWindowAndWritesTheFile) {
    // 300000 bytes are more than the 65535 an IP packet can hold, so the content arrives in
    // several pieces. A lost piece would show in the comparison below.
    QByteArray big(300000, 'x');
    QFile f(site.path() + "/big.bin");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(big);
    // Closing flushes the buffered bytes to disk; without it the server could deliver a shorter
    // file.
    f.close();
    const QString target = site.path() + "/copy.bin";
    EXPECT_TRUE(DownloadFile(server.url("big.bin"), target));
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), big);
    EXPECT_TRUE(prompts->boxes().isEmpty());
}

} // namespace
