#pragma once

#include "core/records/accounts.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TOptionalDateEdit;
class TStudentSelector;

namespace qv {
class TDM;
}

// "Accounts Receivable": the invoices and payments of one student, with what was invoiced, what
// is paid and the balance. Card numbers and security codes are shown masked; an administrator may
// reveal them for the row shown.
class TfrmAccountsReceivable : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccountsReceivable(qv::TDM& dm, QWidget* parent = nullptr);

    TStudentSelector* cboStudent = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    QLabel* lblTotals = nullptr;
    QLineEdit* edtInvoice = nullptr;
    TStudentSelector* cboStudentID = nullptr;
    QComboBox* cboTerm = nullptr;
    QLineEdit* edtAmount = nullptr;
    TOptionalDateEdit *dtpInvoiceDate = nullptr, *dtpPayDate = nullptr;
    QComboBox* cboPaymentType = nullptr;
    QLineEdit *edtCardNumber = nullptr, *edtCardExpireDate = nullptr, *edtCardSecurityCode = nullptr,
              *edtAuthorizationNumber = nullptr, *edtPhone = nullptr, *edtBillingAddress = nullptr;
    QPlainTextEdit* memNotes = nullptr;
    QPushButton *btnNew = nullptr, *btnEdit = nullptr, *btnSave = nullptr, *btnDelete = nullptr,
                *btnReveal = nullptr, *btnHelp = nullptr, *btnClose = nullptr;

    void btnNewClick();
    void btnEditClick();
    bool Save(); // false after a warning or a refused write; the row stays in edit
    void btnDeleteClick();
    // An administrator's request to see the card values of the row shown.
    void btnRevealClick();
    bool editing() const { return m_editing; }
    bool revealed() const { return m_revealed; }
    int rowCount() const { return int(m_rows.size()); }
    const qv::AccountTotals& totals() const { return m_totals; }

private:
    void fillGrid(std::optional<qint64> select = std::nullopt);
    void showRow(int row);
    void showCardValues();
    void setEditing(bool on);
    void paymentTypeChanged();
    qv::InvoiceEntry entry() const;
    QString cardValue(const QLineEdit* edit, const std::optional<QString>& clear, const QString& stored,
                      const QString& shown) const;

    qv::TDM& m_dm;
    QList<qv::InvoiceRow> m_rows;
    qv::InvoiceRow m_current;
    bool m_hasCurrent = false;
    bool m_editing = false;
    bool m_revealed = false;
    QString m_shownNumber, m_shownCode; // what the card fields showed before any typing
    qv::AccountTotals m_totals;
};

// "A&ccounts Receivable": refuses an ordinary user while UsersReadOnly is set, else shows the window.
void ShowAccountsReceivable(QWidget* parent);
