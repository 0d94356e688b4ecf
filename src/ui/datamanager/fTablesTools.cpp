// The data manager's backup tools (also a backup sent by mail) and Delete All Records. The work itself is the core's
// (BackupData, RestoreData, DeleteAllRows); these handlers ask, choose files and report.
#include "ui/datamanager/fTables.h"

#include "core/common/busycursor.h"
#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/session/backupdata.h"
#include "ui/common/showerror.h"
#include "ui/datamanager/fImportCsv.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/dbnavigator.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/mail/fMail.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QTabWidget>

void TfrmTables::connectTools() {
    connect(BackupData1, &QAction::triggered, this, &TfrmTables::BackupData1Click);
    connect(RestoreData1, &QAction::triggered, this, &TfrmTables::RestoreData1Click);
    connect(ExploreBackupFolder1, &QAction::triggered, this, &TfrmTables::ExploreBackupFolder1Click);
    connect(EmailDataBackup1, &QAction::triggered, this, &TfrmTables::EmailDataBackup1Click);
    connect(DeleteAllRecords1, &QAction::triggered, this, &TfrmTables::DeleteAllRecords1Click);
    for (QAction* a : {BackupData1, RestoreData1, ExploreBackupFolder1, EmailDataBackup1, DeleteAllRecords1})
        setToolAvailable(a, true);
    ConnectImportCsv(*this, m_dm);
}

QFileDialog* TfrmTables::BackupFolderDialog() {
    if (!m_backupDialog) {
        m_backupDialog = new QFileDialog(this);
        m_backupDialog->setObjectName(QStringLiteral("BackupFolderDialog"));
        m_backupDialog->setFileMode(QFileDialog::Directory);
        m_backupDialog->setOption(QFileDialog::ShowDirsOnly);
        m_backupDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return m_backupDialog;
}

QFileDialog* TfrmTables::RestoreDialog() {
    if (!m_restoreDialog) {
        m_restoreDialog = new QFileDialog(this);
        m_restoreDialog->setObjectName(QStringLiteral("RestoreDialog"));
        m_restoreDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_restoreDialog->setFileMode(QFileDialog::ExistingFile);
        m_restoreDialog->setNameFilters(
            {QStringLiteral("ZIP Files (*.ZIP *.zip)"), QStringLiteral("All Files (*)")});
        m_restoreDialog->setDefaultSuffix(QStringLiteral("zip"));
        m_restoreDialog->setOption(QFileDialog::DontUseNativeDialog);
    }
    return m_restoreDialog;
}

void TfrmTables::BackupData1Click() {
    const QString configured = qv::config().DataBackupPath;
    QDir().mkpath(configured);
    QFileDialog* dialog = BackupFolderDialog();
    dialog->setDirectory(configured);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    // The chosen folder is for this backup only; the setting stays.
    const qv::BackupResult r = qv::BackupData(dialog->selectedFiles().constFirst());
    if (r.code == 0)
        qv::MsgBox(QStringLiteral("Data backed up to ") + r.archive + QLatin1Char('.'), qv::MsgIcon::Warning);
    else if (r.code != qv::AlreadyReported)
        qv::MsgBox(QStringLiteral("Error: ") + QString::number(r.code) + QLatin1Char(' ') + r.message,
                   qv::MsgIcon::Warning);
}

void TfrmTables::RestoreData1Click() {
    QFileDialog* dialog = RestoreDialog();
    const QDir previousFolder = dialog->directory();
    dialog->setDirectory(qv::config().DataBackupPath);
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    const QString archive = chosen ? dialog->selectedFiles().constFirst() : QString();
    dialog->setDirectory(previousFolder);
    if (!chosen) return;

    // The restore closes every table; the window lets go of them first and shows the
    // restored rows afterwards.
    if (TDataSource* s = DBNavigator1->dataSource())
        if (qv::TTable* t = s->dataSet();
            t && (t->state() == qv::TTable::State::Edit || t->state() == qv::TTable::State::Insert))
            t->cancel();
    qv::RestoreData(m_dm, archive);
    if (!m_dm.DB.connected()) return;
    PageControl1Change();
    RunShowingErrors([&] {
        m_dm.qryRoomTypes.close();
        m_dm.qryRoomTypes.open();
    });
    m_detail->notifyRowsChanged();
}

void TfrmTables::ExploreBackupFolder1Click() {
    // A folder that no backup has made yet is made, as the backup would.
    QDir().mkpath(qv::config().DataBackupPath);
    qv::ShellOpen(qv::config().DataBackupPath);
}

void TfrmTables::EmailDataBackup1Click() {
    // A fresh backup into the configured folder, then the mail window filled in with it as the
    // attachment; the user sees and may change every field before anything is sent.
    QDir().mkpath(qv::config().DataBackupPath);
    const qv::BackupResult r = qv::BackupData(qv::config().DataBackupPath);
    if (r.code != 0) {
        if (r.code != qv::AlreadyReported)
            qv::MsgBox(QStringLiteral("Error: ") + QString::number(r.code) + QLatin1Char(' ') + r.message,
                       qv::MsgIcon::Warning);
        return;
    }
    qv::MailInteractively(this, qv::config().Mail.SupportEMailAddress, QStringLiteral("Quorvin data"),
                          QStringLiteral("Please enter a detailed description of the problem you are having."),
                          r.archive);
}

void TfrmTables::DeleteAllRecords1Click() {
    TDataSource* source = currentSource();
    qv::TTable* table = source ? source->dataSet() : nullptr;
    if (!table) return;
    const int page = PageControl1->currentIndex();
    const QString name =
        page == 0 ? RadioGroup1->itemText(RadioGroup1->itemIndex()) : PageControl1->tabText(page);
    if (qv::ConfirmBox(QStringLiteral("Delete all records in the") + QLatin1Char(' ') + name +
                           QLatin1Char(' ') + QStringLiteral("table?"),
                       qv::BtnOkCancel) != qv::BtnOk)
        return;
    // A backup first; a failed one has told the user and the deletion goes on as asked.
    qv::BackupData(qv::config().DataBackupPath);
    {
        qv::BusyCursor busy;
        RunShowingErrors([&] {
            if (!table->active()) m_dm.OpenTable(*table);
            if (table->active()) m_dm.DeleteAllRows(*table);
        });
    }
    source->notifyRowsChanged();
}
