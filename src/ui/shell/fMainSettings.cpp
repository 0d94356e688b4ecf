// Where the main window meets the settings: the configured terms, language and font at creation,
// the per-user settings at closing, and RefreshControls.
#include "ui/shell/fMain.h"

#include "core/common/display.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "ui/scheduling/plannerwidget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>

namespace {

// Security arrives with the login; until then it is off and every user is an administrator.
struct SecurityState {
    bool on = false;
    bool loggedIn = false;
};
SecurityState securityState() {
    return {};
}

} // namespace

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
}

// The translation of the window itself arrives with the language files' reader; the choice is
// stored now so that every window opened later uses it.
void TfrmMain::SwitchLanguage(const QString& name) {
    if (!qv::hasConfig()) return;
    qv::config().Language = name;
    qv::config().SaveSettings();
}

void TfrmMain::RefreshControls() {
    const SecurityState security = securityState();
    ApplyRights(security.on, security.loggedIn, qv::hasConfig() ? qv::config().IsAdministrator : true);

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
