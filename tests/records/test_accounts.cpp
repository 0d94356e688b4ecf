// Invoices: the checks before saving in their order, amounts held to the cent, the student's
// totals, and the card fields sealed at rest.
#include "core/datastore/engineerror.h"
#include "core/records/accounts.h"
#include "core/records/cardsecrets.h"
#include "core/records/money.h"
#include "core/security/installkey.h"
#include "recordsfixture.h"

#include <QDir>
#include <QFile>

using namespace qv;

namespace {

// Money is held as whole cents, so "125.50" becomes 12550. A comma may serve as the decimal mark,
// "3,25" giving 325, which is why "1,234.56" with two marks is refused. At most two decimals are
// taken, and a mark needs a digit after it. The largest sum has 13 digits before the mark; one
// more gives no value.
TEST(Money, ParsesOnlyExactSumsOfMoney) {
    const struct {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {
        {"125.50", 12550}, {" 7 ", 700},     {"0.1", 10},       {"3,25", 325},        {"-4.05", -405},
        {".5", 50},        {"0", 0},         {"12.345", {}},    {"12a", {}},          {"abc", {}},
        {"", {}},          {"1,234.56", {}}, {"1.", {}},        {"--1", {}},          {"1e5", {}},
        {"١٢", {}},        {"9999999999999.99", 999999999999999}, {"10000000000000", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMoney(QString::fromUtf8(c.text)), c.cents) << c.text;
    EXPECT_EQ(FormatMoney(12550), "125.50");
    // The whole part of -5 cents is zero and has no sign of its own, so the minus must be written
    // separately.
    EXPECT_EQ(FormatMoney(-5), "-0.05");
    EXPECT_EQ(FormatMoney(0), "0.00");
}

class Accounts : public qvtest::RecordsTest {
protected:
    // The smallest entry that passes the checks: a student, an amount and an invoice date. A test
    // spoils one field to see that field's message.
    static InvoiceEntry entry(const QString& amount = "10.00") {
        InvoiceEntry e;
        e.studentID = "S1";
        e.amount = amount;
        e.invoiceDate = QDate(2024, 3, 1);
        return e;
    }
    // Joins the raw bytes of the files directly in the data folder, to search for text left in
    // clear. Files that do not open are skipped, so a search that finds nothing needs another one
    // that must succeed.
    QByteArray folderBytes() {
        QByteArray all;
        for (const QFileInfo& f : QDir(config->DataPath).entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly)) all += file.readAll();
        }
        return all;
    }
};

TEST_F(Accounts, ChecksRunInOrderAndNameTheFirstFailure) {
    const QDate today(2024, 6, 1);
    // The payment type is the position of its name in the list. A name that is not in it gives -1,
    // which stands for no choice.
    const auto card = [](const QString& type, const QString& number, const QString& expiry = {},
                         const QString& code = {}) {
        InvoiceEntry e = entry();
        e.paymentType = PaymentTypeNames().indexOf(type);
        e.cardNumber = number;
        e.cardExpireDate = expiry;
        e.cardSecurityCode = code;
        return e;
    };
    const QString cardDetails =
        "You entered credit card details but did not choose a credit card payment option.";
    const QString badExpiry = "You must enter a valid credit card expiry date in the form mm/yy.";
    // Student and amount are both missing. The message about the student shows which check comes
    // first.
    InvoiceEntry noStudent = entry();
    noStudent.studentID.clear();
    noStudent.amount.clear();
    // The payment lies before the invoice of 1 March; the same day, tested next, is accepted.
    InvoiceEntry paidEarly = entry();
    paidEarly.payDate = QDate(2024, 2, 28);
    InvoiceEntry paidSameDay = entry();
    paidSameDay.payDate = QDate(2024, 3, 1);
    // The same card, expiry and code pass in a later row, so the authorization number is the one
    // field that can fail here.
    InvoiceEntry badAuth = card("Visa", "4111111111111111", "01/25", "123");
    badAuth.authorizationNumber = "A-1";
    const struct {
        InvoiceEntry e;
        QString problem;
    } cases[] = {
        {noStudent, "You must enter a student ID."},
        {entry(""), "You must enter an amount."},
        {entry("ten"), "You must enter a valid amount, such as 125.50."},
        {entry("10.005"), "You must enter a valid amount, such as 125.50."},
        {entry("-10"), "The amount cannot be negative."},
        {card("Check", "4111111111111111"), cardDetails},
        {card("", "", "", "123"), cardDetails},
        {card("Cash", "", "01/25"), cardDetails},
        {card("Visa", "4111 1111 1111 1111"), "You must enter a valid card number."},
        {card("MC", "4111-1111"), "You must enter a valid card number."},
        {card("Amex", "378282246310005", "13/30"), badExpiry},
        {card("Amex", "378282246310005", "00/30"), badExpiry},
        {card("Amex", "378282246310005", "1/30"), badExpiry},
        {card("Amex", "378282246310005", "12-30"), badExpiry},
        {card("Discover", "6011000990139424", "12/30", "12a"), "You must enter a valid numeric card security code."},
        {badAuth, "You must enter a valid numeric card authorization number."},
        {paidEarly, "The payment date cannot be earlier than the invoice date."},
        {paidSameDay, ""},
        {card("Visa", "4111111111111111", "01/25", "123"), ""},
        {entry("0.10"), ""},
    };
    // The checks stop at the first problem, and an empty text means there is none.
    for (const auto& c : cases)
        EXPECT_EQ(InvoiceEntryProblem(c.e, today), c.problem)
            << c.e.amount.toStdString() << " " << c.e.cardNumber.toStdString() << " "
            << c.e.cardExpireDate.toStdString();
}

TEST_F(Accounts, ExpiryYearIsComparedWithTodaysYearOnly) {
    const QDate in2024(2024, 11, 30);
    // January has passed by 30 November, yet the card is accepted, because the month is checked
    // for its form and not against today.
    EXPECT_TRUE(IsValidCardExpiry("01/24", in2024));
    EXPECT_FALSE(IsValidCardExpiry("12/23", in2024));
    // 99 counts as later than 24 and does not fall back to the last century.
    EXPECT_TRUE(IsValidCardExpiry("12/99", in2024));
    EXPECT_FALSE(IsValidCardExpiry("ab/cd", in2024));
}

TEST_F(Accounts, SavingNumbersInvoicesKeepsThePaymentTypeUnlessChosenAndAddsUpToTheCent) {
    // Without an invoice number a new row is added and its number returned; with one, as further
    // down, that row is changed.
    const qint64 first = SaveInvoice(dm, entry("0.10"), std::nullopt);
    const qint64 second = SaveInvoice(dm, entry("0.20"), std::nullopt);
    EXPECT_GT(second, first);
    // No payment type chosen: a new row keeps the table's default (none).
    EXPECT_TRUE(dm.DB.scalar("SELECT PaymentType FROM AccountsReceivable WHERE Invoice = ?", {first}).isNull());
    InvoiceEntry paid = entry("0.20");
    paid.paymentType = 1;
    paid.payDate = QDate(2024, 3, 2);
    EXPECT_EQ(SaveInvoice(dm, paid, second), second);
    // -1 means that no type was chosen, so saving leaves the stored 1 in place and does not clear
    // it.
    paid.paymentType = -1;
    SaveInvoice(dm, paid, second);
    EXPECT_EQ(dm.DB.scalar("SELECT PaymentType FROM AccountsReceivable WHERE Invoice = ?", {second}).toInt(), 1);

    // Many small amounts whose double sum drifts still add up exactly.
    for (int i = 0; i < 97; ++i)
        SaveInvoice(dm, entry("0.10"), std::nullopt);
    const QList<InvoiceRow> rows = InvoicesOf(dm, "S1");
    // The first two invoices and the 97 of the loop.
    ASSERT_EQ(rows.size(), 99);
    // The rows come in the order of their numbers, so the second invoice is at index 1.
    EXPECT_EQ(rows[1].invoice, second);
    EXPECT_EQ(rows[1].paymentType, 1);
    const AccountTotals t = TotalsOf(rows);
    // In cents: 10 + 20 + 97 * 10 = 1000. One invoice of 20 has a payment date, which leaves 980.
    EXPECT_EQ(t.invoiced, 1000);
    EXPECT_EQ(t.paid, 20);
    EXPECT_EQ(t.balance, 980);
    EXPECT_EQ(FormatMoney(t.balance), "9.80");
    // This is a count of invoices and not a sum: 99 rows less the one paid.
    EXPECT_EQ(t.unpaid, 98);
    EXPECT_TRUE(InvoicesOf(dm, "S2").isEmpty());

    EXPECT_TRUE(DeleteInvoice(dm, first));
    // The row is gone by now, and the result says that nothing was deleted.
    EXPECT_FALSE(DeleteInvoice(dm, first));
    EXPECT_EQ(TotalsOf(InvoicesOf(dm, "S1")).invoiced, 990);
}

TEST_F(Accounts, RowsWithoutStudentAreListedForAnEmptySelector) {
    // The insert names no student, so the column stays empty. The invoice of S1 saved next must
    // not appear in the list.
    dm.DB.exec("INSERT INTO AccountsReceivable (Amount) VALUES (5.5)");
    SaveInvoice(dm, entry(), std::nullopt);
    const QList<InvoiceRow> rows = InvoicesOf(dm, "");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].cents, 550);
}

