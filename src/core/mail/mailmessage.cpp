/*
 * Turns the fields of a mail into the bytes and the envelope that an SMTP transfer needs.
 * ComposeMail parses the sender and the recipient lists through ParseAddressList, reads the
 * attachment, and starts on the text only when all of that has worked, so a failure leaves data
 * empty. Addresses pass splitList and cleanAddress on the way in; formatAddress relies on that
 * check when it converts them to Latin-1. addressHeader, attachmentHeaders and the body encoders
 * end what they write with CRLF, so ComposeMail can join the pieces directly.
 */
#include "core/mail/mailmessage.h"

#include "core/mail/Email.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

namespace qv {
namespace {

const QByteArray CRLF("\r\n");

bool isPrintableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() > 126) return false;
    return true;
}

// Header texts never carry a line break of their own.
QString oneLine(const QString& text) {
    QString out = text;
    for (QChar& c : out)
        if (c == u'\r' || c == u'\n') c = u' ';
    return out;
}

// The address of an entry, checked so that it cannot change the SMTP dialogue or a header.
bool cleanAddress(const QString& raw, QString& address) {
    const QString a = raw.trimmed();
    if (a.isEmpty()) return false;
    for (QChar c : a) {
        const char16_t u = c.unicode();
        if (u < 33 || u == 127) return false;
        if (QStringView(u"<>()[],;:\"\\").contains(c)) return false;
    }
    // The last @ separates the domain. Without one the entry counts as a bare local name, such as
    // postmaster, and gets no domain check. The output is written only on success.
    const qsizetype at = a.lastIndexOf(u'@');
    const QString local = at < 0 ? a : a.left(at);
    if (local.isEmpty() || !isPrintableAscii(local)) return false;
    if (at < 0) {
        address = a;
        return true;
    }
    const QString domain = a.mid(at + 1);
    if (domain.isEmpty()) return false;
    // toAce gives the ASCII form of an international domain and an empty result for one it cannot
    // convert, so the stored address survives a later toLatin1 unchanged.
    const QByteArray ace = QUrl::toAce(domain);
    if (ace.isEmpty()) return false;
    address = local + u'@' + QString::fromLatin1(ace);
    return true;
}

// Cuts at commas while tracking quotes and angle brackets. Even an empty text gives one (empty)
// part, and parts are neither trimmed nor checked; ParseAddressList does both. An unclosed quote
// keeps the rest of the text in one part.
QStringList splitList(const QString& text) {
    QStringList parts;
    QString current;
    bool quoted = false;
    int angle = 0;
    for (QChar c : text) {
        if (c == u'"') quoted = !quoted;
        else if (!quoted && c == u'<') ++angle;
        else if (!quoted && c == u'>' && angle > 0) --angle;
        if (c == u',' && !quoted && angle == 0) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// Closes a chunk before it would pass 45 bytes. Of two-byte letters 22 fit (44 bytes) and the 23rd
// starts a new word, since 46 is too many. Each word holds whole characters, because readers
// decode every word by itself.
QByteArray encodedWords(const QString& text) {
    // 45 bytes give 60 base64 characters: "=?UTF-8?B?" + 60 + "?=" stays within 75.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken in one step; converted separately, its halves would not give
        // valid UTF-8.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, step).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
        i += step;
    }
    if (!chunk.isEmpty()) words << chunk;
    QByteArray out;
    for (const QByteArray& w : std::as_const(words)) {
        // Readers drop the blank between two encoded words, so the fold adds nothing to the
        // decoded text.
        if (!out.isEmpty()) out += CRLF + ' ';
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

QByteArray displayName(const QString& name) {
    const QString n = oneLine(name).trimmed();
    if (!isPrintableAscii(n)) return encodedWords(n);
    QString quoted = n;
    // Backslashes are doubled first; in the other order, those added before quotes would be
    // doubled too.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return '"' + quoted.toLatin1() + '"';
}

QByteArray formatAddress(const MailAddress& a) {
    if (a.name.trimmed().isEmpty()) return a.address.toLatin1();
    return displayName(a.name) + " <" + a.address.toLatin1() + '>';
}

QByteArray addressHeader(const char* name, const QList<MailAddress>& list) {
    QByteArray out = QByteArray(name) + ": ";
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) out += ',' + CRLF + ' ';
        out += formatAddress(list[i]);
    }
    return out + CRLF;
}

QByteArray randomHex(int bytes) {
    QByteArray raw(bytes, '\0');
    for (char& b : raw)
        b = char(QRandomGenerator::global()->bounded(256));
    return raw.toHex();
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Room for the text and two bytes per line: 100 bytes give 136 characters, so 136 + 2 + 2 =
    // 140, exactly the lines of 76 and 60 with their breaks.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + CRLF;
    return out;
}

QByteArray attachmentHeaders(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const QByteArray type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
    const bool plain = isPrintableAscii(name) && !name.contains(u'"') && !name.contains(u'\\');
    QByteArray h = "Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type);
    if (plain) {
        h += "; name=\"" + name.toLatin1() + '"' + CRLF;
        h += "Content-Disposition: attachment; filename=\"" + name.toLatin1() + '"' + CRLF;
    } else {
        h += CRLF;
        // The quoted form above has no escaping, so other names go as percent-encoded UTF-8, which
        // is plain ASCII again.
        h += "Content-Disposition: attachment;" + CRLF + " filename*=UTF-8''" +
             name.toUtf8().toPercentEncoding() + CRLF;
    }
    return h + "Content-Transfer-Encoding: base64" + CRLF;
}

} // namespace

