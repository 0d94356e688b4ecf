#pragma once

// Sending mail. Every message, notice or interactive, goes through one send step: the checks of
// the settings, the body re-wrap, then SMTP or the desktop's mail program (UseMAPI). A silent send
// writes every failure to the error log instead of a box; a message handed over is recorded in the
// mail log. Both logs live in the data folder.
//
//   config().Mail.Recipient = ...; ...; qv::SendMail(true);          // a notice
//   qv::SendNotice(to, qv::NoticeSender(config().Mail), subject, body);  // the same, in one call

#include <QString>
#include <QStringList>
#include <functional>

namespace qv {

struct TMail;

// A message as the mail window holds it: the To, CC and BCC boxes are comma-separated lists.
struct MailMessage {
    QString To;
    QString CC;
    QString BCC;
    QString From;
    QString Subject;
    QString Body;
    QString Attachment;
};

// Progress and error texts of a send, line by line (the mail window's info box).
using MailProgress = std::function<void(const QString& line)>;

// The address syntax check of the options dialog: one "@", a non-empty local part, a domain part
// longer than three characters whose first "." has at least two characters after it, no "..",
// and only letters A-Z/a-z, digits, "-", "." and "_" on both sides.
bool IsValidEMailAddress(const QString& text);

// The sender of notices and of mail the program fills in: DefaultFromEMailAddress, or when that
// is empty the login name followed by Domain.
QString NoticeSender(const TMail& mail);

// The body with every line longer than 75 characters broken into lines of at most 75, each break
// made after the last blank (code below 33) of the piece; a piece without a blank is cut at 75.
// Lines are separated by "\n" in the result (any line break is accepted in the input).
QString WrapMailBody(const QString& body);

// "qvErrors.log" and "VLMail.log" in the configured data folder (empty without a configuration).
QString ErrorLogFile();
QString MailLogFile();
// One line to the error log (nothing without a data folder). False when it could not be written
// (the "Access Error" box has then been shown).
bool LogMailFailure(const QString& line);
// The mail log block of a message: To, CC, BCC, Subject, an empty line, the body, an empty line,
// Attachments, 37 hyphens and an empty line.
QStringList MailLogBlock(const MailMessage& message);

// The send step. Nothing is sent when HostAddress or the sender is empty. `silent`: failures go
// to the error log; otherwise they are shown as warnings. True when the message was handed over
// (to the SMTP server, or to the desktop's mail program).
bool SendMailMessage(const TMail& settings, const MailMessage& message, bool silent,
                     const MailProgress& progress = {});
// Sends the next message of the configuration's TMail (Recipient, FromAddress, Subject, Body,
// Attachment); CC and BCC are empty.
bool SendMail(bool silent);
// A notice: fills the next message of the configuration's TMail (no attachment) and sends it
// silently. A notice without a recipient is not attempted (false).
bool SendNotice(const QString& recipient, const QString& from, const QString& subject, const QString& body);

// A series of notices sent in one go (the occupancy check). Once the SMTP server could not be
// reached, the later notices of the series are logged as not sent without waiting for it again,
// so that a server that is down does not hold the program for a timeout per notice.
class NoticeSeries {
public:
    NoticeSeries();
    ~NoticeSeries();
    NoticeSeries(const NoticeSeries&) = delete;
    NoticeSeries& operator=(const NoticeSeries&) = delete;
    // The server of the current series could not be reached (false outside a series).
    static bool serverDown();
    static void markServerDown();

private:
    NoticeSeries* m_outer;
    bool m_serverDown = false;
};

} // namespace qv