TEST_F(Accounts, CardNumberAndCodeAreSealedAtRestAndReadBackInClear) {
    InvoiceEntry e = entry("99.99");
    e.paymentType = 2;
    e.cardNumber = "4111111111111111";
    e.cardExpireDate = "01/27";
    e.cardSecurityCode = "7373";
    e.authorizationNumber = "55501";
    const qint64 invoice = SaveInvoice(dm, e, std::nullopt);
    // The tables are closed before their files are read as raw bytes.
    dm.closeAll();

    const QString stored = dm.DB.scalar("SELECT CardNumber FROM AccountsReceivable").toString();
    // The query bypasses InvoicesOf, which would open the sealed value, and shows what the column
    // really holds.
    EXPECT_TRUE(IsSealedText(stored)) << stored.toStdString();
    EXPECT_TRUE(IsSealedText(dm.DB.scalar("SELECT CardSecurityCode FROM AccountsReceivable").toString()));
    const QByteArray bytes = folderBytes();
    EXPECT_FALSE(bytes.contains("4111111111111111"));
    EXPECT_FALSE(bytes.contains("7373"));
    EXPECT_TRUE(bytes.contains("55501")); // the file was read: the clear authorization number is there

    const QList<InvoiceRow> rows = InvoicesOf(dm, "S1");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].invoice, invoice);
    EXPECT_EQ(rows[0].cardNumber, QString("4111111111111111"));
    EXPECT_EQ(rows[0].cardSecurityCode, QString("7373"));
    // Of 16 digits the last four stay readable behind 12 stars.
    EXPECT_EQ(MaskedCardNumber(*rows[0].cardNumber), "************1111");
    // The code has four digits but the mask three stars, so the mask does not give away its
    // length.
    EXPECT_EQ(MaskedCardCode(*rows[0].cardSecurityCode), "***");
    // With just four digits, showing the last four would show the whole number, so they are masked
    // as well.
    EXPECT_EQ(MaskedCardNumber("1234"), "****");

    // Posting through the table component another way seals as well.
    dm.OpenTable(dm.tblAccountsReceivable);
    // This row is not written by SaveInvoice, so the sealing has to happen when the table posts
    // it.
    dm.tblAccountsReceivable.append();
    dm.tblAccountsReceivable.setValue("Amount", 1.0);
    dm.tblAccountsReceivable.setValue("CardNumber", "5555444433331111");
    dm.tblAccountsReceivable.post();
    EXPECT_FALSE(folderBytes().contains("5555444433331111"));
}

