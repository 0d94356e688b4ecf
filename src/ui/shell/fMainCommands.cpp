/*
 * Carries out main-window menu commands, paired with their actions by object name in one static
 * table. A handler calls the timetable view directly, opens a dialog or window over m_parent, or
 * hands a help topic, file or mail link to a helper. The filter and find commands do not redraw
 * anything themselves: they announce a Filter change through the data module, and its listeners
 * react. A saved options dialog and a chosen language leave as signals instead, so the receiver
 * decides what to re-apply.
 */
#include "ui/shell/fMainCommands.h"

#include "ui/shell/fOptions.h"
#include "ui/shell/fSite.h"
#include "ui/common/filedialogs.h"
#include "ui/common/help.h"
#include "ui/datamanager/fTables.h"
#include "ui/enrollment/fClassSelector.h"
#include "ui/records/fAccountsReceivable.h"
#include "ui/records/fAttendance.h"
#include "ui/records/fGradeBook.h"
#include "ui/scheduling/fFind.h"
#include "ui/scheduling/fSchedFilter.h"
#include "ui/scheduling/scheduleview.h"
#include "ui/shell/About.h"
#include "ui/shell/updatecommand.h"

#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

// The strings must equal the object names buildMenus gives its actions; the compiler checks the
// handler pointers but not the names. LangExec cannot be listed, because it takes the clicked
// action and so does not fit the handler type. The table is built on the first call and lives
// until the program ends, so the returned reference stays valid.
const QList<TMainCommands::Binding>& TMainCommands::bindings() {
    // A window that lands adds its line here and its handler below.
    static const QList<Binding> table = {
        {"Exit1", &TMainCommands::Exit1Click},
        {"ExportScheduletoCSV1", &TMainCommands::ExportScheduletoCSV1Click},
        {"ShowAllClasses1", &TMainCommands::ShowAllClasses1Click},
        {"Filters1", &TMainCommands::Filters1Click},
        {"FindStudent1", &TMainCommands::FindStudent1Click},
        {"FindNext1", &TMainCommands::FindNext1Click},
        {"RefreshSchedule1", &TMainCommands::RefreshSchedule1Click},
        {"Index1", &TMainCommands::Index1Click},
        {"Search1", &TMainCommands::Search1Click},
        {"Secondary1", &TMainCommands::Secondary1Click},
        {"CommonQuestions1", &TMainCommands::CommonQuestions1Click},
        {"EmailFeedback1", &TMainCommands::EmailFeedback1Click},
        {"AddClasses1", &TMainCommands::AddClasses1Click},
        {"DataManager1", &TMainCommands::DataManager1Click},
        {"OpenSite1", &TMainCommands::OpenSite1Click},
        {"Options1", &TMainCommands::Options1Click},
        {"About1", &TMainCommands::About1Click},
        {"CheckforNewVersion1", &TMainCommands::CheckforNewVersion1Click},
        {"ManageAttendance1", &TMainCommands::ManageAttendance1Click},
        {"StudentGradebook1", &TMainCommands::StudentGradebook1Click},
        {"AccountsReceivable1", &TMainCommands::AccountsReceivable1Click},
    };
    return table;
}

// The view is kept as a reference and must outlive this object. The parent widget owns this
// object, and m_parent turns null by itself once that widget is destroyed.
TMainCommands::TMainCommands(TScheduleView& view, QWidget* parent)
    : QObject(parent), m_view(view), m_parent(parent) {}

void TMainCommands::announce(qv::DataChanges what) {
    // Without a data module there is nobody to tell, and the change is dropped silently.
    if (qv::TDM* dm = qv::TDM::instance()) dm->Changes.announce(what);
}

void TMainCommands::Exit1Click() {
    // window() climbs to the top-level window, so this also works when the parent is a nested
    // widget. close() sends a close event, which the window may still refuse.
    if (m_parent) m_parent->window()->close();
}

// The check mark has already been toggled by the menu; the timetable follows it.
void TMainCommands::ExportScheduletoCSV1Click() {
    QFileDialog* dialog = CsvFileDialog(m_parent, QFileDialog::AcceptSave);
    // A cancelled dialog writes nothing. The empty check must come before constFirst(), which
    // needs at least one entry.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    m_view.ExportScheduleToCsv(dialog->selectedFiles().constFirst());
}

