/*
 * Turns a help context or a page name into a local HTML file and opens it. The pages live in the
 * program's resources; asking for one of them brings the whole set in the cache folder up to date,
 * and the path then goes to ShellOpen. The three Show functions share this route and return its
 * result. The resources have to be registered before the first lookup, which HelpPageFile sees to
 * itself.
 */
#include "ui/common/help.h"

#include "core/common/shell.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

// The resources live in a static library; registering them by hand keeps the linker from
// dropping them.
static void initResources() {
    // Kept outside the namespaces below, because the macro declares a function that has to be
    // found at global scope.
    Q_INIT_RESOURCE(resources);
}

namespace qv {
namespace {

const char kHelpResources[] = ":/help/";

// Falls back to the temporary folder when the platform names no cache folder. The result ends in a
// slash, so a page name can be appended directly.
QString helpFolder() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (base.isEmpty()) base = QDir::tempPath() + QStringLiteral("/quorvin");
    return base + QStringLiteral("/help/");
}

// Writes every page whose text differs from the copy on disk; the pages link to each other, so
// they are written out together.
bool writePages(const QString& folder) {
    if (!QDir().mkpath(folder)) return false;
    QDirIterator it(QString::fromLatin1(kHelpResources), QDir::Files);
    while (it.hasNext()) {
        it.next();
        QFile source(it.filePath());
        if (!source.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = source.readAll();
        const QString target = folder + it.fileName();
        QFile existing(target);
        // A repeated call reads and compares but writes nothing. A missing file fails to open and
        // so goes on to the write.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == text) continue;
        // Closed first, since some systems refuse to replace a file that is still open.
        existing.close();
        // QSaveFile writes to a temporary file and moves it into place on commit, so a failed or
        // short write leaves the previous page whole.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) return false;
    }
    return true;
}

bool showPage(const QString& page) {
    // A page that could not be written out fails to launch and says so.
    const QString file = HelpPageFile(page);
    return ShellOpen(file.isEmpty() ? helpFolder() + page : file);
}

} // namespace

QString HelpPageFile(const QString& page) {
    // The static's initialiser runs once, on the first call; the comma expression gives it a value
    // to hold.
    static const bool registered = (initResources(), true);
    Q_UNUSED(registered);
    // An unknown page returns empty here, before the disk is touched.
    if (!QFile::exists(QString::fromLatin1(kHelpResources) + page)) return {};
    const QString folder = helpFolder();
    if (!writePages(folder)) return {};
    return folder + page;
}

QString HelpPageForContext(int context) {
    switch (context) {
    case HelpDataViews:
        return QStringLiteral("dataviews.html");
    case HelpMainWindow:
        return QStringLiteral("mainwindow.html");
    case HelpClassSelector:
        return QStringLiteral("enrollment.html");
    case HelpSelectSchedule:
        return QStringLiteral("schedules.html");
    case HelpScheduleFilter:
        return QStringLiteral("filter.html");
    case HelpFindStudent:
        return QStringLiteral("findstudent.html");
    case HelpManageAvailability:
        return QStringLiteral("availability.html");
    // Contexts may share a page: 207, 195 and 205 all open records.html.
    case HelpAttendance:
    case HelpGradeBook:
    case HelpAccountsReceivable:
        return QStringLiteral("records.html");
    case HelpCommonQuestions:
        return QStringLiteral("questions.html");
    case HelpChangePassword:
        return QStringLiteral("password.html");
    case HelpLogin:
        return QStringLiteral("login.html");
    case HelpReporting:
    case HelpCustomReporting:
        return QStringLiteral("reports.html");
    case HelpReportDesigner:
        return QStringLiteral("reportdesigner.html");
    case HelpOptions:
    case HelpOptionsGeneral:
    case HelpOptionsSchedule:
    case HelpOptionsSites:
    case HelpOptionsData:
    case HelpOptionsTerms:
    case HelpOptionsMail:
        return QStringLiteral("options.html");
    default:
        return QStringLiteral("index.html");
    }
}

bool ShowHelpContents() {
    return showPage(QStringLiteral("index.html"));
}
bool ShowHelpSearch() {
    return showPage(QStringLiteral("search.html"));
}
bool ShowHelpContext(int context) {
    return showPage(HelpPageForContext(context));
}

} // namespace qv
