/*
 * Sends one finished message through libcurl and reports the outcome as a value. SendSmtp sets up
 * a fresh handle for each call and blocks until the transfer ends; meanwhile libcurl calls back
 * into readChunk for the message bytes and into debugText for the protocol lines. debugText sorts
 * those lines into a Dialogue, which feeds the progress callback and remembers the last refusal of
 * the server for the error text. Timeouts and the certificate file come from the one SmtpTransport
 * object of the process.
 */
#include "core/mail/smtpclient.h"

#include <QHostAddress>
#include <QSysInfo>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace qv {
namespace {

// Read position in a message owned by the caller of SendSmtp; the bytes are not copied.
struct Upload {
    const QByteArray* data;
    qsizetype pos = 0;
};

// Claims to have taken everything, since a smaller count would make libcurl abort. Without this
// callback, received data would go to standard output.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

// Copies at most what the buffer holds and moves pos on. Once pos reaches the size, the result is
// 0, which tells libcurl that the upload is complete.
size_t readChunk(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const qsizetype n = qMin<qsizetype>(qsizetype(size * count), up->data->size() - up->pos);
    memcpy(buffer, up->data->constData() + up->pos, size_t(n));
    up->pos += n;
    return size_t(n);
}

// Collects the dialogue for the progress texts; outgoing lines are passed only for the commands
// that carry no secret, AUTH without its argument. The credentials are removed from every text.
struct Dialogue {
    MailProgress progress;
    QStringList secrets;
    QString lastReply;
    QString failureReply;

    QString scrub(QString text) const {
        // An empty secret is skipped, as replacing an empty string would put asterisks between all
        // characters.
        for (const QString& s : secrets)
            if (!s.isEmpty()) text.replace(s, QStringLiteral("***"));
        return text;
    }
    void tell(const QString& text) {
        if (progress) progress(scrub(text));
    }
    void incoming(const QString& line) {
        lastReply = scrub(line);
        // SMTP replies starting with 4 or 5 are refusals. They are kept apart so that a later good
        // reply, such as the one to QUIT, does not hide the cause.
        if (line.size() >= 1 && (line.at(0) == u'4' || line.at(0) == u'5')) failureReply = lastReply;
        tell(line);
    }
    void outgoing(const QString& line) {
        static const QStringList safe{QStringLiteral("EHLO"), QStringLiteral("HELO"),
                                      QStringLiteral("STARTTLS"), QStringLiteral("MAIL"),
                                      QStringLiteral("RCPT"), QStringLiteral("DATA"),
                                      QStringLiteral("QUIT"), QStringLiteral("RSET"),
                                      QStringLiteral("NOOP")};
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) return;
        // Only known verbs are passed on. A line with bare base64 in the middle of a login matches
        // none of them and is dropped.
        const QString verb = words.first().toUpper();
        if (verb == QLatin1String("AUTH"))
            tell(QStringLiteral("AUTH ") + words.value(1));
        else if (safe.contains(verb))
            tell(line);
    }
};

int debugText(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* d = static_cast<Dialogue*>(user);
    // Message content and raw TLS data arrive as other types and are ignored, so the mail's text
    // does not show up in the progress.
    if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
    // The data has no terminating zero, so its size must be used; one call may bring several
    // lines.
    const QString text = QString::fromUtf8(data, qsizetype(size));
    for (const QString& raw : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (type == CURLINFO_HEADER_IN)
            d->incoming(line);
        else if (type == CURLINFO_HEADER_OUT)
            d->outgoing(line);
        else
            d->tell(line);
    }
    return 0;
}

// The name this machine gives itself in EHLO: its host name when that is a plain DNS name.
QByteArray ehloName() {
    // The name ends up in the URL path, where libcurl looks for the EHLO name. A host name with an
    // underscore, for example, falls back to localhost.
    const QString name = QSysInfo::machineHostName();
    if (name.isEmpty()) return "localhost";
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'.') return "localhost";
    return name.toLatin1();
}

} // namespace

SmtpTransport& smtpTransport() {
    static SmtpTransport transport;
    return transport;
}

