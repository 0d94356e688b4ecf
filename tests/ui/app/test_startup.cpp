#include "brokenfolders.h"
#include "configscope.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/datastore/datafolder.h"
#include "qtprinters.h"
#include "scriptedprompter.h"
#include "tempfolder.h"
#include "ui/app/application.h"
#include "ui/app/fDataMissing.h"
#include "ui/app/program.h"
#include "ui/app/programwiring.h"
#include "ui/shell/fMain.h"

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
    // Runs once when the main window shows, before it is closed.
    std::function<void()> onMainWindow;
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
            if (!mainWindowShown && onMainWindow) onMainWindow();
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
    qv::InstallWindowHooks();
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
    qv::InstallWindowHooks();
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
    qv::InstallWindowHooks();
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
    qv::InstallWindowHooks();
    qvtest::TempFolder root;
    const qv::ConfigPaths paths = pathsWithData(root, "school/");
    qv::CreateBlankDataFolder(paths.DataPath);
    User user({});
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_EQ(user.dialogs, 0);
    EXPECT_TRUE(user.mainWindowShown);
}

namespace {

QByteArray bytesOf(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The school's shared settings file is read when its folder is chosen, never written over with
// what the run held before (its backup folder not existing here changes nothing).
TEST(Startup, ChoosingAFolderWithItsOwnSettingsUsesThemAndLeavesTheFileAlone) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    qv::ConfigPaths paths = pathsWithData(root, "empty/");
    const QString school = root.path() + "school" + QDir::separator();
    qv::CreateBlankDataFolder(school);
    {
        QFile ini(school + "Quorvin.Ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("; kept as written\r\n[MailOptions]\r\nHostAddress=smtp.school\r\n[Options]\r\n"
                  "DataBackupPath=/no/such/backup/\r\nShowSplash=0\r\n[Scheduler]\r\nInterval=15\r\n"
                  "DaysOfWeek=Mo,Tu,We\r\n");
    }
    const QByteArray before = bytesOf(school + "Quorvin.Ini");
    User user({[&](TfrmDataMissing& d) {
        d.diredtDataPath->setText(school);
        click(d.OKBtn);
    }});
    QStringList seen;
    user.onMainWindow = [&] {
        const qv::TConfig& c = qv::config();
        seen << c.Mail.HostAddress << c.DaysOfWeek << QString::number(c.Interval) << c.DataPath;
    };
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_TRUE(user.mainWindowShown);
    EXPECT_EQ(seen, QStringList({"smtp.school", "Mo,Tu,We", "15", school}));
    EXPECT_EQ(bytesOf(school + "Quorvin.Ini"), before);
    EXPECT_FALSE(QFile::exists(paths.DataPath + "Quorvin.Ini")) << "nothing written to the folder left";
}

// What is typed is taken as an absolute folder; a folder that does not exist is refused in the
// dialog, and nothing is saved for it.
TEST(Startup, TypedFoldersBecomeAbsoluteAndAMissingOneIsRefused) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    qv::ConfigPaths paths = pathsWithData(root, "");
    paths.DataPath.clear();
    const QString school = root.path() + "school" + QDir::separator();
    qv::CreateBlankDataFolder(school);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(root.path());
    bool stayedOpen = false;
    User user({[&](TfrmDataMissing& d) {
        d.diredtDataPath->setText("nowhere/deeper");
        click(d.OKBtn);
        stayedOpen = d.isVisible();
        d.diredtDataPath->setText("  ./school  ");
        click(d.OKBtn);
    }});
    EXPECT_EQ(qv::RunProgram(paths), 0);
    QDir::setCurrent(previous);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(user.dialogs, 1);
    EXPECT_TRUE(user.mainWindowShown);
    // The refusal comes first; the blank school's "No class times" notice may follow once the
    // main window's first rebuild has run.
    ASSERT_GE(prompts->boxes().size(), 1) << prompts->texts().join(" | ").toStdString();
    EXPECT_TRUE(prompts->boxes()[0].text.contains(root.path() + "nowhere" + QDir::separator() + "deeper"))
        << prompts->boxes()[0].text.toStdString();
    EXPECT_TRUE(prompts->boxes()[0].text.contains("does not exist"));
    EXPECT_FALSE(QFileInfo::exists(root.path() + "nowhere"));
    EXPECT_EQ(qv::IniFile(paths.PersonalFolder + "Quorvin.Ini").readString("Options", "DataPath"), school);
}