QList<MailAddress> ParseAddressList(const QString& text, QString* bad) {
    QList<MailAddress> out;
    for (const QString& part : splitList(text)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty()) continue;
        MailAddress a;
        QString raw = entry;
        const qsizetype open = entry.lastIndexOf(u'<');
        if (open >= 0 && entry.endsWith(u'>')) {
            // The text between the brackets: with the opening one at index 4 in an entry of 16
            // characters, it is the 10 characters from index 5.
            raw = entry.mid(open + 1, entry.size() - open - 2);
            a.name = entry.left(open).trimmed();
            if (a.name.size() >= 2 && a.name.startsWith(u'"') && a.name.endsWith(u'"'))
                a.name = a.name.mid(1, a.name.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        }
        if (!cleanAddress(raw, a.address)) {
            // A text already in *bad is kept, so one variable can collect the first bad entry of
            // several lists, as ComposeMail does.
            if (bad && bad->isEmpty()) *bad = entry;
            continue;
        }
        out << a;
    }
    return out;
}

QByteArray EncodeHeaderText(const QString& text) {
    const QString t = oneLine(text);
    // The limit of 900 leaves room for the header's name within the 998 characters a mail line may
    // have; longer text is folded as encoded words.
    if (isPrintableAscii(t) && t.size() <= 900) return t.toLatin1();
    return encodedWords(t);
}

// Works line by line; LF and CR LF both end a line, and every line, even that of an empty text, is
// written with CRLF. A byte that cannot stand for itself becomes three characters: the UTF-8
// letter é turns into =C3=A9.
QByteArray QuotedPrintable(const QByteArray& utf8) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QList<QByteArray> lines = utf8.split('\n');
    for (qsizetype l = 0; l < lines.size(); ++l) {
        QByteArray line = lines[l];
        if (line.endsWith('\r')) line.chop(1);
        int width = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            // Unsigned, so that c >> 4 stays within 0 to 15 for bytes above 127.
            const uchar c = uchar(line[i]);
            const bool last = i + 1 == line.size();
            QByteArray token;
            // A blank or tab at the end of a line is encoded, because mail transport may strip it
            // there.
            if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last))
                token = QByteArray(1, char(c));
            else
                token = QByteArray{"="} + hex[c >> 4] + hex[c & 15];
            // A soft break ("=" at the end) keeps every line within 76 characters.
            if (width + token.size() > 75) {
                // At width 73 a token of three would reach 76, so the break comes before it; a
                // token is never split.
                out += '=' + CRLF;
                width = 0;
            }
            out += token;
            width += int(token.size());
        }
        out += CRLF;
    }
    return out;
}