bool IsLoopbackHost(const QString& host) {
    const QString h = host.trimmed().toLower();
    if (h == QLatin1String("localhost") || h.endsWith(QLatin1String(".localhost"))) return true;
    QHostAddress address;
    return address.setAddress(h) && address.isLoopback();
}

SmtpResult SendSmtp(const SmtpServer& server, const QString& envelopeFrom, const QStringList& recipients,
                    const QByteArray& message, const MailProgress& progress) {
    static std::once_flag once;
    // Global initialisation must not run twice at the same time, so the first caller does it and
    // others wait.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    SmtpResult result;
    if (recipients.isEmpty()) {
        result.error = QStringLiteral("No recipient address was given.");
        return result;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("The mail library could not start.");
        return result;
    }
    CURL* c = curl.get();
    const QString host = server.host.trimmed();
    const bool implicitTls = server.port == 465;
    // An IPv6 address needs brackets in a URL, or its colons would be taken for the port: ::1
    // becomes [::1].
    const QString hostPart = host.contains(u':') ? u'[' + host + u']' : host;
    const QByteArray url = (implicitTls ? QByteArray("smtps://") : QByteArray("smtp://")) + hostPart.toUtf8() +
                           ':' + QByteArray::number(server.port) + '/' + ehloName();
    const QByteArray from = '<' + envelopeFrom.toUtf8() + '>';
    // libcurl keeps only the pointer to this list, so it must live until the transfer is over.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcpt(nullptr, curl_slist_free_all);
    // slist_append returns the head of the list. release comes first because reset would otherwise
    // free the very list that was just extended.
    for (const QString& r : recipients)
        rcpt.reset(curl_slist_append(rcpt.release(), ('<' + r.toUtf8() + '>').constData()));

    Upload upload{&message};
    Dialogue dialogue;
    dialogue.progress = progress;
    if (server.login && !server.password.isEmpty()) {
        const QByteArray user = server.user.toUtf8(), pass = server.password.toUtf8();
        // The password as it looks on the wire: plain, as base64 for AUTH LOGIN, and inside the
        // two AUTH PLAIN forms, without and with an authorization name. The leading zero byte is
        // built by count, as a string literal would end at it.
        dialogue.secrets << server.password << QString::fromLatin1(pass.toBase64())
                         << QString::fromLatin1((QByteArray(1, '\0') + user + '\0' + pass).toBase64())
                         << QString::fromLatin1((user + '\0' + user + '\0' + pass).toBase64());
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray user = server.user.toUtf8(), password = server.password.toUtf8();
    const QByteArray caFile = smtpTransport().caFile.toLocal8Bit();

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Limits the handle to mail, whatever the host text does to the URL.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, smtpTransport().connectTimeoutSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, smtpTransport().timeoutSeconds);
    // TLS whenever the server offers it; required where a password would otherwise travel in clear.
    const bool needTls = implicitTls || (server.login && !IsLoopbackHost(host));
    // TRY goes on in clear text if the server has no STARTTLS; ALL fails instead. A login on port
    // 25 of another machine gets ALL, the same login on localhost gets TRY.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(needTls ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
    if (server.login) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discard);
    // The size lets libcurl announce the message length in MAIL FROM to servers that support it.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, debugText);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &dialogue);
    // debugText is called only while verbose is on.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(c);
    if (code == CURLE_OK) {
        result.ok = true;
        return result;
    }
    // A timeout counts here whether the connection or the whole transfer ran out of time.
    result.unreachable = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
                         code == CURLE_OPERATION_TIMEDOUT;
    // The buffer has the more precise text, but may be empty for some errors; then the general
    // text of the code is used.
    QString text = QString::fromUtf8(errorBuffer).trimmed();
    if (text.isEmpty()) text = QString::fromUtf8(curl_easy_strerror(code));
    if (code == CURLE_USE_SSL_FAILED && needTls)
        text += QStringLiteral(" (the server does not offer TLS; a password is never sent without it)");
    if (!dialogue.failureReply.isEmpty())
        text += QStringLiteral(" - server: ") + dialogue.failureReply;
    result.error = dialogue.scrub(text);
    return result;
}

} // namespace qv
