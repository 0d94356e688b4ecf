/*
 * Lists the invoices of one student and lets the user add, change and delete them, with card data
 * masked until an administrator reveals it. fillGrid() loads the rows and ends in showRow(), which
 * copies one row into m_current and the fields. While m_editing is set, showRow() does nothing, so
 * a grid event cannot overwrite typed text. Save() gathers the fields through entry(), checks and
 * stores them, and must leave edit mode before it calls fillGrid(), or the reloaded row would not
 * be shown.
 */
#include "ui/records/fAccountsReceivable.h"

#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/records/cardsecrets.h"
#include "core/records/money.h"
#include "core/records/recordstudents.h"
#include "core/datamanager/secretfields.h"
#include "core/security/secure.h"
#include "ui/common/help.h"
#include "ui/common/optionaldateedit.h"
#include "ui/common/programfont.h"
#include "ui/common/showerror.h"
#include "ui/records/recordwidgets.h"
#include "ui/records/studentselector.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace qv;

namespace {

QLineEdit* textField(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// An unset date becomes an empty cell.
QString dateText(const QDate& d) {
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

} // namespace

TfrmAccountsReceivable::TfrmAccountsReceivable(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmAccountsReceivable"));
    setWindowTitle(QStringLiteral("Accounts Receivable"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const QString studentTerm = hasConfig() ? config().StudentTerm : QStringLiteral("Student");

    cboStudent = new TStudentSelector(dm, false, this);
    cboStudent->setObjectName(QStringLiteral("cboStudent"));
    DBGrid1 = RecordGrid(this, {QStringLiteral("Invoice"), QStringLiteral("Term"), QStringLiteral("Amount"),
                                QStringLiteral("Invoice date"), QStringLiteral("Pay date"),
                                QStringLiteral("Payment type"), QStringLiteral("Card number"), QStringLiteral("Notes")});
    // The lambda takes only the first signal argument, the new row, which is -1 when no cell is
    // current. A move to another column of the same row also runs showRow() and so masks a
    // revealed card again.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { showRow(row); });
    lblTotals = new QLabel(this);
    lblTotals->setObjectName(QStringLiteral("lblTotals"));

    edtInvoice = textField(this, "edtInvoice", 20);
    // The number is never typed: it comes from the stored row, and for a new invoice from
    // SaveInvoice().
    edtInvoice->setReadOnly(true);
    cboStudentID = new TStudentSelector(dm, false, this);
    cboStudentID->setObjectName(QStringLiteral("cboStudentID"));
    cboTerm = new QComboBox(this);
    cboTerm->setObjectName(QStringLiteral("cboTerm"));
    edtAmount = textField(this, "edtAmount", 20);
    dtpInvoiceDate = new TOptionalDateEdit(this);
    dtpInvoiceDate->setObjectName(QStringLiteral("dtpInvoiceDate"));
    dtpPayDate = new TOptionalDateEdit(this);
    dtpPayDate->setObjectName(QStringLiteral("dtpPayDate"));
    cboPaymentType = new QComboBox(this);
    cboPaymentType->setObjectName(QStringLiteral("cboPaymentType"));
    cboPaymentType->addItems(PaymentTypeNames());
    cboPaymentType->setCurrentIndex(-1);
    // Connected only after the items and the index are set, because the handler touches the card
    // fields that are created below.
    connect(cboPaymentType, &QComboBox::currentIndexChanged, this, &TfrmAccountsReceivable::paymentTypeChanged);
    edtCardNumber = textField(this, "edtCardNumber", 25);
    edtCardExpireDate = textField(this, "edtCardExpireDate", 10);
    edtCardExpireDate->setPlaceholderText(QStringLiteral("mm/yy"));
    edtCardSecurityCode = textField(this, "edtCardSecurityCode", 6);
    edtAuthorizationNumber = textField(this, "edtAuthorizationNumber", 30);
    edtPhone = textField(this, "edtPhone", 20);
    edtBillingAddress = textField(this, "edtBillingAddress", 100);
    memNotes = new QPlainTextEdit(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    memNotes->setMaximumHeight(60);

    btnNew = CommandButton(this, "btnNew", QStringLiteral("&New"));
    btnEdit = CommandButton(this, "btnEdit", QStringLiteral("&Edit"));
    btnSave = CommandButton(this, "btnSave", QStringLiteral("&Save"));
    btnDelete = CommandButton(this, "btnDelete", QStringLiteral("&Delete"));
    btnReveal = CommandButton(this, "btnReveal", QStringLiteral("Re&veal card"),
                              QStringLiteral("Show the card number and security code of this invoice"));
    btnReveal->setCheckable(true);
    btnReveal->setVisible(CurrentRights().administrator);
    btnHelp = CommandButton(this, "btnHelp", QStringLiteral("&Help"));
    btnClose = CommandButton(this, "btnClose", QStringLiteral("&Close"));
    connect(btnNew, &QPushButton::clicked, this, &TfrmAccountsReceivable::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmAccountsReceivable::btnEditClick);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmAccountsReceivable::btnDeleteClick);
    connect(btnReveal, &QPushButton::clicked, this, &TfrmAccountsReceivable::btnRevealClick);
    connect(btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(HelpAccountsReceivable); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The selector is disabled during editing; the test also covers a key changed by code, which
    // must not reload the grid under an open entry.
    connect(cboStudent, &TStudentSelector::keyChanged, this, [this] {
        if (!m_editing) fillGrid();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(FieldLabel(this, "lblStudent", studentTerm + QLatin1Char(':'), cboStudent));
    top->addWidget(cboStudent, 1);
    top->addStretch(1);

    auto* f = new QGridLayout;
    // Puts a label in col and its field in col + 1, so three pairs fill columns 0 to 5 and the
    // fields land in 1, 3 and 5, the ones stretched below. A span of 5 lets a field run from
    // column 1 to the right edge.
    const auto put = [&](int row, int col, const char* name, const char* caption, QWidget* w, int span = 1) {
        f->addWidget(FieldLabel(this, name, QString::fromLatin1(caption), w), row, col);
        f->addWidget(w, row, col + 1, 1, span);
    };
    put(0, 0, "lblInvoice", "Invoice:", edtInvoice);
    put(0, 2, "lblStudentID", "Student ID:", cboStudentID);
    put(0, 4, "lblTerm", "Term:", cboTerm);
    put(1, 0, "lblAmount", "Amount:", edtAmount);
    put(1, 2, "lblInvoiceDate", "Invoice date:", dtpInvoiceDate);
    put(1, 4, "lblPayDate", "Pay date:", dtpPayDate);
    put(2, 0, "lblPaymentType", "Payment type:", cboPaymentType);
    put(2, 2, "lblCardNumber", "Card number:", edtCardNumber);
    put(2, 4, "lblCardExpireDate", "Expires (mm/yy):", edtCardExpireDate);
    put(3, 0, "lblCardSecurityCode", "Security code:", edtCardSecurityCode);
    put(3, 2, "lblAuthorizationNumber", "Authorization:", edtAuthorizationNumber);
    put(3, 4, "lblPhone", "Phone:", edtPhone);
    put(4, 0, "lblBillingAddress", "Billing address:", edtBillingAddress, 5);
    put(5, 0, "lblNotes", "Notes:", memNotes, 5);
    for (int c : {1, 3, 5})
        f->setColumnStretch(c, 1);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnNew, btnEdit, btnSave, btnDelete, btnReveal})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnClose);

    auto* body = new QVBoxLayout(this);
    body->addLayout(top);
    body->addWidget(DBGrid1, 1);
    body->addWidget(lblTotals);
    body->addLayout(f);
    body->addLayout(buttons);
    resize(900, 620);
    ApplyProgramFont(this);

    RunShowingErrors([&] {
        const QSignalBlocker block(cboTerm);
        // The blank entry stands for no term; showRow() finds it when the row's term is empty.
        cboTerm->addItem(QString(), QString());
        TQuery q(m_dm.DB, QStringLiteral("SELECT TermID, Description FROM Terms ORDER BY TermID"));
        q.open();
        for (bool ok = q.first(); ok; ok = q.next())
            cboTerm->addItem(q.text(QStringLiteral("Description")), q.text(QStringLiteral("TermID")));
    });
    // Edit mode has to be off before fillGrid(), and this call also brings the buttons and fields
    // into their first state.
    setEditing(false);
    // An ordinary user starts on the records of his own login id. fillGrid() follows in any case,
    // so the first load does not depend on a signal from the selector.
    if (!CurrentRights().administrator) cboStudent->choose(CurrentRights().loginId);
    fillGrid();
}

// Reloads the invoices of the student chosen above the grid and makes the invoice `select`
// current, or the first row when it is not given or not found. The rows are cleared first, so
// missing rights or a failed load leave an empty grid with matching totals, not the previous
// student's invoices.
void TfrmAccountsReceivable::fillGrid(std::optional<qint64> select) {
    m_rows.clear();
    if (MayUseRecordsOf(cboStudent->key()))
        RunShowingErrors([&] { m_rows = InvoicesOf(m_dm, cboStudent->key()); });
    m_totals = TotalsOf(m_rows);
    // Rebuilding the grid would otherwise fire currentCellChanged and run showRow() on half-filled
    // rows. The explicit call at the end replaces the signal and also covers an empty grid, where
    // current is -1.
    const QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(0);
    DBGrid1->setRowCount(int(m_rows.size()));
    int current = m_rows.isEmpty() ? -1 : 0;
    for (int i = 0; i < m_rows.size(); ++i) {
        const InvoiceRow& r = m_rows[i];
        // The grid uses the masked form even while the card is revealed; m_revealed affects only
        // the fields. A number that could not be opened has no clear value and is shown through
        // SecretDisplayText().
        const QString number = r.cardNumber ? MaskedCardNumber(*r.cardNumber) : SecretDisplayText(r.storedCardNumber);
        // The order must match the headers given to RecordGrid(), and index 2, the amount, is
        // right-aligned below. A missing amount stays blank instead of reading as zero, an unknown
        // payment type gives an empty cell, and only the first line of the notes is shown:
        // "Late<newline>Called" appears as "Late".
        const QStringList cells{QString::number(r.invoice), r.term,
                                r.hasAmount ? FormatMoney(r.cents) : QString(), dateText(r.invoiceDate),
                                dateText(r.payDate), PaymentTypeNames().value(r.paymentType), number,
                                r.notes.section(QLatin1Char('\n'), 0, 0)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(i, c, item);
        }
        if (select && r.invoice == *select) current = i;
    }
    const auto money = [](const char* caption, qint64 cents) {
        return TranslateText(QString::fromLatin1(caption)) + QLatin1Char(' ') + FormatMoney(cents);
    };
    DBGrid1->resizeColumnsToContents();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    lblTotals->setText(money("Invoiced:", m_totals.invoiced) + QStringLiteral("    ") + money("Paid:", m_totals.paid) +
                       QStringLiteral("    ") + money("Balance:", m_totals.balance));
    DBGrid1->setCurrentCell(current, 0);
    showRow(current);
}

// Makes a row the current invoice. The row is copied, so m_current does not depend on m_rows after
// a reload. A row outside the list, such as -1, gives a blank invoice and disables Edit, Delete
// and Reveal.
void TfrmAccountsReceivable::showRow(int row) {
    if (m_editing) return;
    m_hasCurrent = row >= 0 && row < m_rows.size();
    m_current = m_hasCurrent ? m_rows[row] : InvoiceRow{};
    // Reset before showCardValues() below, so a card revealed for one invoice does not show the
    // next one in clear.
    m_revealed = false;
    btnReveal->setChecked(false);
    const InvoiceRow& r = m_current;
    edtInvoice->setText(m_hasCurrent ? QString::number(r.invoice) : QString());
    cboStudentID->choose(r.studentID);
    // A term that is not in the list leaves the box without a selection; entry() then falls back
    // on the row's own term.
    const int term = cboTerm->findData(r.term);
    if (term >= 0)
        cboTerm->setCurrentIndex(term);
    else {
        cboTerm->setCurrentIndex(-1);
    }
    edtAmount->setText(r.hasAmount ? FormatMoney(r.cents) : QString());
    dtpInvoiceDate->setDate(r.invoiceDate);
    dtpPayDate->setDate(r.payDate);
    // The stored type is an index into PaymentTypeNames(), the list that filled this box; a value
    // outside it selects nothing.
    cboPaymentType->setCurrentIndex(r.paymentType >= 0 && r.paymentType < cboPaymentType->count() ? r.paymentType : -1);
    edtCardExpireDate->setText(r.cardExpireDate);
    edtAuthorizationNumber->setText(r.authorizationNumber);
    edtPhone->setText(r.phone);
    edtBillingAddress->setText(r.billingAddress);
    memNotes->setPlainText(r.notes);
    showCardValues();
    btnEdit->setEnabled(m_hasCurrent);
    btnDelete->setEnabled(m_hasCurrent);
    btnReveal->setEnabled(m_hasCurrent);
    // Called directly because setCurrentIndex() sends no signal when the index stays the same.
    paymentTypeChanged();
}

// Fills the two card fields and remembers in m_shownNumber and m_shownCode exactly what was put
// there. btnRevealClick() and cardValue() compare the fields with these texts to tell typed input
// from displayed values, so the fields should be filled from the row only through this method. A
// value that could not be opened keeps its substitute text even when revealed.
void TfrmAccountsReceivable::showCardValues() {
    const InvoiceRow& r = m_current;
    const auto shown = [this](const std::optional<QString>& clear, const QString& stored, bool number) {
        if (!clear) return SecretDisplayText(stored);
        if (m_revealed) return *clear;
        return number ? MaskedCardNumber(*clear) : MaskedCardCode(*clear);
    };
    m_shownNumber = shown(r.cardNumber, r.storedCardNumber, true);
    m_shownCode = shown(r.cardSecurityCode, r.storedCardSecurityCode, false);
    edtCardNumber->setText(m_shownNumber);
    edtCardSecurityCode->setText(m_shownCode);
}

// The right is tested again here, and the button springs back when it is missing, so hiding the
// button is not the only barrier.
void TfrmAccountsReceivable::btnRevealClick() {
    m_revealed = btnReveal->isChecked() && CurrentRights().administrator;
    btnReveal->setChecked(m_revealed);
    // What the user typed meanwhile stays; only untouched fields change their face.
    const QString number = edtCardNumber->text(), code = edtCardSecurityCode->text();
    // Saved before showCardValues() overwrites them. If the field still holds the old shown text,
    // it switches between masked and clear; if it holds anything else, that text is put back, and
    // since it differs from the new shown text it still counts as typed when saving.
    const QString oldNumber = m_shownNumber, oldCode = m_shownCode;
    showCardValues();
    if (number != oldNumber) edtCardNumber->setText(number);
    if (code != oldCode) edtCardSecurityCode->setText(code);
}

// Switches between browsing and editing. The grid and the student selector are locked during an
// edit, so the current invoice cannot change under it. m_editing is set first because
// paymentTypeChanged(), called last, reads it to decide on the card fields, which are therefore
// not in this list.
void TfrmAccountsReceivable::setEditing(bool on) {
    m_editing = on;
    for (QWidget* w : std::initializer_list<QWidget*>{cboStudentID, cboTerm, edtAmount, dtpInvoiceDate, dtpPayDate,
                                                      edtPhone, edtBillingAddress, memNotes, btnSave})
        w->setEnabled(on);
    cboStudent->setEnabled(!on);
    DBGrid1->setEnabled(!on);
    btnNew->setEnabled(!on);
    btnEdit->setEnabled(!on && m_hasCurrent);
    btnDelete->setEnabled(!on && m_hasCurrent);
    paymentTypeChanged();
}

// The card fields are open only during an edit and for types other than Cash and Check. With no
// type selected the text is empty, which matches neither, so they are open then too.
void TfrmAccountsReceivable::paymentTypeChanged() {
    const QString type = cboPaymentType->currentText();
    const bool card = m_editing && type != QLatin1String("Cash") && type != QLatin1String("Check");
    for (QWidget* w : std::initializer_list<QWidget*>{edtCardNumber, edtCardExpireDate, edtCardSecurityCode,
                                                      edtAuthorizationNumber})
        w->setEnabled(card);
}

// Decides what to save for a card field. `shown` is the text the program put there, perhaps a
// mask, which must not be stored as if it were the card number; an unchanged field therefore gives
// back the value behind it.
QString TfrmAccountsReceivable::cardValue(const QLineEdit* edit, const std::optional<QString>& clear,
                                          const QString& stored, const QString& shown) const {
    // An untouched field keeps the stored value, also one this workstation cannot open.
    if (edit->text() == shown) return clear ? *clear : stored;
    // Any other text is new input. A field the user has emptied arrives here as well and yields an
    // empty value.
    return edit->text().trimmed();
}

InvoiceEntry TfrmAccountsReceivable::entry() const {
    InvoiceEntry e;
    e.studentID = cboStudentID->key();
    // With no selection the term of the current row is kept: an invoice whose term is not in the
    // list does not lose it when only the amount is changed. For a new invoice m_current is blank,
    // and so is its term.
    e.term = cboTerm->currentIndex() >= 0 ? cboTerm->currentData().toString() : m_current.term;
    e.amount = edtAmount->text();
    e.invoiceDate = dtpInvoiceDate->date();
    e.payDate = dtpPayDate->date();
    e.paymentType = cboPaymentType->currentIndex();
    e.cardNumber = cardValue(edtCardNumber, m_current.cardNumber, m_current.storedCardNumber, m_shownNumber);
    e.cardSecurityCode =
        cardValue(edtCardSecurityCode, m_current.cardSecurityCode, m_current.storedCardSecurityCode, m_shownCode);
    e.cardExpireDate = edtCardExpireDate->text();
    e.authorizationNumber = edtAuthorizationNumber->text();
    e.billingAddress = edtBillingAddress->text();
    e.notes = memNotes->toPlainText();
    e.phone = edtPhone->text();
    return e;
}

// Starts an entry with no row behind it. Clearing m_hasCurrent is what makes Save() create an
// invoice, and the blank m_current keeps entry() and cardValue() from picking up the term or card
// of the invoice shown before. The student is preset from the selector above the grid.
void TfrmAccountsReceivable::btnNewClick() {
    if (m_editing) return;
    m_hasCurrent = false;
    m_current = InvoiceRow{};
    m_current.studentID = cboStudent->key();
    m_revealed = false;
    btnReveal->setChecked(false);
    btnReveal->setEnabled(false);
    edtInvoice->clear();
    cboStudentID->choose(m_current.studentID);
    cboTerm->setCurrentIndex(-1);
    edtAmount->clear();
    dtpInvoiceDate->setDate(Clock::today());
    dtpPayDate->clear();
    for (QLineEdit* e : {edtCardNumber, edtCardExpireDate, edtCardSecurityCode, edtAuthorizationNumber, edtPhone,
                         edtBillingAddress})
        e->clear();
    // Emptied together with the card fields, so that an untouched field equals its shown text and
    // does not count as typed.
    m_shownNumber.clear();
    m_shownCode.clear();
    memNotes->clear();
    setEditing(true);
    edtAmount->setFocus();
}

// The fields already hold the current row from showRow(), so only the mode changes.
void TfrmAccountsReceivable::btnEditClick() {
    if (m_editing || !m_hasCurrent) return;
    setEditing(true);
}

// Returns true only when the invoice was stored. After each refusal or error the window stays in
// edit mode with the input intact, so the user can correct it and save again.
bool TfrmAccountsReceivable::Save() {
    if (!m_editing) return false;
    const InvoiceEntry e = entry();
    if (const QString problem = InvoiceEntryProblem(e, Clock::today()); !problem.isEmpty()) {
        ShowRecordWarning(problem);
        return false;
    }
    // Tests the student in the entry, who can differ from the one above the grid, so an ordinary
    // user cannot file an invoice under someone whose records are closed to him.
    if (!MayUseRecordsOf(e.studentID)) {
        ShowRecordWarning(OwnRecordsOnlyText());
        return false;
    }
    qint64 invoice = 0;
    // An empty row asks for a new invoice, a number for a change to that one.
    const std::optional<qint64> row = m_hasCurrent ? std::optional<qint64>(m_current.invoice) : std::nullopt;
    if (!RunShowingErrors([&] { invoice = SaveInvoice(m_dm, e, row); })) return false;
    setEditing(false);
    // Selects the saved invoice by its number. If its student was changed to someone other than
    // the one listed, it is no longer among the rows and the first row becomes current.
    fillGrid(invoice);
    return true;
}

void TfrmAccountsReceivable::btnDeleteClick() {
    if (m_editing || !m_hasCurrent) return;
    const qint64 invoice = m_current.invoice;
    RunShowingErrors([&] { DeleteInvoice(m_dm, invoice); });
    // Runs after a failed delete too, so the grid shows what is actually stored; the first
    // remaining row becomes current.
    fillGrid();
}

// The refusal is tested before the window is created, because its constructor already loads
// invoices. Without a data module the command ends silently.
void ShowAccountsReceivable(QWidget* parent) {
    if (const QString why = RefusalText(Guarded::AccountsReceivable); !why.isEmpty()) {
        MsgBox(why, MsgIcon::Warning);
        return;
    }
    TDM* dm = TDM::instance();
    if (!dm) return;
    TfrmAccountsReceivable form(*dm, parent);
    form.exec();
}