ComposedMail ComposeMail(const MailMessage& m, const QDateTime& now, const QString& mailer) {
    ComposedMail r;
    QString bad;
    const QList<MailAddress> from = ParseAddressList(m.From, &bad);
    // Exactly one sender must remain. If a bad entry stood beside a good one, this test passes and
    // the check of bad below refuses the mail.
    if (from.size() != 1) {
        r.error = QStringLiteral("Invalid sender address: ") + oneLine(m.From.trimmed());
        return r;
    }
    const QList<MailAddress> to = ParseAddressList(m.To, &bad);
    const QList<MailAddress> cc = ParseAddressList(m.CC, &bad);
    const QList<MailAddress> bcc = ParseAddressList(m.BCC, &bad);
    if (!bad.isEmpty()) {
        r.error = QStringLiteral("Invalid address: ") + oneLine(bad);
        return r;
    }
    QByteArray attachment;
    if (!m.Attachment.isEmpty()) {
        QFile f(m.Attachment);
        if (!f.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("Cannot read the attachment ") + m.Attachment + QStringLiteral(": ") +
                      f.errorString();
            return r;
        }
        attachment = f.readAll();
    }

    r.envelopeFrom = from.first().address;
    // BCC addresses go into the envelope only; no header below names them. Duplicates are kept.
    for (const QList<MailAddress>* list : {&to, &cc, &bcc})
        for (const MailAddress& a : *list)
            r.recipients << a.address;

    const QString& sender = r.envelopeFrom;
    const QString domain = sender.contains(u'@') ? sender.mid(sender.lastIndexOf(u'@') + 1)
                                                 : QStringLiteral("quorvin.invalid");
    QByteArray d;
    d += "Date: " + now.toString(Qt::RFC2822Date).toLatin1() + CRLF;
    d += addressHeader("From", from);
    if (!to.isEmpty()) d += addressHeader("To", to);
    if (!cc.isEmpty()) d += addressHeader("Cc", cc);
    d += "Subject: " + EncodeHeaderText(m.Subject) + CRLF;
    d += "Message-ID: <" + randomHex(12) + '.' + QByteArray::number(now.toSecsSinceEpoch()) + '@' +
         domain.toLatin1() + '>' + CRLF;
    d += addressHeader("Disposition-Notification-To", from);
    d += "MIME-Version: 1.0" + CRLF;
    d += "X-Mailer: " + EncodeHeaderText(mailer) + CRLF;

    const QByteArray textHeaders =
        "Content-Type: text/plain; charset=UTF-8" + CRLF + "Content-Transfer-Encoding: quoted-printable" + CRLF;
    const QByteArray body = QuotedPrintable(m.Body.toUtf8());
    // The path decides, not the content, so an empty file is still sent as an attachment.
    if (m.Attachment.isEmpty()) {
        d += textHeaders + CRLF + body;
    } else {
        // The boundary cannot occur inside a part: quoted-printable has no underscore after an
        // equals sign, and base64 has no underscore at all.
        const QByteArray boundary = "=_qv_" + randomHex(12);
        d += "Content-Type: multipart/mixed; boundary=\"" + boundary + '"' + CRLF + CRLF;
        d += "This is a multi-part message in MIME format." + CRLF;
        d += "--" + boundary + CRLF + textHeaders + CRLF + body;
        d += "--" + boundary + CRLF + attachmentHeaders(m.Attachment) + CRLF + base64Lines(attachment);
        d += "--" + boundary + "--" + CRLF;
    }
    r.data = d;
    return r;
}

} // namespace qv
