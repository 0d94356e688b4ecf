// Where the main window meets the settings: the configured terms, language and font at creation,
// the per-user settings at closing, and RefreshControls.
#include "ui/shell/fMain.h"

#include "core/common/display.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/config/translate.h"
#include "core/security/secure.h"
#include "ui/scheduling/plannerwidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>

QString TfrmMain::programFolder() {
    if (qv::hasConfig()) return qv::config().ProgramFolder;
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()) + QDir::separator();
}

QString TfrmMain::dataFolder() {
    return qv::hasConfig() ? qv::config().DataPath : QString();
}

QString TfrmMain::secondaryHelpFile() const {
    return qv::hasConfig() ? qv::config().SecHelpFile : QString();
}

void TfrmMain::applyConfiguration() {
    if (!qv::hasConfig()) return;
    qv::TConfig& c = qv::config();
    const std::pair<QString*, const char*> terms[] = {{&c.StudentTerm, "Student"},
                                                      {&c.ClassTerm, "Class"},
                                                      {&c.InstructorTerm, "Instructor"},
                                                      {&c.RoomTerm, "Room"},
                                                      {&c.TermTerm, "Term"}};
    int empty = 0;
    for (const auto& [term, fallback] : terms) {
        if (!term->isEmpty()) continue;
        *term = qv::TranslateText(QString::fromLatin1(fallback));
        ++empty;
    }
    // Only a data folder that had none of the terms gets them written.
    if (empty == 5) c.SaveSettings();

    QFont f = font();
    if (!c.Font.Name.isEmpty()) f.setFamily(c.Font.Name);
    if (c.Font.Size > 0) f.setPointSize(c.Font.Size);
    setFont(f);
    // A system colour (high bit set) leaves the desktop's text colour alone.
    if ((quint32(c.Font.Color) & 0x80000000u) == 0) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, qv::ColorFromBgr(quint32(c.Font.Color)));
        setPalette(p);
    }
}

void TfrmMain::saveUserSettings() {
    if (qv::hasConfig()) qv::config().SaveUserSettings();
    storeWindowPlacement();
}

namespace {
const QString Placement = QStringLiteral("MainWindow");

QString userIni() {
    return qv::hasConfig() ? qv::config().UserIniPath : QString();
}
} // namespace

void TfrmMain::restoreWindowPlacement() {
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // First time: most of the screen, centred, so the timetable has room.
    QRect wanted(0, 0, avail.width() * 9 / 10, avail.height() * 9 / 10);
    wanted.moveCenter(avail.center());
    bool maximized = false;
    if (const QString ini = userIni(); !ini.isEmpty()) {
        try {
            const qv::IniFile file(ini);
            if (file.valueExists(Placement, QStringLiteral("Width"))) {
                const QRect stored(file.readInteger(Placement, QStringLiteral("Left"), wanted.left()),
                                   file.readInteger(Placement, QStringLiteral("Top"), wanted.top()),
                                   file.readInteger(Placement, QStringLiteral("Width"), wanted.width()),
                                   file.readInteger(Placement, QStringLiteral("Height"), wanted.height()));
                // A place on a screen that is gone (or a broken value) gives way to the default.
                bool onScreen = false;
                for (const QScreen* s : QGuiApplication::screens())
                    onScreen = onScreen || s->availableGeometry().intersects(stored);
                if (onScreen && stored.width() >= 200 && stored.height() >= 150) wanted = stored;
                maximized = file.readBool(Placement, QStringLiteral("Maximized"), false);
            }
        } catch (const qv::IniError&) {
            // Unreadable settings: the default place.
        }
    }
    resize(wanted.size());
    move(wanted.topLeft());
    if (maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmMain::storeWindowPlacement() {
    const QString ini = userIni();
    if (ini.isEmpty()) return;
    // The normal (not maximized) place, so that un-maximizing later returns there.
    // pos() is the frame's corner, the one move() takes back.
    const QRect r = isMaximized() ? normalGeometry() : QRect(pos(), size());
    qv::IniFile file(ini);
    file.writeInteger(Placement, QStringLiteral("Left"), r.left());
    file.writeInteger(Placement, QStringLiteral("Top"), r.top());
    file.writeInteger(Placement, QStringLiteral("Width"), r.width());
    file.writeInteger(Placement, QStringLiteral("Height"), r.height());
    file.writeBool(Placement, QStringLiteral("Maximized"), isMaximized());
}

void TfrmMain::applyLoginState() {
    const qv::Rights r = qv::CurrentRights();
    ApplyRights(r.securityOn, r.loggedIn, r.administrator);
    setStatusPanel(2, r.loggedIn     ? r.loginId
                      : r.securityOn ? qv::TranslateText(QStringLiteral("not logged in"))
                                     : QString());
}

void TfrmMain::RefreshControls() {
    applyLoginState();

    const QString data = dataFolder();
    const bool sites = !data.isEmpty() && QFileInfo::exists(data + QStringLiteral("Sites.Dt"));
    OpenSite1->setVisible(sites);
    N7->setVisible(sites);

    // Once shown, the secondary help command stays until the program restarts.
    const QString secondary = secondaryHelpFile();
    if (!secondary.isEmpty()) {
        const QString description = qv::config().SecHelpDesc;
        Secondary1->setText(description.isEmpty() ? secondary : description);
        Secondary1->setVisible(true);
    }

    if (qv::hasConfig()) {
        const qv::TConfig& c = qv::config();
        StringAlignGrid1->verticalHeader()->setDefaultSectionSize(c.MinRowHeight);
        Planner1->setMinRowHeight(c.MinRowHeight);
        Planner1->setMinColWidth(c.MinColWidth);
    }
    RefreshGrid();
    UpdateTimes();
    RefreshSchedule();
    setWindowTitle(QStringLiteral("Quorvin"));
}
