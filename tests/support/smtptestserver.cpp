/*
 * Runs the Python SMTP server as a child process and reads back what it received. The constructor
 * makes a certificate if TLS is wanted, starts the script and waits for the line that tells its
 * port; a failed step sets m_error and returns, leaving the port 0. The script writes each message
 * as a numbered JSON file, which messages() collects.
 */
#include "smtptestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

namespace qvtest {

SmtpTestServer::SmtpTestServer(const Options& o) {
    QDir().mkpath(m_dir.file(QStringLiteral("out")));
    QStringList args{QStringLiteral(QUORVIN_SMTP_SERVER_SCRIPT), m_dir.file(QStringLiteral("out"))};
    if (!o.user.isEmpty()) args << QStringLiteral("--auth") << o.user + u':' + o.password;
    if (!o.rejectRcpt.isEmpty()) args << QStringLiteral("--reject-rcpt") << o.rejectRcpt;
    if (o.tls) {
        const QString cert = m_dir.file(QStringLiteral("cert.pem")), key = m_dir.file(QStringLiteral("key.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert, QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        // waitForFinished() also returns false when openssl cannot be started at all, so a machine
        // without it ends up here.
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a certificate: ") +
                      QString::fromLocal8Bit(openssl.readAllStandardError());
            return;
        }
        m_cert = cert;
        args << QStringLiteral("--tls") << cert << key;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(10000)) {
        m_error = QStringLiteral("/usr/bin/python3 did not start: ") + m_process.errorString();
        return;
    }
    QByteArray line;
    // Output can arrive in pieces, so they are joined until a newline shows up; the loop also ends
    // after 15 seconds without output or when the process exits.
    while (!line.contains('\n') && m_process.waitForReadyRead(15000))
        line += m_process.readAllStandardOutput();
    if (!line.startsWith("PORT ")) {
        m_error = QStringLiteral("the SMTP server did not start: ") + QString::fromLocal8Bit(line) +
                  QString::fromLocal8Bit(m_process.readAllStandardError());
        return;
    }
    // "PORT 40213" and its newline become 40213: mid(5) cuts the prefix, trimmed() the line end.
    m_port = quint16(line.mid(5).trimmed().toUInt());
}

SmtpTestServer::~SmtpTestServer() {
    // True as well when the constructor gave up before starting the script.
    if (m_process.state() == QProcess::NotRunning) return;
    // The script's input is closed first and it gets five seconds to end; only then is it killed,
    // and the second wait lets it finish before m_process is destroyed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QList<QJsonObject> SmtpTestServer::messages() const {
    QList<QJsonObject> out;
    // Files are numbered from 1 without gaps expected: the first number that cannot be opened ends
    // the list.
    for (int n = 1;; ++n) {
        QFile f(m_dir.file(QStringLiteral("out/msg-%1.json").arg(n)));
        if (!f.open(QIODevice::ReadOnly)) break;
        out << QJsonDocument::fromJson(f.readAll()).object();
    }
    return out;
}

quint16 ClosedLoopbackPort() {
    QTcpServer probe;
    // Port 0 lets the system pick a free port, which must be read before close() resets it.
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace qvtest
