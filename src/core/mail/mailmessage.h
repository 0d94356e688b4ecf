#pragma once

// Internet message text of a mail: headers (non-ASCII names and subjects as RFC 2047 encoded
// words), a quoted-printable UTF-8 body and at most one base64 attachment in a multipart/mixed
// message. Nothing a user typed can add a header or an SMTP command: line breaks in header texts
// become blanks and addresses with blanks, control characters or angle brackets are refused.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace qv {

struct MailMessage;

// One entry of an address list: "Name <local@domain>", "<local@domain>" or "local@domain".
struct MailAddress {
    QString name;
    QString address; // as the envelope carries it (domain in ASCII form)
};

// Splits a comma-separated address list (commas inside quotes or angle brackets do not split);
// empty entries are skipped. An entry that is not a usable address puts it into *bad (the first
// one) and is left out.
QList<MailAddress> ParseAddressList(const QString& text, QString* bad = nullptr);

// The text as a header value: unchanged when it is printable ASCII, else UTF-8 base64 encoded
// words of at most 75 characters, folded onto continuation lines.
QByteArray EncodeHeaderText(const QString& text);
// A whole text as quoted-printable lines (CR LF), at most 76 characters each.
QByteArray QuotedPrintable(const QByteArray& utf8);

struct ComposedMail {
    QByteArray data;         // the message, CR LF line ends
    QString envelopeFrom;    // MAIL FROM
    QStringList recipients;  // RCPT TO: To, CC and BCC
    QString error;           // why it cannot be composed; data is empty then
};

// The message as it goes to the server. `body` is taken as it is (wrap it first); the
// attachment file is read whole. The sender asks for a read receipt.
ComposedMail ComposeMail(const MailMessage& message, const QDateTime& now, const QString& mailer);

} // namespace qv
