#include "ui/app/fDataMissing.h"
#include "ui/app/program.h"
#include "core/config/config.h"
#include "configscope.h"
#include "core/datastore/datafolder.h"
#include "qtprinters.h"
#include "scriptedprompter.h"
#include "ui/shell/fMain.h"
#include "tempfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Plays the user: answers each "Data missing" dialog in turn and closes the main window once it
// shows. It polls the event loop, so it works inside the program's own modal loops.
class User {
public:
    // Each answer gets the dialog; it returns after clicking its buttons.
    using Answer = std::function<void(TfrmDataMissing&)>;
    explicit User(QList<Answer> answers) : m_answers(std::move(answers)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { act(); });
        m_timer.start(10);
    }
    int dialogs = 0;
    bool mainWindowShown = false;
    bool mainWindowCreated = false;
    QString panel2;

private:
    void act() {
        if (TfrmMain::instance()) mainWindowCreated = true;
        if (auto* dialog = qobject_cast<TfrmDataMissing*>(QApplication::activeModalWidget())) {
            if (dialog == m_current) return;
            m_current = dialog;
            ++dialogs;
            if (!m_answers.isEmpty())
                m_answers.takeFirst()(*dialog);
            else
                dialog->reject();
        } else if (TfrmMain* w = TfrmMain::instance(); w && w->isVisible()) {
            mainWindowShown = true;
            w->close();
        }
    }
    QList<Answer> m_answers;
    QTimer m_timer;
    QPointer<TfrmDataMissing> m_current;
};

qv::ConfigPaths pathsWithData(const qvtest::TempFolder& root, const QString& data) {
    QStandardPaths::setTestModeEnabled(true);
    qv::ConfigPaths paths = qvtest::configPathsUnder(root.path());
    paths.DataPath = root.path() + data;
    QDir().mkpath(paths.DataPath);
    return paths;
}

void click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

QString fileText(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(Startup, EmptyFolderAnsweredWithDefaultReachesTheMainWindow) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    const qv::ConfigPaths paths = pathsWithData(root, "school/");
    User user({[](TfrmDataMissing& d) {
        EXPECT_TRUE(d.btnDefault->isEnabled());
        click(d.btnDefault);
        click(d.OKBtn);
    }});
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_EQ(user.dialogs, 1);
    EXPECT_TRUE(user.mainWindowShown);
    EXPECT_TRUE(qv::HasDataFiles(paths.DataPath));
    // A blank data folder has no class times yet, which the timetable says when it is first built.
    EXPECT_EQ(prompts->texts(), QStringList({"Database created.", "No class times have been setup."}));
    // The backup folder setting is written with the data folder's settings.
    EXPECT_TRUE(fileText(paths.DataPath + "Quorvin.Ini").contains("DataBackupPath=")) << "data INI";
    EXPECT_EQ(TfrmMain::instance(), nullptr);
    EXPECT_FALSE(qv::hasConfig());
}

TEST(Startup, CancellingTheDataQuestionEndsWithoutAWindow) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    const qv::ConfigPaths paths = pathsWithData(root, "school/");
    User user({[](TfrmDataMissing& d) { click(d.CancelBtn); }});
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_EQ(user.dialogs, 1);
    EXPECT_FALSE(user.mainWindowCreated);
    EXPECT_TRUE(prompts->boxes().isEmpty());
    EXPECT_FALSE(qv::HasDataFiles(paths.DataPath));
}

TEST(Startup, AnIncompleteFolderIsAskedAboutAgainAndAChosenFolderIsRecorded) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    qv::ConfigPaths paths = pathsWithData(root, "");
    paths.DataPath.clear(); // the user's own data folder, from the user INI
    const QString empty = root.path() + "empty" + QDir::separator();
    const QString school = root.path() + "school" + QDir::separator();
    QDir().mkpath(empty);
    qv::CreateBlankDataFolder(school);
    User user({[&](TfrmDataMissing& d) {
                   d.diredtDataPath->setText(empty);
                   click(d.OKBtn);
               },
               [&](TfrmDataMissing& d) {
                   EXPECT_TRUE(d.Label1->text().contains(empty)) << d.Label1->text().toStdString();
                   d.diredtDataPath->setText("  " + school.chopped(1) + "  ");
                   click(d.OKBtn);
               }});
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_EQ(user.dialogs, 2);
    EXPECT_TRUE(user.mainWindowShown);
    EXPECT_TRUE(fileText(paths.PersonalFolder + "Quorvin.Ini").contains("DataPath=" + school))
        << fileText(paths.PersonalFolder + "Quorvin.Ini").toStdString();
}

TEST(Startup, AFolderWithDataOpensStraightAway) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    const qv::ConfigPaths paths = pathsWithData(root, "school/");
    qv::CreateBlankDataFolder(paths.DataPath);
    User user({});
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_EQ(user.dialogs, 0);
    EXPECT_TRUE(user.mainWindowShown);
}
