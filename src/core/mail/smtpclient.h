#pragma once

// SMTP through libcurl: STARTTLS whenever the server offers it (port 465: TLS from the start),
// the server's certificate checked, AUTH with the server's own choice of method when a login is
// given, a connect and a whole-transfer timeout. With a login, a server that is not on this
// machine must offer TLS: the password never crosses the network in the clear. The progress
// texts are the server's replies and our commands, never a credential.

#include "core/mail/Email.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

struct SmtpServer {
    QString host;
    quint16 port = 25;
    bool login = false;
    QString user;
    QString password;
};

// Transfer settings of the process. Tests point caFile at their own certificate.
struct SmtpTransport {
    long connectTimeoutSeconds = 20;
    long timeoutSeconds = 180;
    QString caFile; // extra trusted certificate(s), PEM; empty: the system's store only
};
SmtpTransport& smtpTransport();

struct SmtpResult {
    bool ok = false;
    QString error; // what went wrong, with the server's reply when it gave one
    bool unreachable = false; // the server could not be found, reached, or did not answer in time
};

// True when the host names this machine (a relay here may take a login without TLS).
bool IsLoopbackHost(const QString& host);

SmtpResult SendSmtp(const SmtpServer& server, const QString& envelopeFrom, const QStringList& recipients,
                    const QByteArray& message, const MailProgress& progress = {});

} // namespace qv
