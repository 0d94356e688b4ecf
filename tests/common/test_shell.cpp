/*
 * Checks how URLs, documents and programs are opened, where special folders lie, which program is
 * registered for a file type, and how the default printer is found. Launches and message boxes go
 * to recording scopes, so each test compares what would have been started or shown. The remaining
 * tests steer the code through environment variables and small files in a temporary folder.
 * EnvScope puts the variables back at the end of each such test, which keeps the tests independent
 * of each other.
 */
#include "core/common/shell.h"
#include "qtprinters.h"
#include "recordinglauncher.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Sets environment variables for a scope and restores them afterwards.
class EnvScope {
public:
    void set(const char* name, const QString& value) {
        // Only the first call for a name saves the old value. A second set of the same name, as in
        // the SpecialFolder test, would otherwise save the test's own value and restore that.
        if (!m_saved.contains(name))
            m_saved.insert(name,
                           qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value.toLocal8Bit());
    }
    ~EnvScope() {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            // An empty optional means the variable did not exist before, so it is removed; setting
            // it to an empty string would be a different state.
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

private:
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};

// Creates missing parent folders and replaces an existing file. A failed ASSERT leaves only this
// helper, so the calling test goes on without the file.
void write(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

TEST(OpenUrl, AsksFirstWhenToldTo) {
    qvtest::PrompterScope p;
    qvtest::LauncherScope l;
    p->answer(BtnNo, "Connect to the Internet now?");
    EXPECT_FALSE(OpenUrl("https://example.org/", true));
    EXPECT_TRUE(l->urls.isEmpty());
    p->answer(BtnYes);
    EXPECT_TRUE(OpenUrl("https://example.org/", true));
    EXPECT_TRUE(OpenUrl("mailto:office@example.org", false));
    // The refused address is absent, and the mail address was opened without a question, so three
    // calls that opened or refused web and mail links leave two entries and two boxes.
    EXPECT_EQ(l->urls, QList<QUrl>({QUrl("https://example.org/"), QUrl("mailto:office@example.org")}));
    EXPECT_EQ(p->boxes().size(), 2);
    EXPECT_EQ(p->boxes()[0].caption, "Confirmation");
}

TEST(OpenUrl, LaunchFailureIsReported) {
    qvtest::PrompterScope p;
    qvtest::LauncherScope l;
    l->succeed = false;
    EXPECT_FALSE(OpenUrl("https://example.org/", false));
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Launch Error");
    EXPECT_EQ(p->boxes()[0].text, "Could not start your Internet browser");
}

TEST(ShellOpen, DocumentsFoldersUrlsAndPrograms) {
    qvtest::PrompterScope p;
    qvtest::LauncherScope l;
    qvtest::TempFolder dir;
    write(dir.file("report.html"), "<html/>");
    write(dir.file("script.sh"), "#!/bin/sh\n", true); // a script is opened, not run
    EXPECT_TRUE(ShellOpen(dir.file("report.html")));
    EXPECT_TRUE(ShellOpen(dir.path()));
    EXPECT_TRUE(ShellOpen(dir.file("script.sh")));
    EXPECT_TRUE(ShellOpen("https://example.org/help"));
    EXPECT_EQ(l->urls.size(), 4);
    EXPECT_EQ(l->urls[0], QUrl::fromLocalFile(dir.file("report.html")));
    EXPECT_EQ(l->urls[3], QUrl("https://example.org/help"));
    EXPECT_TRUE(l->programs.isEmpty());
    // The canonical path is empty when the file does not exist, which skips the program check on
    // such systems. It also resolves links, so the recorded path can be compared as it stands.
    const QString program = QFileInfo("/bin/true").canonicalFilePath();
    if (!program.isEmpty()) {
        EXPECT_TRUE(ShellOpen(program));
        EXPECT_EQ(l->programs, QStringList{program});
    }
    EXPECT_TRUE(p->boxes().isEmpty());
}

TEST(ShellOpen, MissingTargetOrFailureIsReported) {
    qvtest::PrompterScope p;
    qvtest::LauncherScope l;
    qvtest::TempFolder dir;
    // A missing target is reported without reaching the launcher, while the folder below exists
    // and fails in the launcher itself. Both end in the same kind of message.
    const QString missing = dir.file("nothing.pdf");
    EXPECT_FALSE(ShellOpen(missing));
    EXPECT_TRUE(l->urls.isEmpty());
    l->succeed = false;
    EXPECT_FALSE(ShellOpen(dir.path()));
    ASSERT_EQ(p->boxes().size(), 2);
    EXPECT_EQ(p->boxes()[0].caption, "Launch Error");
    EXPECT_EQ(p->boxes()[0].text, "Could not launch " + missing);
    EXPECT_EQ(p->boxes()[1].text, "Could not launch " + dir.path());
}

TEST(ShellOpenParams, SplitsParametersWithoutAShell) {
    qvtest::PrompterScope p;
    qvtest::LauncherScope l;
    // Quotes group words and are dropped, and ";rm" stays an ordinary argument because no shell
    // interprets the line.
    EXPECT_TRUE(ShellOpenParams("editor", "-n \"My File.txt\" ;rm"));
    EXPECT_EQ(l->programs, QStringList{"editor"});
    EXPECT_EQ(l->argumentLists[0], QStringList({"-n", "My File.txt", ";rm"}));
    l->succeed = false;
    EXPECT_FALSE(ShellOpenParams("editor", ""));
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].caption, "Launch Error");
    EXPECT_EQ(p->boxes()[0].text, "Could not launch editor");
}

