/*
 * Sends a message by SMTP or through the desktop's mail program and records the outcome.
 * SendNotice fills the next message in the shared configuration, SendMail copies it into a
 * MailMessage, and SendMailMessage checks the settings, wraps the body and picks the route.
 * Failures on either route end in failSend. A static pointer to the innermost NoticeSeries lets an
 * SMTP send learn that an earlier one in the series found the server unreachable.
 */
#include "core/mail/Email.h"

#include "core/common/clock.h"
#include "core/common/files.h"
#include "core/common/prompter.h"
#include "core/common/shell.h"
#include "core/common/strings.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/mail/mailmessage.h"
#include "core/mail/smtpclient.h"
#include "core/mail/systemmail.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

namespace qv {
namespace {

// Counted in UTF-16 units, as QString::size counts them.
const int WrapWidth = 75;

// Compares code values because QChar::isLetter would also accept accented and non-Latin letters.
bool addressChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '.' || u == '_';
}

QString mailerName() {
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("Quorvin") : QStringLiteral("Quorvin ") + version;
}

void tell(const MailProgress& progress, const QString& line) {
    if (progress) progress(line);
}

void writeMailLog(const MailMessage& m) {
    const QString file = MailLogFile();
    if (!file.isEmpty()) AppendLine(file, MailLogBlock(m).join(u'\n'));
}

// The failure of a send: logged when silent (with the reason and the message it was about), a
// warning otherwise; the reason goes to the progress lines in both cases.
bool failSend(bool silent, const MailMessage& m, const QString& message, const QString& detail,
              const MailProgress& progress) {
    // The box shows only the message; the detail goes to the log and the progress lines. The
    // result is always false, so a caller can return this call directly.
    if (silent)
        LogMailFailure(message + u' ' + detail + QStringLiteral(" (To: ") + m.To + QStringLiteral("; Subject: ") +
                       m.Subject + u')');
    else
        MsgBox(message, MsgIcon::Warning);
    if (!detail.isEmpty()) tell(progress, detail);
    return false;
}

// Returns the pointer by reference so that the constructor and destructor of NoticeSeries can
// replace it. Null means that no series is running.
NoticeSeries*& currentSeries() {
    static NoticeSeries* series = nullptr;
    return series;
}

bool sendBySmtp(const TMail& s, const MailMessage& m, bool silent, const MailProgress& progress) {
    const QString failure = TranslateText(QStringLiteral("Could not send mail, you may have an invalid SMTP host."));
    // Tested before anything is composed. If the second of five notices finds the server
    // unreachable, the third to fifth end here, each with its own failure entry.
    if (NoticeSeries::serverDown())
        return failSend(silent, m, failure,
                        QStringLiteral("Not attempted: the server could not be reached for an earlier notice."),
                        progress);
    const ComposedMail mail = ComposeMail(m, Clock::now(), mailerName());
    if (!mail.error.isEmpty()) return failSend(silent, m, failure, mail.error, progress);
    SmtpServer server;
    server.host = s.HostAddress;
    server.port = s.SMTPPort;
    server.login = s.Authentication;
    server.user = s.EMailLoginID;
    server.password = s.EMailPassword;
    const SmtpResult r = SendSmtp(server, mail.envelopeFrom, mail.recipients, mail.data, progress);
    if (!r.ok) {
        // Only an unreachable server marks the series. After any other error, such as one about a
        // single message, the next notice still gets its own attempt.
        if (r.unreachable) NoticeSeries::markServerDown();
        return failSend(silent, m, failure, r.error, progress);
    }
    writeMailLog(m);
    return true;
}

bool sendBySystemMail(const MailMessage& m, bool silent, const MailProgress& progress) {
    const QString program = SystemMailProgram();
    if (program.isEmpty()) {
        const QString text = TranslateText(QStringLiteral("MAPI not available."));
        return failSend(silent, m, text, QStringLiteral("xdg-email was not found."), progress);
    }
    const QString failed = TranslateText(QStringLiteral("MAPI Sendmail failed."));
    // Checked only when an attachment is named; a folder is refused as well, since isFile is false
    // for it.
    if (!m.Attachment.isEmpty() && !QFileInfo(m.Attachment).isFile())
        return failSend(silent, m, failed, QStringLiteral("The attachment does not exist: ") + m.Attachment,
                        progress);
    // Success means only that the program was started. What the user then does with the message is
    // not known here, yet it is entered in the mail log.
    if (!launcher().startDetached(program, SystemMailArguments(m)))
        return failSend(silent, m, failed, QStringLiteral("xdg-email could not be started."), progress);
    tell(progress, QStringLiteral("The message was handed to the desktop's mail program."));
    writeMailLog(m);
    return true;
}

} // namespace

// Remembers the series that was current, so series can be nested. They must end in reverse order,
// as local objects do, because the destructor puts the remembered one back. An inner series starts
// with its own unset mark and does not pass it on to the outer one.
NoticeSeries::NoticeSeries() : m_outer(currentSeries()) {
    currentSeries() = this;
}

NoticeSeries::~NoticeSeries() {
    currentSeries() = m_outer;
}

bool NoticeSeries::serverDown() {
    return currentSeries() && currentSeries()->m_serverDown;
}

// Does nothing outside a series, so a failed single send never keeps a later one from trying.
void NoticeSeries::markServerDown() {
    if (currentSeries()) currentSeries()->m_serverDown = true;
}

