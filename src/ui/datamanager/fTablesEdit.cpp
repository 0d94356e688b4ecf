// The data manager's row tools: Copy, Cut and Paste of grid rows, Delete Selected Records, the
// table as a CSV file and Re-index. The work is the core's (core/datamanager/tabletools.h);
// these handlers ask, choose files and report.
#include "ui/datamanager/fTables.h"

#include "core/common/busycursor.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/datamanager/dataviews.h"
#include "core/datamanager/tabletools.h"
#include "core/datastore/datamodule.h"
#include "ui/common/showerror.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/dbnavigator.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/dbkit/tablegrid.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTabWidget>

using qv::TTable;

// Needs the actions built by then. Registering them is what lets updateMenus enable them.
void TfrmTables::connectEditTools() {
    connect(Copy1, &QAction::triggered, this, &TfrmTables::Copy1Click);
    connect(Cut1, &QAction::triggered, this, &TfrmTables::Cut1Click);
    connect(Paste1, &QAction::triggered, this, &TfrmTables::Paste1Click);
    connect(DeleteSelectedRecords1, &QAction::triggered, this, &TfrmTables::DeleteSelectedRecords1Click);
    connect(Exporttocsv1, &QAction::triggered, this, &TfrmTables::Exporttocsv1Click);
    connect(ReindexTable1, &QAction::triggered, this, &TfrmTables::ReindexTable1Click);
    for (QAction* a : {Copy1, Cut1, Paste1, DeleteSelectedRecords1, Exporttocsv1, ReindexTable1})
        setToolAvailable(a, true);
}

// Brings the table to rest before a tool works on it. Unlike settlePending it asks nothing: a
// changed record is posted and an unchanged one is cancelled, so a new row with nothing typed
// disappears. False means that the typed text was refused or the post failed, and the callers then
// stop.
bool TfrmTables::postPending(TDataSource* source) {
    TTable* t = source ? source->dataSet() : nullptr;
    if (!t || !t->active()) return true;
    if (!source->updateRecord()) return false;
    if (t->state() != TTable::State::Edit && t->state() != TTable::State::Insert) return true;
    return RunShowingErrors([t] {
        if (t->modified())
            t->post();
        else
            t->cancel();
    });
}

// Works on the Detail grid alone and does nothing without a selection. The ids are read after
// postPending, so a record just typed is already stored when its line is made.
void TfrmTables::Copy1Click() {
    TTable* t = m_detail->dataSet();
    if (PageControl1->currentIndex() != 0 || !t || !t->active() || !postPending(m_detail)) return;
    const QList<qint64> ids = DBGrid1->selectedRowIds();
    if (ids.isEmpty()) return;
    QString text;
    // When making the lines fails, the clipboard keeps its former content.
    if (RunShowingErrors([&] { text = qv::RecordLines(*t, ids); })) QGuiApplication::clipboard()->setText(text);
    m_detail->notifyRowsChanged();
}

// Unlike DeleteSelectedRecords1Click this asks no question, as the rows can be pasted back from
// the clipboard.
void TfrmTables::Cut1Click() {
    TTable* t = m_detail->dataSet();
    if (PageControl1->currentIndex() != 0 || !t || !t->active() || !postPending(m_detail)) return;
    const QList<qint64> ids = DBGrid1->selectedRowIds();
    if (ids.isEmpty()) return;
    // The lines are on the clipboard before any row goes, and the rows go all together or not
    // at all: nothing cut is ever lost.
    QString text;
    if (!RunShowingErrors([&] { text = qv::RecordLines(*t, ids); })) return;
    QGuiApplication::clipboard()->setText(text);
    RunShowingErrors([&] { qv::DeleteRecords(*t, ids); });
    // Runs after a failed deletion too: the rows are then still in the table but no longer
    // selected, and their lines stay on the clipboard.
    DBGrid1->clearSelection();
    m_detail->notifyRowsChanged();
}

// The record being edited is posted before the clipboard is read, so it is stored even when there
// is nothing to paste.
void TfrmTables::Paste1Click() {
    TTable* t = m_detail->dataSet();
    if (PageControl1->currentIndex() != 0 || !t || !t->active() || !postPending(m_detail)) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    qv::PasteResult result;
    {
        qv::BusyCursor busy;
        RunShowingErrors([&] { result = qv::PasteRecordLines(*t, text); });
    }
    m_detail->notifyRowsChanged();
    if (!result.failed.isEmpty()) qv::MsgBox(qv::PasteReport(result), qv::MsgIcon::Warning);
}

