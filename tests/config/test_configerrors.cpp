/*
 * Breaks the settings files in different ways (missing folder, file in place of a folder, folder
 * in place of a file, no write permission) and checks that the failure ends in one message box,
 * not in an exception or lost values. The tests open a PrompterScope right before the failing
 * call, and expectWriteErrorBox then looks at the boxes it collected. Failed loads are expected to
 * show the same caption as failed saves.
 */
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "configscope.h"
#include "scriptedprompter.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qv;

namespace {

// A failed ASSERT returns from this helper only, so the calling test runs on.
void writeText(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The one box a failed settings write shows.
void expectWriteErrorBox(qvtest::ScriptedPrompter& p, const QString& path) {
    // Stops here on an empty list, since first() below needs at least one box.
    ASSERT_EQ(p.boxes().size(), 1);
    EXPECT_EQ(p.boxes().first().caption, "Write error");
    EXPECT_TRUE(p.boxes().first().text.contains(path)) << p.boxes().first().text.toStdString();
}

} // namespace

TEST(ConfigErrors, UnwritableDataFolderShowsWriteErrorAndKeepsValues) {
    qvtest::ConfigScope c;
    c->StudentTerm = "Pupil";
    c->Interval = 20;
    // The data folder vanished, or is a file: both make the INI unwritable.
    const QString gone = c.root() + "gone" + QDir::separator();
    writeText(c.root() + "afile", "x");
    const QString file = c.root() + "afile" + QDir::separator();
    for (const QString& folder : {gone, file}) {
        qvtest::PrompterScope p;
        c->DataPath = folder;
        c->SaveSettings();
        expectWriteErrorBox(*p, folder + "Quorvin.Ini");
        EXPECT_EQ(c->StudentTerm, "Pupil");
        EXPECT_EQ(c->Interval, 20);
    }
    qvtest::PrompterScope p;
    // DataPath still holds the folder of the loop's last pass, so the expected path starts with
    // file.
    c->SaveOccupancyCheckDate();
    expectWriteErrorBox(*p, file + "Quorvin.Ini");
}

TEST(ConfigErrors, UnreadableDataIniShowsWriteErrorAndKeepsValues) {
    qvtest::ConfigScope c;
    c->StudentTerm = "Pupil";
    c->DaysOfWeek = "Mo,Tu";
    QDir().mkpath(c->DataIniPath()); // a folder where the file should be
    qvtest::PrompterScope p;
    c->LoadSettings();
    expectWriteErrorBox(*p, c->DataIniPath());
    EXPECT_EQ(c->StudentTerm, "Pupil");
    EXPECT_EQ(c->DaysOfWeek, "Mo,Tu");
}

TEST(ConfigErrors, BadUserIniShowsWriteErrorAndKeepsValues) {
    qvtest::ConfigScope c;
    c->LastTable = 5;
    QDir().mkpath(c->UserIniPath);
    {
        qvtest::PrompterScope p;
        c->SaveUserSettings();
        expectWriteErrorBox(*p, c->UserIniPath);
    }
    {
        qvtest::PrompterScope p;
        c->LoadUserDefaults();
        expectWriteErrorBox(*p, c->UserIniPath);
        EXPECT_EQ(c->LastTable, 5);
    }
    // The data folder still resolves: a run never goes on without one.
    ConfigPaths paths = c.paths();
    // With no data folder given, resolving it runs into the user INI, which is a folder here, and
    // has to fall back to a folder below PublicFolder.
    paths.DataPath.clear();
    TConfig d(paths);
    qvtest::PrompterScope p;
    d.ResolveDataPath();
    expectWriteErrorBox(*p, d.UserIniPath);
    EXPECT_EQ(d.DataPath, d.PublicFolder + "Quorvin" + QDir::separator());
}

TEST(ConfigErrors, ReadOnlyFileShowsWriteErrorAndStaysUnchanged) {
    if (geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    qvtest::ConfigScope c;
    writeText(c->DataIniPath(), "[Options]\nStudentTerm=Pupil\n");
    QFile::setPermissions(c->DataIniPath(), QFile::ReadOwner);
    qvtest::PrompterScope p;
    c->SaveSettings();
    expectWriteErrorBox(*p, c->DataIniPath());
    QFile::setPermissions(c->DataIniPath(), QFile::ReadOwner | QFile::WriteOwner);
    // The single key shows that the save added none of its own.
    EXPECT_EQ(IniFile(c->DataIniPath()).keys("Options"), QStringList{"StudentTerm"});
}