TEST(SpecialFolder, EndsWithSeparatorAndHonoursOverride) {
    qvtest::TempFolder dir;
    EnvScope env;
    env.set("XDG_CONFIG_HOME", dir.file("config"));
    env.set("XDG_DATA_HOME", dir.file("data"));
    // An empty override counts as none, so the public documents folder falls back to the data
    // home.
    env.set("QUORVIN_PUBLIC_DOCUMENTS", "");
    const QString s = QDir::separator();
    EXPECT_EQ(SpecialFolder(SpecialFolderId::AppData), dir.file("config") + s);
    EXPECT_EQ(SpecialFolder(SpecialFolderId::PublicDocuments), dir.file("data") + s);
    // The override already ends with a slash; the result must still end with exactly one
    // separator.
    env.set("QUORVIN_PUBLIC_DOCUMENTS", dir.file("shared/"));
    EXPECT_EQ(SpecialFolder(SpecialFolderId::PublicDocuments), dir.file("shared") + s);
    const QString docs = SpecialFolder(SpecialFolderId::Documents);
    EXPECT_FALSE(docs.isEmpty());
    EXPECT_TRUE(docs.endsWith(s));
}

TEST(RegisteredProgram, FollowsTheXdgDefaults) {
    qvtest::TempFolder dir;
    EnvScope env;
    env.set("XDG_CONFIG_HOME", dir.file("config"));
    env.set("XDG_CONFIG_DIRS", dir.file("etc"));
    env.set("XDG_DATA_HOME", dir.file("data"));
    // The system folders stay listed: the MIME database itself lives there.
    const QString systemDirs = qEnvironmentVariable("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    env.set("XDG_DATA_DIRS", dir.file("usr") + ":" + systemDirs);
    // Neither other.desktop nor gone.desktop has an entry file, so the lookup must pass over them
    // and arrive at edit.desktop.
    write(dir.file("config/mimeapps.list"),
          "[Added Associations]\ntext/plain=other.desktop;\n"
          "[Default Applications]\ntext/plain=gone.desktop;edit.desktop;\n");
    write(dir.file("data/applications/edit.desktop"),
          "[Desktop Entry]\nType=Application\nName=Edit\nExec=\"/opt/My Edit/edit\" --new %F\n");
    // No default is listed for HTML in mimeapps.list, so this cache in a system data folder has to
    // supply the answer.
    write(dir.file("usr/applications/mimeinfo.cache"), "[MIME Cache]\ntext/html=view.desktop;\n");
    write(dir.file("usr/applications/view.desktop"), "[Desktop Entry]\nExec=viewer --url %u\n");
    // For a quoted Exec only the quoted program is returned, without "--new". The unquoted one
    // below keeps its options and loses just the placeholder %u.
    EXPECT_EQ(RegisteredProgram(".txt"), "/opt/My Edit/edit");
    EXPECT_EQ(RegisteredProgram("txt"), "/opt/My Edit/edit");
    EXPECT_EQ(RegisteredProgram(".html"), "viewer --url");
    EXPECT_EQ(RegisteredProgram(".qvnoext"), "");
    EXPECT_EQ(RegisteredProgram(""), "");
}

TEST(WindowsUserName, MarkersForUnreadableAndBlankNames) {
    EXPECT_EQ(UserNameOrMarker("  jdoe ", true), "jdoe");
    EXPECT_EQ(UserNameOrMarker("   ", true), "Blank");
    EXPECT_EQ(UserNameOrMarker("", true), "Blank");
    EXPECT_EQ(UserNameOrMarker("jdoe", false), "Error");
    // The limit lies between these two rows: 29 characters are accepted and 30 give the error
    // marker.
    EXPECT_EQ(UserNameOrMarker(QString(29, u'x'), true), QString(29, u'x'));
    EXPECT_EQ(UserNameOrMarker(QString(30, u'x'), true), "Error");
    // The name depends on the account running the tests, so only its form can be checked.
    const QString me = WindowsUserName();
    EXPECT_FALSE(me.isEmpty());
    EXPECT_EQ(me, me.trimmed());
}

class DefaultPrinter : public ::testing::Test {
protected:
    // Puts a script in place of lpstat and makes its folder the whole PATH, so a real lpstat
    // cannot be found. The script needs no PATH itself: the shell is named in full, and echo and
    // exit are built into it. Calling it again replaces the script.
    void fakeLpstat(const QByteArray& body) {
        write(m_bin.file("lpstat"), "#!/bin/sh\n" + body, true);
        m_env.set("PATH", m_bin.path());
    }
    qvtest::TempFolder m_bin;
    // Declared after m_bin and so destroyed before it: PATH is restored before the folder object
    // goes.
    EnvScope m_env;
};

TEST_F(DefaultPrinter, ReadsLpstat) {
    qvtest::PrompterScope p;
    fakeLpstat("echo 'system default destination: Office_Laser'\n");
    EXPECT_TRUE(HasDefaultPrinter());
    fakeLpstat("echo 'no system default destination'\n");
    EXPECT_FALSE(HasDefaultPrinter());
    EXPECT_TRUE(p->boxes().isEmpty());
}

TEST_F(DefaultPrinter, FailureShowsTheErrorNumber) {
    qvtest::PrompterScope p;
    // The exit status of lpstat is the number shown in the message. A missing lpstat, in the next
    // test, gives the same result without a message.
    fakeLpstat("exit 3\n");
    EXPECT_FALSE(HasDefaultPrinter());
    ASSERT_EQ(p->boxes().size(), 1);
    EXPECT_EQ(p->boxes()[0].text, "Error: 3");
}

TEST_F(DefaultPrinter, NoPrintingSystemMeansNoPrinter) {
    qvtest::PrompterScope p;
    m_env.set("PATH", m_bin.path()); // no lpstat there
    EXPECT_FALSE(HasDefaultPrinter());
    EXPECT_TRUE(p->boxes().isEmpty());
}

} // namespace
