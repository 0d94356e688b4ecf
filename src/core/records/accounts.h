#pragma once

// The AccountsReceivable rows as the Accounts Receivable window keeps them: one invoice per row,
// its checks before saving, and the student's totals added up in whole cents.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class TDM;

// The payment type list; a row stores the position of its entry.
const QStringList& PaymentTypeNames();
// Visa, MC, Amex or Discover.
bool IsCardPaymentType(const QString& name);

// The window's fields as typed; card values in the clear (a value sealed with a key this
// installation lacks is passed on sealed and kept as it is).
struct InvoiceEntry {
    QString studentID;
    QString term;
    QString amount;
    QDate invoiceDate, payDate; // invalid for none
    int paymentType = -1;       // position in PaymentTypeNames(); -1 when none is chosen
    QString cardNumber, cardExpireDate, cardSecurityCode, authorizationNumber;
    QString billingAddress, notes, phone;
};

// "mm/yy": five characters holding "/", month and year all digits, month 1 to 12, the year not
// below the last two digits of today's year (the month is not compared with today's).
bool IsValidCardExpiry(const QString& text, const QDate& today);

// The warning of the first check the entry fails, "" when it may be saved. In this order: no
// student, no amount, an amount that is not a sum of money or is negative, card details without a
// card payment type, card number, expiry date, security code and authorization number not in
// their forms, a payment date before the invoice date. English; callers translate.
QString InvoiceEntryProblem(const InvoiceEntry& entry, const QDate& today);

// Stores the entry in the row of `invoice` (a new row when none, numbered by the table) and
// returns its invoice number. PaymentType is left as it was when none is chosen. Throws
// EngineError when the row cannot be written and ConversionError for an amount that is not one.
qint64 SaveInvoice(TDM& dm, const InvoiceEntry& entry, std::optional<qint64> invoice);
// Deletes the invoice's row; false when there is none.
bool DeleteInvoice(TDM& dm, qint64 invoice);

// One invoice as the window lists it; card values opened (nullopt: sealed with another key).
struct InvoiceRow {
    qint64 invoice = 0;
    QString studentID, term;
    qint64 cents = 0;
    bool hasAmount = false;
    QDate invoiceDate, payDate;
    int paymentType = -1; // -1 for none
    std::optional<QString> cardNumber, cardSecurityCode;
    QString storedCardNumber, storedCardSecurityCode; // as the table holds them (sealed)
    QString cardExpireDate, authorizationNumber, billingAddress, notes, phone;
};
// The student's invoices in invoice order; with an empty student, the rows without one.
QList<InvoiceRow> InvoicesOf(TDM& dm, const QString& studentID);

// What the student was invoiced, what is paid (rows with a payment date) and what is still owed.
struct AccountTotals {
    qint64 invoiced = 0, paid = 0, balance = 0;
    int invoices = 0, unpaid = 0;
};
AccountTotals TotalsOf(const QList<InvoiceRow>& rows);

} // namespace qv
