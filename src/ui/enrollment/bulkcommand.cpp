/*
 * Takes a list file from the user through a bulk enrollment and reports how it ended. The chosen
 * path is read into lines, RunBulkSchedule works through them while a status dialog shows, and the
 * resulting BulkRun then supplies the end message, the summary text and the return value. Every
 * early exit returns false before a summary is built.
 */
#include "ui/enrollment/bulkcommand.h"

#include "ui/common/fStatusDialog.h"
#include "ui/common/filedialogs.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"

#include "core/common/prompter.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/enrollment/bulkschedule.h"
#include "core/enrollment/bulkwishes.h"
#include "core/security/secure.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace qv;

// Runs modally on a stack dialog, so the call returns only once the window is closed, and its
// child widgets go with it.
void ShowBulkSummary(QWidget* owner, const QString& summary) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmBulkSummary"));
    dialog.setWindowTitle(TranslateText(QStringLiteral("Auto Scheduling in Bulk")));
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ApplyProgramFont(&dialog);
    auto* text = new QPlainTextEdit(&dialog);
    text->setObjectName(QStringLiteral("memSummary"));
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setPlainText(summary);
    auto* close = new QPushButton(TranslateText(QStringLiteral("&Close")), &dialog);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* body = new QVBoxLayout(&dialog);
    body->addWidget(text, 1);
    body->addLayout(buttons);
    dialog.resize(620, 420);
    dialog.exec();
}

bool AutoScheduleStudentsInBulk(QWidget* owner) {
    TDM* dm = TDM::instance();
    if (!dm) return false;
    QFileDialog* choose = CsvFileDialog(owner, QFileDialog::AcceptOpen);
    choose->setWindowTitle(TranslateText(QStringLiteral("Select desired student classes CSV file to open")));
    if (choose->exec() != QDialog::Accepted || choose->selectedFiles().isEmpty()) return false;
    const QString path = choose->selectedFiles().constFirst();

    BulkOptions options;
    // The restriction travels in the options: the file is still read whole, and applying the limit
    // is left to the run.
    if (IsOrdinaryUser()) options.onlyStudent = CurrentLoginID();
    BulkRun run;
    // Set only after RunBulkSchedule has returned, so a run cut short by an exception is told
    // apart from one that ended with a result.
    bool ran = false;
    {
        // The inner block ends this dialog's life before the end message and the summary appear.
        TfrmStatusDialog status(owner);
        status.setText(TranslateText(QStringLiteral("Auto Scheduling in Bulk")));
        status.showStatus();
        const BulkWishFile file = ReadBulkWishFile(path);
        if (!file.error.isEmpty()) {
            status.hide();
            MsgBox(file.error + QStringLiteral("\nNothing was enrolled."), MsgIcon::Warning);
            return false;
        }
        RunShowingErrors(
            [&] {
                run = RunBulkSchedule(*dm, file.lines, status, options);
                ran = true;
            },
            MsgIcon::Warning);
    }
    if (!ran) return false;
    // A failed run tells its own error and still goes on to the summary; for other statuses an
    // empty end message means no box.
    if (run.status == BulkRun::Failed) {
        MsgBox(run.error, MsgIcon::Warning);
    } else if (const QString end = BulkEndMessage(run); !end.isEmpty()) {
        MsgBox(end, BulkEndIsWarning(run) ? MsgIcon::Warning : MsgIcon::Information);
    }
    // A list refused as a whole changed nothing, and its message says all there is.
    if (run.status != BulkRun::NoLines && run.status != BulkRun::Duplicates)
        ShowBulkSummary(owner, BulkSummary(run));
    // The status plays no part here: a run that ended as Failed still gives true if it counts an
    // enrolled student.
    return run.count(BulkStudentResult::Enrolled) > 0;
}
