/*
 * Checks, stores, deletes, lists and sums the invoices of students. A form's InvoiceEntry goes
 * through InvoiceEntryProblem first and then to SaveInvoice, which itself checks nothing but the
 * amount. Saving and deleting work on the shared table object of the data module and reset its
 * view before searching; InvoicesOf reads through a query of its own and leaves that table alone.
 * Its rows can go straight into TotalsOf. Amounts are whole cents in memory and are converted at
 * the table's edge.
 */
#include "core/records/accounts.h"

#include "core/common/conversionerror.h"
#include "core/common/strings.h"
#include "core/datastore/datamodule.h"
#include "core/records/cardsecrets.h"
#include "core/records/money.h"
#include "core/security/installkey.h"

namespace qv {

namespace {

// Empty text is stored as NULL. InvoicesOf depends on this: for an empty student ID it asks for
// StudentID IS NULL, which would not find an empty string.
QVariant orNull(const QString& s) {
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant orNull(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

bool filled(const QString& s) {
    return !IsBlank(s);
}

// A value that came sealed from the table is passed back as it is; its form was checked when it
// was first stored.
bool allDigitsOrSealed(const QString& s) {
    return IsAllDigits(s.trimmed()) || IsSealedText(s);
}

// The table is shared, so a range, filter or index set elsewhere could hide a record or make
// findKey search another column than the invoice number. Clearing them also means that whoever set
// them must set them again.
TTable& openInvoices(TDM& dm) {
    TTable& t = dm.tblAccountsReceivable;
    if (!t.active()) t.open();
    t.cancelRange();
    t.setFilter({});
    t.setIndexName({});
    return t;
}

} // namespace

// The position in this list is what the PaymentType column holds, so 2 means Visa in stored
// records. Reordering or inserting names would change the meaning of existing invoices.
const QStringList& PaymentTypeNames() {
    static const QStringList names{QStringLiteral("Cash"), QStringLiteral("Check"), QStringLiteral("Visa"),
                                   QStringLiteral("MC"),   QStringLiteral("Amex"),  QStringLiteral("Discover")};
    return names;
}

bool IsCardPaymentType(const QString& name) {
    // The cards start at index 2, after Cash and Check. An unknown or empty name gives -1 and is
    // no card.
    return PaymentTypeNames().indexOf(name) >= 2;
}

bool IsValidCardExpiry(const QString& text, const QDate& today) {
    // The length must be exactly five, so the caller trims first: 5/31 is refused, 05/31 goes on
    // to the digit and month checks.
    if (text.size() != 5 || !text.contains(QLatin1Char('/'))) return false;
    const QString month = GetField(text, QLatin1Char('/'), 0);
    const QString year = GetField(text, QLatin1Char('/'), 1);
    if (!IsAllDigits(month) || !IsAllDigits(year)) return false;
    const int m = month.toInt();
    return m >= 1 && m <= 12 && year.toInt() >= today.year() % 100;
}

// Returns the message for the first problem found, or an empty string when the entry can be saved.
// Card fields are optional even for a card payment; they are checked only when filled.
QString InvoiceEntryProblem(const InvoiceEntry& e, const QDate& today) {
    if (IsBlank(e.studentID)) return QStringLiteral("You must enter a student ID.");
    if (IsBlank(e.amount)) return QStringLiteral("You must enter an amount.");
    const std::optional<qint64> cents = ParseMoney(e.amount);
    // Text that is no amount and a negative amount get different messages; zero is accepted.
    if (!cents) return QStringLiteral("You must enter a valid amount, such as 125.50.");
    if (*cents < 0) return QStringLiteral("The amount cannot be negative.");
    // value gives an empty name for an index outside the list, so with no type chosen (-1) filled
    // card fields are refused as well.
    const QString type = PaymentTypeNames().value(e.paymentType);
    if (!IsCardPaymentType(type) &&
        (filled(e.cardNumber) || filled(e.cardExpireDate) || filled(e.cardSecurityCode)))
        return QStringLiteral(
            "You entered credit card details but did not choose a credit card payment option.");
    if (filled(e.cardNumber) && !allDigitsOrSealed(e.cardNumber))
        return QStringLiteral("You must enter a valid card number.");
    if (filled(e.cardExpireDate) && !IsValidCardExpiry(e.cardExpireDate.trimmed(), today))
        return QStringLiteral("You must enter a valid credit card expiry date in the form mm/yy.");
    if (filled(e.cardSecurityCode) && !allDigitsOrSealed(e.cardSecurityCode))
        return QStringLiteral("You must enter a valid numeric card security code.");
    if (filled(e.authorizationNumber) && !IsAllDigits(e.authorizationNumber.trimmed()))
        return QStringLiteral("You must enter a valid numeric card authorization number.");
    // Compared only when both dates are set; payment on the invoice day is allowed.
    if (e.payDate.isValid() && e.invoiceDate.isValid() && e.payDate < e.invoiceDate)
        return QStringLiteral("The payment date cannot be earlier than the invoice date.");
    return {};
}

// Changes the record with the given number, or adds one when no number is given or none matches.
// The number returned can therefore differ from the one passed in.
qint64 SaveInvoice(TDM& dm, const InvoiceEntry& e, std::optional<qint64> invoice) {
    // Parsed before the table is touched, so a bad amount throws while no edit is open.
    const std::optional<qint64> cents = ParseMoney(e.amount);
    if (!cents) throw ConversionError(QStringLiteral("'%1' is not a valid amount").arg(e.amount.trimmed()));
    TTable& t = openInvoices(dm);
    if (invoice && t.findKey({*invoice}))
        t.edit();
    else
        t.append();
    try {
        t.setValue(QStringLiteral("StudentID"), orNull(e.studentID.trimmed()));
        t.setValue(QStringLiteral("Term"), orNull(e.term));
        t.setValue(QStringLiteral("Amount"), StoredMoney(*cents));
        t.setValue(QStringLiteral("InvoiceDate"), orNull(e.invoiceDate));
        t.setValue(QStringLiteral("PayDate"), orNull(e.payDate));
        if (e.paymentType >= 0) t.setValue(QStringLiteral("PaymentType"), e.paymentType);
        t.setValue(QStringLiteral("CardNumber"), orNull(e.cardNumber.trimmed()));
        t.setValue(QStringLiteral("CardExpireDate"), orNull(e.cardExpireDate.trimmed()));
        t.setValue(QStringLiteral("CardSecurityCode"), orNull(e.cardSecurityCode.trimmed()));
        t.setValue(QStringLiteral("AuthorizationNumber"), orNull(e.authorizationNumber.trimmed()));
        t.setValue(QStringLiteral("BillingAddress"), orNull(e.billingAddress));
        t.setValue(QStringLiteral("Notes"), orNull(e.notes));
        t.setValue(QStringLiteral("Phone"), orNull(e.phone));
        t.post();
    } catch (...) {
        // Drops the half-filled record before passing the error on; the shared table would
        // otherwise stay in edit mode for its next user.
        t.cancel();
        throw;
    }
    // The number is not among the fields set above, so that of a new record is read back after
    // post.
    return t.intValue(QStringLiteral("Invoice"));
}

// False means that there was no such invoice; nothing is changed then.
bool DeleteInvoice(TDM& dm, qint64 invoice) {
    TTable& t = openInvoices(dm);
    if (!t.findKey({invoice})) return false;
    t.deleteRecord();
    return true;
}

QList<InvoiceRow> InvoicesOf(TDM& dm, const QString& studentID) {
    QList<InvoiceRow> rows;
    // A database without this table yields an empty list instead of a failing query.
    if (!dm.DB.tableExists(QStringLiteral("AccountsReceivable"))) return rows;
    // The WHERE text has a placeholder only when there is an ID, so the bind below must follow the
    // same condition.
    TQuery q(dm.DB, QStringLiteral("SELECT Invoice, StudentID, Term, Amount, InvoiceDate, PayDate, PaymentType, "
                                   "CardNumber, CardExpireDate, CardSecurityCode, AuthorizationNumber, "
                                   "BillingAddress, Notes, Phone FROM AccountsReceivable WHERE ") +
                        (studentID.isEmpty() ? QStringLiteral("StudentID IS NULL") : QStringLiteral("StudentID = ?")) +
                        QStringLiteral(" ORDER BY Invoice"));
    if (!studentID.isEmpty()) q.addBindValue(studentID);
    q.open();
    for (bool ok = q.first(); ok; ok = q.next()) {
        InvoiceRow r;
        r.invoice = q.intValue(QStringLiteral("Invoice"));
        r.studentID = q.text(QStringLiteral("StudentID"));
        r.term = q.text(QStringLiteral("Term"));
        // A missing amount counts as 0 cents but stays distinguishable from a real zero through
        // hasAmount.
        r.hasAmount = !q.isNull(QStringLiteral("Amount"));
        r.cents = r.hasAmount ? CentsOfStored(q.doubleValue(QStringLiteral("Amount"))) : 0;
        r.invoiceDate = q.dateValue(QStringLiteral("InvoiceDate"));
        r.payDate = q.dateValue(QStringLiteral("PayDate"));
        // NULL becomes -1, the same value that InvoiceEntryProblem and SaveInvoice treat as no
        // type chosen.
        r.paymentType = q.isNull(QStringLiteral("PaymentType")) ? -1 : int(q.intValue(QStringLiteral("PaymentType")));
        r.storedCardNumber = q.text(QStringLiteral("CardNumber"));
        r.storedCardSecurityCode = q.text(QStringLiteral("CardSecurityCode"));
        // The row carries the card values twice: as stored, and opened for use.
        r.cardNumber = OpenCardValue(r.storedCardNumber);
        r.cardSecurityCode = OpenCardValue(r.storedCardSecurityCode);
        r.cardExpireDate = q.text(QStringLiteral("CardExpireDate"));
        r.authorizationNumber = q.text(QStringLiteral("AuthorizationNumber"));
        r.billingAddress = q.text(QStringLiteral("BillingAddress"));
        r.notes = q.text(QStringLiteral("Notes"));
        r.phone = q.text(QStringLiteral("Phone"));
        rows << r;
    }
    return rows;
}

// A valid payment date alone makes an invoice paid, and then in full. Rows of 12550 cents with a
// date and 5000 without give invoiced 17550, paid 12550, balance 5000 and one unpaid. A row
// without an amount adds no money but is still counted.
AccountTotals TotalsOf(const QList<InvoiceRow>& rows) {
    AccountTotals t;
    for (const InvoiceRow& r : rows) {
        ++t.invoices;
        t.invoiced += r.cents;
        if (r.payDate.isValid())
            t.paid += r.cents;
        else
            ++t.unpaid;
    }
    t.balance = t.invoiced - t.paid;
    return t;
}

} // namespace qv
