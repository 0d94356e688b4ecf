#pragma once

#include "tempfolder.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

namespace qvtest {

// A real SMTP server on a free loopback port (tests/support/smtpserver.py under Debian's
// /usr/bin/python3 with python3-aiosmtpd), for the length of a test. Each message it accepts is
// read back as the standard library's mail parser sees it.
class SmtpTestServer {
public:
    struct Options {
        QString user{};     // with a user: AUTH is required
        QString password{};
        bool tls = false;   // STARTTLS with a self-signed certificate made for the test (openssl)
        QString rejectRcpt{}; // recipients containing this text are refused with 550
    };
    SmtpTestServer() : SmtpTestServer(Options{}) {}
    explicit SmtpTestServer(const Options& options);
    ~SmtpTestServer();
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    // Empty when the server runs; else why it could not start.
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    // The certificate the server presents (PEM), for the client to trust; empty without TLS.
    QString certificate() const { return m_cert; }
    // The messages received so far, in order: mail_from, rcpt_tos, headers (decoded), body
    // (decoded text), attachments [{filename, content_type, content (base64)}], raw, tls, login.
    QList<QJsonObject> messages() const;

private:
    TempFolder m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_cert;
    QString m_error;
};

// A loopback port on which nothing listens.
quint16 ClosedLoopbackPort();

} // namespace qvtest