// The checks run from page to table to selection, and the question comes last. A record being
// edited is posted before it, so answering No keeps the rows but does not undo that post.
void TfrmTables::DeleteSelectedRecords1Click() {
    if (PageControl1->currentIndex() != 0) {
        qv::MsgBox(QStringLiteral("This operation can only be performed in detail view."), qv::MsgIcon::Warning);
        return;
    }
    TTable* t = m_detail->dataSet();
    if (!t || !t->active() || !postPending(m_detail)) return;
    const QList<qint64> ids = DBGrid1->selectedRowIds();
    if (ids.isEmpty()) {
        qv::MsgBox(QStringLiteral("No records are selected. Select records by checking to box to the left of "
                                  "the desired records."),
                   qv::MsgIcon::Warning);
        return;
    }
    if (qv::ConfirmBox(QStringLiteral("Delete selected records?"), qv::BtnYesNo) != qv::BtnYes) return;
    {
        qv::BusyCursor busy;
        RunShowingErrors([&] { qv::DeleteRecords(*t, ids); });
    }
    DBGrid1->clearSelection();
    m_detail->notifyRowsChanged();
}

// Made once and owned by the window, so the data folder is set on first use only and a folder
// chosen later stays for the next export. A name typed without an ending gets the default one:
// Rooms becomes Rooms.CSV.
QFileDialog* TfrmTables::ExportDialog() {
    if (!m_exportDialog) {
        m_exportDialog = new QFileDialog(this);
        m_exportDialog->setObjectName(QStringLiteral("ExportDialog"));
        m_exportDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_exportDialog->setNameFilters({QStringLiteral("CSV Files (*.CSV *.csv)"),
                                        QStringLiteral("Text Files (*.TXT *.txt)"), QStringLiteral("All Files (*)")});
        m_exportDialog->setDefaultSuffix(QStringLiteral("CSV"));
        m_exportDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_exportDialog->setDirectory(qv::config().DataPath);
    }
    return m_exportDialog;
}

// Exports the table of the page shown, form pages included. Pending changes are posted first so
// that the file contains them.
void TfrmTables::Exporttocsv1Click() {
    TDataSource* source = currentSource();
    TTable* t = source ? source->dataSet() : nullptr;
    if (!t || !m_detail->dataSet() || !postPending(source)) return;
    QFileDialog* dialog = ExportDialog();
    const qv::TableDef* def = t->definition();
    // Proposes the component name from the definition. Without a definition, a table named Rooms
    // is proposed as tblRooms.
    dialog->selectFile(def ? def->component : QStringLiteral("tbl") + t->tableName());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    QString error;
    bool written = false;
    {
        qv::BusyCursor busy;
        RunShowingErrors([&] {
            // The table may have failed to open when its page was shown, so it is tried again
            // here.
            if (!t->active()) m_dm.OpenTable(*t);
            written = qv::ExportTableCsv(*t, dialog->selectedFiles().constFirst(), qv::config().DataPath, &error);
        });
    }
    // Two kinds of failure meet here: exceptions were already told by RunShowingErrors, while a
    // refusal comes back as text in error and is told now.
    if (!written && !error.isEmpty()) qv::MsgBox(error, qv::MsgIcon::Warning);
    source->notifyRowsChanged();
}

// On Detail the table comes from the chosen list entry, elsewhere from the page's data source. The
// SQL file entry has no table and ends in the warning.
void TfrmTables::ReindexTable1Click() {
    const bool onDetail = PageControl1->currentIndex() == 0;
    TDataSource* source = currentSource();
    TTable* t = onDetail ? detailTable() : (source ? source->dataSet() : nullptr);
    if (!t) {
        qv::MsgBox(QStringLiteral("Cannot re-index this dataset."), qv::MsgIcon::Warning);
        return;
    }
    // Posting comes before the re-index, so no record is in editing while the indexes are rebuilt.
    if (!postPending(source)) return;
    qv::ReindexResult result;
    {
        qv::BusyCursor busy;
        RunShowingErrors([&] { result = qv::ReindexTable(m_dm, *t); });
    }
    if (source) source->notifyRowsChanged();
    if (result.ok())
        qv::MsgBox(result.message, qv::MsgIcon::Information);
    else
        qv::MsgBox(result.message, qv::MsgIcon::Warning);
}
