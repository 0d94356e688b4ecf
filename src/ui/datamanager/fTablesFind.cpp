// The data manager's Find and Replace: a modeless dialog over the table the navigator works on.
// The searching is the core's (core/datamanager/findreplace.h); the window keeps the find state:
// the dialog open now and whether it has searched since it opened, after which every Find Next
// first steps one row on.
#include "ui/datamanager/fTables.h"

#include "core/common/busycursor.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/datamanager/findreplace.h"
#include "core/datastore/datamodule.h"
#include "core/session/backupdata.h"
#include "ui/common/findreplacedialog.h"
#include "ui/common/showerror.h"
#include "ui/datamanager/formpage.h"
#include "ui/dbkit/datasource.h"
#include "ui/dbkit/tablegrid.h"
#include "ui/dbkit/tablegridmodel.h"

#include <QAction>
#include <QTabWidget>

using qv::TTable;

void TfrmTables::connectFindTools() {
    connect(Find1, &QAction::triggered, this, &TfrmTables::Find1Click);
    connect(Replace1, &QAction::triggered, this, &TfrmTables::Replace1Click);
    setToolAvailable(Find1, true);
    setToolAvailable(Replace1, true);
}

// Gives the field that Find and Replace work on, or an empty name, on which the handlers do
// nothing. It is asked anew at each click, so moving to another column or control while the dialog
// is open changes the field searched.
QString TfrmTables::searchField() const {
    const int page = PageControl1->currentIndex();
    if (page == 0) {
        const TTableGridModel* model = DBGrid1->gridModel();
        if (!model || model->columnCount() == 0) return {};
        // Without a current cell the column is -1, which becomes 0, the first column.
        const qv::FieldDef* f = model->fieldAt(std::max(0, DBGrid1->currentIndex().column()));
        return f ? f->name : QString();
    }
    // The field of the control that had the focus in this window last.
    TFormPage* form = m_pages.value(page - 1);
    // The window remembers its own last focused child even while the find dialog is active. The
    // focus may lie in an inner part of a control, hence the ancestor test below.
    QWidget* focused = focusWidget();
    if (!form || !focused) return {};
    for (const qv::FormField& f : form->definition().fields)
        if (QWidget* c = form->control(f.field); c && (c == focused || c->isAncestorOf(focused))) return f.field;
    return {};
}

// Posts the pending record and goes to the first row, so that a search starts at the top. The mode
// travels as an int because the header only declares the dialog class.
void TfrmTables::openFindDialog(int mode) {
    TDataSource* source = currentSource();
    TTable* t = source ? source->dataSet() : nullptr;
    if (!t || !postPending(source)) return;
    RunShowingErrors([&] {
        if (!t->active()) m_dm.OpenTable(*t);
        if (t->active()) t->first();
    });
    // One dialog at a time: opening Replace while Find is open removes the old one together with
    // its connections. The new one starts with a fresh search state.
    delete m_findDialog;
    m_findDialog = new TFindReplaceDialog(TFindReplaceDialog::Mode(mode), this);
    m_searchedOnce = false;
    connect(m_findDialog, &TFindReplaceDialog::findNext, this, &TfrmTables::FindNextClick);
    connect(m_findDialog, &TFindReplaceDialog::replace, this, &TfrmTables::ReplaceClick);
    connect(m_findDialog, &TFindReplaceDialog::replaceAll, this, &TfrmTables::ReplaceAllClick);
    m_findDialog->show();
}

void TfrmTables::Find1Click() {
    openFindDialog(TFindReplaceDialog::Find);
}

void TfrmTables::Replace1Click() {
    // A backup first; a failed one has told the user and the replacing goes on as asked.
    qv::BackupData(qv::config().DataBackupPath);
    openFindDialog(TFindReplaceDialog::Replace);
}

// The first search tests the current row itself; later ones step on first. With matches in rows 1
// and 4, searching down, the first click stops on row 1 and the second on row 4. Without the step
// it would find row 1 again.
void TfrmTables::FindNextClick() {
    TDataSource* source = currentSource();
    TTable* t = source ? source->dataSet() : nullptr;
    const QString field = searchField();
    if (!m_findDialog || !t || !t->active() || field.isEmpty() || !postPending(source)) return;
    const bool stepFirst = m_searchedOnce;
    // Set before the search runs, so a search that fails or finds nothing also counts as the
    // first.
    m_searchedOnce = true;
    bool found = false;
    const qv::FindOptions options{m_findDialog->matchCase(), m_findDialog->down()};
    {
        qv::BusyCursor busy;
        if (!RunShowingErrors([&] { found = qv::FindInTable(*t, field, m_findDialog->findText(), options, stepFirst); }))
            return;
    }
    if (!found) qv::MsgBox(qv::NoMatchesText(), qv::MsgIcon::Warning);
}

// Leaves m_searchedOnce alone, so a replacement does not alter how the next Find Next starts.
// Errors show as warnings, and the message about no matches is kept for a call that ran but
// replaced nothing.
void TfrmTables::ReplaceClick() {
    TDataSource* source = currentSource();
    TTable* t = source ? source->dataSet() : nullptr;
    const QString field = searchField();
    if (!m_findDialog || !t || !t->active() || field.isEmpty() || !postPending(source)) return;
    bool replaced = false;
    if (!RunShowingErrors(
            [&] { replaced = qv::ReplaceInTable(*t, field, m_findDialog->findText(), m_findDialog->replaceText()); },
            qv::MsgIcon::Warning))
        return;
    if (!replaced) qv::MsgBox(qv::NoMatchesText(), qv::MsgIcon::Warning);
}

void TfrmTables::ReplaceAllClick() {
    TDataSource* source = currentSource();
    TTable* t = source ? source->dataSet() : nullptr;
    const QString field = searchField();
    if (!m_findDialog || !t || !t->active() || field.isEmpty() || !postPending(source)) return;
    qint64 changed = 0;
    {
        qv::BusyCursor busy;
        // After an error the handler leaves here, so a failure is not also reported as no matches.
        if (!RunShowingErrors([&] {
                changed = qv::ReplaceAllInTable(*t, field, m_findDialog->findText(), m_findDialog->replaceText());
            }))
            return;
    }
    source->notifyRowsChanged();
    if (changed == 0) qv::MsgBox(qv::NoMatchesText(), qv::MsgIcon::Warning);
}