bool IsValidEMailAddress(const QString& text) {
    // Splits at the first "@"; a second one lands in the domain part and is refused by the
    // character check.
    const qsizetype at = text.indexOf(u'@');
    if (at < 0 || text.contains(QLatin1String(".."))) return false;
    const QString local = text.left(at);
    const QString domain = text.mid(at + 1);
    if (local.isEmpty() || domain.size() <= 3) return false;
    const qsizetype dot = domain.indexOf(u'.');
    if (dot < 0 || domain.size() - dot - 1 < 2) return false;
    for (QChar c : local + domain)
        if (!addressChar(c)) return false;
    return true;
}

QString NoticeSender(const TMail& mail) {
    // Nothing is put between the two parts, so Domain has to bring the "@" itself.
    return mail.DefaultFromEMailAddress.isEmpty() ? WindowsUserName() + mail.Domain : mail.DefaultFromEMailAddress;
}

QString WrapMailBody(const QString& body) {
    // "\r\n" comes first in the pattern so that the pair counts as one break; otherwise each would
    // add an empty line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList out;
    for (QString line : body.split(lineBreak)) {
        while (line.size() > WrapWidth) {
            qsizetype cut = -1;
            // Looks back from index 74 and cuts behind the blank, which stays at the end of its
            // piece, so no character is lost. A last blank at index 60 gives a piece of 61
            // characters. Every cut is at least 1, so the loop ends.
            for (qsizetype i = WrapWidth - 1; i >= 0; --i)
                if (IsBlankChar(line.at(i))) {
                    cut = i + 1;
                    break;
                }
            // A character stored as a surrogate pair must not be torn apart: when its first half
            // is at index 74, the cut moves to 74 and the pair starts the next line.
            if (cut < 0) cut = line.at(WrapWidth - 1).isHighSurrogate() ? WrapWidth - 1 : WrapWidth;
            out << line.left(cut);
            line = line.mid(cut);
        }
        out << line;
    }
    return out.join(u'\n');
}

QString ErrorLogFile() {
    if (!hasConfig() || config().DataPath.isEmpty()) return {};
    return config().DataPath + QStringLiteral("qvErrors.log");
}

QString MailLogFile() {
    if (!hasConfig() || config().DataPath.isEmpty()) return {};
    return config().DataPath + QStringLiteral("VLMail.log");
}

bool LogMailFailure(const QString& line) {
    const QString file = ErrorLogFile();
    // Also false without a data folder, in which case the failure is recorded nowhere.
    if (file.isEmpty()) return false;
    QString one = line;
    // Keeps one failure on one line of the log even when an error text or subject contains line
    // breaks.
    one.replace(u'\r', u' ').replace(u'\n', u' ');
    return AppendLine(file, one);
}

QStringList MailLogBlock(const MailMessage& m) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    lines << TranslateText(QStringLiteral("To:")) + u' ' + m.To << TranslateText(QStringLiteral("CC:")) + u' ' + m.CC
          << TranslateText(QStringLiteral("BCC:")) + u' ' + m.BCC
          << TranslateText(QStringLiteral("Subject:")) + u' ' + m.Subject << QString();
    lines << m.Body.split(lineBreak);
    lines << QString() << TranslateText(QStringLiteral("Attachments:")) + u' ' + m.Attachment
          << QString(37, u'-') << QString();
    return lines;
}

bool SendMailMessage(const TMail& settings, const MailMessage& message, bool silent, const MailProgress& progress) {
    // Both checks apply to the desktop route too, although it does not use the host. When both
    // values are missing, the host is the one named.
    const bool noHost = settings.HostAddress.trimmed().isEmpty();
    if (noHost || message.From.trimmed().isEmpty()) {
        if (silent)
            LogMailFailure(TranslateText(QStringLiteral("Invalid SMTP server parameters.")));
        else
            MsgBox(TranslateText(noHost ? QStringLiteral("No SMTP Mail Host setting entered.")
                                        : QStringLiteral("No Default From Address setting entered.")),
                   MsgIcon::Warning);
        return false;
    }
    // Works on a copy, so the caller's message keeps its original body while the chosen route and
    // the mail log get the same wrapped text.
    MailMessage m = message;
    m.Body = WrapMailBody(message.Body);
    return settings.UseMAPI ? sendBySystemMail(m, silent, progress) : sendBySmtp(settings, m, silent, progress);
}

bool SendMail(bool silent) {
    const TMail& mail = config().Mail;
    MailMessage m;
    m.To = mail.Recipient;
    m.From = mail.FromAddress;
    m.Subject = mail.Subject;
    m.Body = mail.Body;
    m.Attachment = mail.Attachment;
    return SendMailMessage(mail, m, silent);
}

bool SendNotice(const QString& recipient, const QString& from, const QString& subject, const QString& body) {
    if (recipient.trimmed().isEmpty()) return false;
    // Writes into the shared configuration, so whatever next message was there is replaced and
    // these values remain after the send. The attachment is cleared because one left from an
    // earlier message would otherwise go out with the notice.
    TMail& mail = config().Mail;
    mail.Recipient = recipient.trimmed();
    mail.FromAddress = from;
    mail.Subject = subject;
    mail.Body = body;
    mail.Attachment.clear();
    return SendMail(true);
}

} // namespace qv
