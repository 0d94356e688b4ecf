// The data manager's SQL files: a new or chosen file in the text editor, a file's rows shown in
// the grid of the "SQL File" entry, a file's statement executed. The refusals and the statement
// are the core's (core/datamanager/sqlfiles.h).
#include "ui/datamanager/fTables.h"

#include "core/common/busycursor.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/config/config.h"
#include "core/datamanager/dataviews.h"
#include "core/datamanager/sqlfiles.h"
#include "core/datastore/datamodule.h"
#include "ui/common/showerror.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/dbnavigator.h"
#include "ui/dbkit/querymodel.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/dbkit/tablegrid.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>

namespace {

// Starts the text editor, with a file when given: the program registered for ".txt", else a
// plain editor of the desktop; "Could not launch" says when there is none.
void startTextEditor(const QStringList& files) {
    QStringList command = QProcess::splitCommand(qv::RegisteredProgram(QStringLiteral(".txt")));
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        if (qv::launcher().startDetached(program, command + files)) return;
    }
    for (const char* editor : {"gnome-text-editor", "gedit", "kate", "mousepad", "xed", "pluma", "featherpad"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!path.isEmpty() && qv::launcher().startDetached(path, files)) return;
    }
    if (!qv::launcher().startDetached(QStringLiteral("notepad"), files))
        qv::CaptionBox(QStringLiteral("Launch Error"), QStringLiteral("Could not launch notepad"), qv::MsgIcon::Error);
}

// The file's text, unless it cannot be read or is of the kind refused here (the user is told).
bool readSqlFile(const QString& file, QString (*refuse)(const QString&), QString* text) {
    QString error;
    if (!qv::ReadSqlFile(file, text, &error)) {
        qv::MsgBox(error, qv::MsgIcon::Warning);
        return false;
    }
    if (const QString refusal = refuse(*text); !refusal.isEmpty()) {
        qv::MsgBox(refusal, qv::MsgIcon::Warning);
        return false;
    }
    return true;
}

} // namespace

void TfrmTables::connectSqlTools() {
    m_sqlModel = new TQueryModel(this);
    SqlGrid1 = new QTableView(tabDetail);
    SqlGrid1->setObjectName(QStringLiteral("SqlGrid1"));
    SqlGrid1->setModel(m_sqlModel);
    SqlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SqlGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    SqlGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->verticalHeader()->defaultSectionSize());
    SqlGrid1->hide();
    if (auto* lay = qobject_cast<QHBoxLayout*>(tabDetail->layout())) lay->addWidget(SqlGrid1, 1);

    connect(NewSQLFile1, &QAction::triggered, this, &TfrmTables::NewSQLFile1Click);
    connect(EditSQLFile1, &QAction::triggered, this, &TfrmTables::EditSQLFile1Click);
    connect(OpenSQLFile1, &QAction::triggered, this, &TfrmTables::OpenSQLFile1Click);
    connect(ExecuteSQLFile1, &QAction::triggered, this, &TfrmTables::ExecuteSQLFile1Click);
    for (QAction* a : {NewSQLFile1, EditSQLFile1, OpenSQLFile1, ExecuteSQLFile1})
        setToolAvailable(a, true);
}

void TfrmTables::showSqlGrid(bool show) {
    if (!SqlGrid1) return;
    if (!show) m_sqlModel->clear();
    SqlGrid1->setVisible(show);
    DBGrid1->setVisible(!show);
}

QFileDialog* TfrmTables::SqlFileDialog() {
    // Made afresh for each choice (a reused dialog keeps its last selection), in the folder
    // chosen last.
    const QString folder = m_sqlDialog ? m_sqlDialog->directory().absolutePath() : qv::config().DataPath;
    delete m_sqlDialog;
    m_sqlDialog = nullptr;
    {
        m_sqlDialog = new QFileDialog(this);
        m_sqlDialog->setObjectName(QStringLiteral("SqlFileDialog"));
        m_sqlDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_sqlDialog->setFileMode(QFileDialog::ExistingFile);
        m_sqlDialog->setNameFilters({QStringLiteral("SQL Files (*.SQL *.sql)"), QStringLiteral("Text Files (*.TXT *.txt)"),
                                     QStringLiteral("All Files (*)")});
        m_sqlDialog->setDefaultSuffix(QStringLiteral("SQL"));
        m_sqlDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_sqlDialog->setDirectory(folder);
    }
    return m_sqlDialog;
}

QString TfrmTables::chooseSqlFile(const QString& title) {
    QFileDialog* dialog = SqlFileDialog();
    dialog->setWindowTitle(title);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    return dialog->selectedFiles().constFirst();
}

void TfrmTables::NewSQLFile1Click() {
    startTextEditor({});
}

void TfrmTables::EditSQLFile1Click() {
    const QString file = chooseSqlFile(QStringLiteral("Edit SQL File"));
    if (!file.isEmpty()) startTextEditor({file});
}

void TfrmTables::OpenSQLFile1Click() {
    if (PageControl1->currentIndex() != 0) PageControl1->setCurrentIndex(0);
    if (PageControl1->currentIndex() != 0) return; // a pending edit kept the user where he was
    if (RadioGroup1->itemIndex() == qv::SqlFileEntry) {
        openSqlFile(); // again: another file
        return;
    }
    RadioGroup1->setItemIndex(qv::SqlFileEntry); // its list selection asks for the file
}

void TfrmTables::openSqlFile() {
    m_sqlModel->clear();
    const QString file = chooseSqlFile(QStringLiteral("Select SQL file to open"));
    if (file.isEmpty()) return;
    QString text;
    if (!readSqlFile(file, qv::RefuseToOpenSql, &text)) return;
    qv::BusyCursor busy;
    RunShowingErrors([&] {
        m_dm.qry.close();
        m_dm.qry.setSql(text);
        m_dm.qry.open();
    });
    m_sqlModel->load(m_dm.qry);
    SqlGrid1->resizeColumnsToContents();
}

void TfrmTables::ExecuteSQLFile1Click() {
    const QString file = chooseSqlFile(QStringLiteral("Select SQL file to execute"));
    if (file.isEmpty()) return;
    QString text;
    if (!readSqlFile(file, qv::RefuseToExecuteSql, &text)) return;
    if (!postPending(currentSource())) return;
    {
        qv::BusyCursor busy;
        RunShowingErrors([&] { qv::ExecuteSqlText(m_dm, text); });
    }
    // Every table was closed: the page shown opens its tables again.
    PageControl1Change();
    RunShowingErrors([&] { m_dm.qryRoomTypes.open(); });
    if (TDataSource* shown = currentSource()) shown->notifyRowsChanged();
}