// Another workstation holding the data at start-up is waited for or given up, never taken for a
// missing school.
TEST(Startup, DataInUseAtStartIsOfferedRetryOrCancel) {
    for (const int answer : {int(qv::BtnRetry), int(qv::BtnCancel)}) {
        SCOPED_TRACE(answer);
        qvtest::PrompterScope prompts;
        qvtest::TempFolder root;
        const qv::ConfigPaths paths = pathsWithData(root, "school/");
        qv::CreateBlankDataFolder(paths.DataPath);
        qvtest::LockHolder other(paths.DataPath, true);
        prompts->answer(answer, "is in use by another workstation");
        prompts->onBox = [&](const QString&) {
            if (answer == qv::BtnRetry) other.release();
        };
        User user({});
        EXPECT_EQ(qv::RunProgram(paths), 0);
        EXPECT_EQ(user.dialogs, 0);
        EXPECT_EQ(user.mainWindowShown, answer == qv::BtnRetry);
        EXPECT_EQ(prompts->boxes().value(0).caption, "Data in use");
        prompts->onBox = nullptr;
    }
}

// A damaged database is named as such, and Default never puts a blank database in its place.
TEST(Startup, ADamagedDatabaseIsNamedAndNeverReplacedByABlankOne) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root;
    const qv::ConfigPaths paths = pathsWithData(root, "school/");
    {
        QFile db(paths.DataPath + "Quorvin.db");
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.write(QByteArray(4096, 'x'));
    }
    QString label;
    User user({[&](TfrmDataMissing& d) {
        label = d.Label1->text();
        click(d.btnDefault);
        click(d.CancelBtn);
    }});
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_TRUE(label.contains("is damaged and cannot be read")) << label.toStdString();
    EXPECT_FALSE(label.contains("are missing from")) << label.toStdString();
    EXPECT_FALSE(label.contains("Press Default")) << label.toStdString();
    EXPECT_EQ(prompts->texts().size(), 1);
    EXPECT_TRUE(prompts->saw("already exists. Default makes a blank database only in a folder without one."))
        << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(bytesOf(paths.DataPath + "Quorvin.db"), QByteArray(4096, 'x'));
}

// A school whose last write was interrupted opens straight away with that write rolled back.
TEST(Startup, AnInterruptedWriteIsRecoveredAndTheSchoolOpens) {
    qvtest::PrompterScope prompts;
    qvtest::TempFolder root, source;
    const qv::ConfigPaths paths = pathsWithData(root, "school/");
    qv::CreateBlankDataFolder(source.path());
    qvtest::MakeInterruptedWrite(source.path(), paths.DataPath);
    QString rooms;
    User user({});
    user.onMainWindow = [&] {
        qv::TDatabase db;
        db.setDirectory(paths.DataPath);
        db.connect();
        rooms = db.scalar("SELECT group_concat(RoomID) FROM (SELECT RoomID FROM Rooms ORDER BY RoomID)")
                    .toString();
    };
    EXPECT_EQ(qv::RunProgram(paths), 0);
    EXPECT_EQ(user.dialogs, 0);
    EXPECT_TRUE(user.mainWindowShown);
    EXPECT_EQ(rooms, "KEEP1,KEEP2");
}

namespace {

class Throwing : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("the handler broke");
        return QObject::event(e);
    }
};

} // namespace

// An exception escaping an event handler is shown and logged, and the program goes on.
TEST(LastResort, AnEscapedExceptionIsShownLoggedAndSurvived) {
    ASSERT_NE(qobject_cast<qv::TApplication*>(QCoreApplication::instance()), nullptr);
    qvtest::ConfigScope cfg;
    qvtest::PrompterScope prompts;
    Throwing target;
    QEvent event(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&target, &event));
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].icon, qv::MsgIcon::Error);
    EXPECT_TRUE(prompts->boxes()[0].text.contains("the handler broke"));
    EXPECT_TRUE(QString::fromUtf8(bytesOf(cfg->DataPath + "qvErrors.log")).contains("the handler broke"));
    // The next event is handled as usual.
    QEvent next(QEvent::User);
    EXPECT_NO_THROW(QCoreApplication::sendEvent(&target, &next));
    EXPECT_EQ(prompts->boxes().size(), 2);
}
