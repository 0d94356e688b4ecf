/*
 * Builds the command line that hands a mail to the desktop's composer; nothing is started here. A
 * caller looks up the program with SystemMailProgram, then passes it the list from
 * SystemMailArguments.
 */
#include "core/mail/systemmail.h"

#include "core/mail/Email.h"
#include "core/mail/mailmessage.h"

#include <QStandardPaths>
#include <QUrl>

namespace qv {
namespace {

// The addresses of a list; an entry that is not an address is passed as typed, for the
// composer to show.
QStringList entries(const QString& list) {
    QStringList out;
    for (const QString& e : list.split(u',', Qt::SkipEmptyParts)) {
        if (e.trimmed().isEmpty()) continue;
        const QList<MailAddress> parsed = ParseAddressList(e);
        // Only the bare address is kept, so a display name is lost here.
        out << (parsed.size() == 1 ? parsed.first().address : e.trimmed());
    }
    return out;
}

} // namespace

QString SystemMailProgram() {
    return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}

QStringList SystemMailArguments(const MailMessage& m) {
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& a : entries(m.CC))
        args << QStringLiteral("--cc") << a;
    for (const QString& a : entries(m.BCC))
        args << QStringLiteral("--bcc") << a;
    args << QStringLiteral("--subject") << m.Subject;
    args << QStringLiteral("--body") << m.Body;
    if (!m.Attachment.isEmpty()) args << QStringLiteral("--attach") << m.Attachment;
    QStringList to;
    // Encoding keeps ? and & from starting a new mailto field: a&b@host becomes a%26b@host. With
    // no recipient the argument is just mailto: and the composer opens without one.
    for (const QString& a : entries(m.To))
        to << QString::fromLatin1(QUrl::toPercentEncoding(a, "@"));
    args << QStringLiteral("mailto:") + to.join(u',');
    return args;
}

} // namespace qv
