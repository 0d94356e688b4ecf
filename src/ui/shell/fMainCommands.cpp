#include "ui/shell/fMainCommands.h"

#include "ui/common/help.h"
#include "ui/scheduling/fFind.h"
#include "ui/scheduling/fSchedFilter.h"
#include "ui/scheduling/scheduleview.h"
#include "ui/shell/fMain.h"

#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/translate.h"
#include "ui/datamanager/fTables.h"
#include "ui/enrollment/fClassSelector.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>

namespace {

// Commands whose handler exists. A window that lands adds its line here and its handler below.
struct Binding {
    QAction* TfrmMain::*command;
    void (TMainCommands::*handler)();
};

const Binding kBindings[] = {
    {&TfrmMain::Exit1, &TMainCommands::Exit1Click},
    {&TfrmMain::ExportScheduletoCSV1, &TMainCommands::ExportScheduletoCSV1Click},
    {&TfrmMain::ShowAllClasses1, &TMainCommands::ShowAllClasses1Click},
    {&TfrmMain::Filters1, &TMainCommands::Filters1Click},
    {&TfrmMain::FindStudent1, &TMainCommands::FindStudent1Click},
    {&TfrmMain::FindNext1, &TMainCommands::FindNext1Click},
    {&TfrmMain::RefreshSchedule1, &TMainCommands::RefreshSchedule1Click},
    {&TfrmMain::Index1, &TMainCommands::Index1Click},
    {&TfrmMain::Search1, &TMainCommands::Search1Click},
    {&TfrmMain::Secondary1, &TMainCommands::Secondary1Click},
    {&TfrmMain::CommonQuestions1, &TMainCommands::CommonQuestions1Click},
    {&TfrmMain::EmailFeedback1, &TMainCommands::EmailFeedback1Click},
    {&TfrmMain::AddClasses1, &TMainCommands::AddClasses1Click},
    {&TfrmMain::DataManager1, &TMainCommands::DataManager1Click},
};

} // namespace

TMainCommands::TMainCommands(TfrmMain& form) : QObject(&form), m_form(form) {}

void TMainCommands::plugAll() {
    for (const Binding& b : kBindings) {
        auto handler = b.handler;
        m_form.plugCommand(m_form.*b.command, [this, handler] { (this->*handler)(); });
    }
}

void TMainCommands::Exit1Click() {
    m_form.close();
}

// The check mark has already been toggled by the menu; the timetable follows it.
void TMainCommands::ExportScheduletoCSV1Click() {
    QFileDialog* dialog = m_form.SaveDialog1();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    m_form.scheduleView().ExportScheduleToCsv(dialog->selectedFiles().constFirst());
}

void TMainCommands::ShowAllClasses1Click() {
    m_form.RefreshSchedule();
}

void TMainCommands::Filters1Click() {
    if (ShowScheduleFilter(&m_form)) m_form.RefreshSchedule();
}

// Find Student performs Find Next itself; the timetable follows the filter it set.
void TMainCommands::FindStudent1Click() {
    if (FindStudent(&m_form)) m_form.RefreshSchedule();
}

void TMainCommands::FindNext1Click() {
    FindNextStudent();
    m_form.RefreshSchedule();
}

void TMainCommands::RefreshSchedule1Click() {
    m_form.RefreshSchedule();
}

void TMainCommands::DataManager1Click() {
    // The timetable follows what was changed there through the change notices.
    ShowDataManager(&m_form);
}

void TMainCommands::AddClasses1Click() {
    if (ShowClassSelector(&m_form)) m_form.RefreshSchedule();
}

void TMainCommands::Index1Click() {
    qv::ShowHelpContents();
}

void TMainCommands::Search1Click() {
    qv::ShowHelpSearch();
}

void TMainCommands::Secondary1Click() {
    const QString file = m_form.secondaryHelpFile();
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
    const QByteArray link = "mailto:" + feedbackAddress().toUtf8() +
                            "?subject=" + QUrl::toPercentEncoding(QStringLiteral("Quorvin Feedback")) +
                            "&Body=" + QUrl::toPercentEncoding(text);
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

void TMainCommands::EmailFeedback1Click() {
    bool ok = false;
    const QString text =
        QInputDialog::getText(&m_form, QStringLiteral("Enter Message"),
                              QStringLiteral("What is the query or comment you would like to send?"),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok || text.isEmpty()) return;
    qv::ShellOpen(feedbackUrl(text).toString(QUrl::FullyEncoded));
}

void TMainCommands::LangExec(QAction* item) {
    QString name = item->text();
    name.remove(QLatin1Char('&'));
    m_form.SwitchLanguage(name);
}