TEST_F(Accounts, ClearValuesOfAnOlderFileAreReadAndSealedWhenTheRowIsSaved) {
    // Direct SQL goes past the table component, so both card values stay in clear as in an older
    // file.
    dm.DB.exec("INSERT INTO AccountsReceivable (StudentID, Amount, PaymentType, CardNumber, CardSecurityCode) "
               "VALUES ('S1', 12.3, 2, '4012888888881881', '321')");
    QList<InvoiceRow> rows = InvoicesOf(dm, "S1");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].cardNumber, QString("4012888888881881"));
    EXPECT_EQ(rows[0].cents, 1230);

    // The entry is filled from the row just read, as when a user saves an invoice without changing
    // its card. Reading leaves the stored text alone; saving seals it.
    InvoiceEntry e = entry("12.30");
    e.paymentType = rows[0].paymentType;
    e.cardNumber = *rows[0].cardNumber;
    e.cardSecurityCode = *rows[0].cardSecurityCode;
    SaveInvoice(dm, e, rows[0].invoice);
    dm.closeAll();
    EXPECT_FALSE(folderBytes().contains("4012888888881881"));
    // value(0) gives a default row if the list is empty, so the comparison fails without reading
    // past the end.
    EXPECT_EQ(InvoicesOf(dm, "S1").value(0).cardNumber, QString("4012888888881881"));
}

TEST_F(Accounts, AValueSealedWithAnotherKeyIsKeptAsItIs) {
    // A different key of 32 bytes, so the installation's own key cannot open this text.
    const QString foreign = SealText("4111111111111111", QByteArray(32, 'k'));
    dm.DB.exec("INSERT INTO AccountsReceivable (StudentID, Amount, PaymentType, CardNumber) VALUES ('S1', 1, 2, ?)",
               {foreign});
    const InvoiceRow row = InvoicesOf(dm, "S1").value(0);
    // No clear value is offered. The sealed text stays available in storedCardNumber.
    EXPECT_FALSE(row.cardNumber.has_value());
    InvoiceEntry e = entry("1");
    e.paymentType = 2;
    // The sealed text goes back in place of a card number. The checks must let it through although
    // it is not made of digits, or the invoice could no longer be edited.
    e.cardNumber = row.storedCardNumber;
    EXPECT_EQ(InvoiceEntryProblem(e, QDate(2024, 3, 15)), "");
    SaveInvoice(dm, e, row.invoice);
    // The text is unchanged to the last character: it was neither cleared nor sealed a second
    // time, and the key that made it can still open it.
    EXPECT_EQ(dm.DB.scalar("SELECT CardNumber FROM AccountsReceivable").toString(), foreign);
}

} // namespace