// The view already follows the check mark the menu toggled.
void TMainCommands::ShowAllClasses1Click() {
    m_view.RefreshSchedule();
}

void TMainCommands::Filters1Click() {
    // No direct refresh is needed: a main window following these notices restarts its rebuild
    // timer on Filter. A false result announces nothing.
    if (ShowScheduleFilter(m_parent)) announce(qv::DataChange::Filter);
}

// Find Student performs Find Next itself; the timetable follows the filter it set.
void TMainCommands::FindStudent1Click() {
    if (FindStudent(m_parent)) announce(qv::DataChange::Filter);
}

void TMainCommands::FindNext1Click() {
    // The search step comes before the notice, because listeners may read the filter as soon as
    // they are told.
    FindNextStudent();
    announce(qv::DataChange::Filter);
}

void TMainCommands::RefreshSchedule1Click() {
    m_view.RefreshSchedule();
}

void TMainCommands::DataManager1Click() {
    ShowDataManager(m_parent);
}

void TMainCommands::OpenSite1Click() {
    // The switch refreshes the main window itself, timetable columns included.
    ShowChooseSite(m_parent);
}

void TMainCommands::Options1Click() {
    if (ShowOptions(m_parent, qv::TDM::instance())) emit optionsSaved();
}

void TMainCommands::ManageAttendance1Click() {
    ShowAttendance(m_parent);
}

void TMainCommands::StudentGradebook1Click() {
    ShowGradeBook(m_parent);
}

void TMainCommands::AccountsReceivable1Click() {
    ShowAccountsReceivable(m_parent);
}

void TMainCommands::AddClasses1Click() {
    ShowClassSelector(m_parent);
}

void TMainCommands::About1Click() {
    TAboutBox box(m_parent);
    box.exec();
}

void TMainCommands::CheckforNewVersion1Click() {
    qv::CheckForNewVersion(m_parent);
}

void TMainCommands::Index1Click() {
    qv::ShowHelpContents();
}

void TMainCommands::Search1Click() {
    qv::ShowHelpSearch();
}

void TMainCommands::Secondary1Click() {
    // A missing configuration gives an empty path, so it ends in the same silent return as an
    // unset or vanished file. The warning below is kept for a file that exists but could not be
    // opened.
    const QString file = qv::hasConfig() ? qv::config().SecHelpFile : QString();
    if (file.isEmpty() || !QFileInfo::exists(file)) return;
    if (!qv::ShellOpen(file))
        qv::MsgBox(qv::TranslateText(QStringLiteral("Could not open")) + QLatin1Char(' ') + file +
                       QLatin1Char('.'),
                   qv::MsgIcon::Warning);
}

void TMainCommands::CommonQuestions1Click() {
    qv::ShowHelpContext(qv::HelpCommonQuestions);
}

QString TMainCommands::feedbackAddress() {
    return QStringLiteral("support@veltrane.example");
}

QUrl TMainCommands::feedbackUrl(const QString& text) {
    // Subject and text are encoded separately before joining, so a character in the text cannot be
    // taken for link syntax: "Hi & bye" becomes "Hi%20%26%20bye", and its ampersand does not start
    // another mail field. Text outside ASCII is encoded as its UTF-8 bytes.
    const QByteArray link = "mailto:" + feedbackAddress().toUtf8() +
                            "?subject=" + QUrl::toPercentEncoding(QStringLiteral("Quorvin Feedback")) +
                            "&Body=" + QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void TMainCommands::EmailFeedback1Click() {
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, QStringLiteral("Enter Message"),
                              QStringLiteral("What is the query or comment you would like to send?"),
                              QLineEdit::Normal, QString(), &ok);
    // Cancelling and confirming an empty line both end here, before a mail link is made.
    if (!ok || text.isEmpty()) return;
    // FullyEncoded keeps the escapes made in feedbackUrl; the default form would turn "%20" back
    // into a space.
    qv::ShellOpen(feedbackUrl(text).toString(QUrl::FullyEncoded));
}

void TMainCommands::LangExec(QAction* item) {
    QString name = item->text();
    // Every ampersand goes, so "&English" becomes the plain "English" that SwitchLanguage compares
    // with.
    name.remove(QLatin1Char('&'));
    emit languageChosen(name);
}
