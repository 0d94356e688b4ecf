// Sending through a real SMTP server on loopback: the message as received, the logs, and the
// failures (no server, a refused recipient, a wrong password, a server that never answers).
#include "configscope.h"
#include "core/config/config.h"
#include "core/mail/Email.h"
#include "core/mail/smtpclient.h"
#include "scriptedprompter.h"
#include "smtptestserver.h"

#include <QFile>
#include <QJsonArray>
#include <QTcpServer>
#include <gtest/gtest.h>

using namespace qv;
using qvtest::SmtpTestServer;

namespace {

// Gives an empty string for a missing file, so expectNoPassword can read both logs whether or not
// they were written.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// GoogleTest builds a new object for each test, so a test starts with its own configuration,
// prompter and message. Settings and message hold a plain valid mail to loopback; a test changes
// what it needs, and the port comes from useServer or is set directly.
class SmtpTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.HostAddress = QStringLiteral("127.0.0.1");
        message.From = QStringLiteral("office@school.example");
        message.To = QStringLiteral("teacher@school.example");
        message.Subject = QStringLiteral("Maths is full.");
        message.Body = QStringLiteral("Maths is full.");
    }
    // The transport settings outlive the test object. Without this reset the certificate file or
    // the one-second timeout of one test would apply to the next.
    void TearDown() override { smtpTransport() = SmtpTransport(); }

    // The server must outlive the sends that use its port. If it did not start, the ASSERT leaves
    // this helper and the port stays unset, so the test goes on and its sends fail.
    void useServer(const SmtpTestServer& server) {
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        settings.SMTPPort = server.port();
    }
    // Progress lines pile up over several sends. A test that looks at one attempt clears the list
    // first.
    bool send(bool silent) {
        return SendMailMessage(settings, message, silent, [this](const QString& line) { progress << line; });
    }
    // Nothing in the logs or the progress texts gives the password away.
    void expectNoPassword(const QString& password) {
        for (const QString& text : {readText(ErrorLogFile()), readText(MailLogFile()), progress.join(u'\n')})
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
    }

    qvtest::ConfigScope config;
    qvtest::PrompterScope prompter;
    TMail settings;
    MailMessage message;
    QStringList progress;
};

} // namespace

TEST_F(SmtpTest, MessageAsReceived) {
    SmtpTestServer server;
    useServer(server);
    qvtest::TempFolder files;
    const QString attachment = files.file(QStringLiteral("Schüler backup.zip"));
    QByteArray content;
    // 7 and 256 have no common factor, so i * 7 % 256 runs through all 256 byte values before it
    // repeats. Zero bytes, CR and LF are thus in the attachment, and 5000 bytes need many encoded
    // lines.
    for (int i = 0; i < 5000; ++i)
        content += char(i * 7 % 256);
    {
        // The inner block closes the file, which writes out its buffer before the mail code reads
        // it.
        QFile f(attachment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    message.To = QStringLiteral("teacher@school.example, \"Zoë Brandt\" <zoe@school.example>");
    message.CC = QStringLiteral("head@school.example");
    message.BCC = QStringLiteral("archive@school.example");
    message.Subject = QStringLiteral("Überfüllt: Maths 1 is full.");
    const QString longLine = QStringLiteral("word ").repeated(20).trimmed();
    // The line with a single dot would end the message in SMTP unless the client doubles it. The
    // equals sign is the escape character of quoted-printable, and Ä lies outside ASCII.
    message.Body = longLine + QStringLiteral("\r\n.\r\nÄrger = trouble\r\nlast");
    message.Attachment = attachment;

    ASSERT_TRUE(send(false));
    EXPECT_TRUE(prompter->boxes().isEmpty());
    const QList<QJsonObject> got = server.messages();
    ASSERT_EQ(got.size(), 1);
    const QJsonObject m = got.first();
    const QJsonObject h = m["headers"].toObject();
    EXPECT_EQ(m["mail_from"].toString(), "office@school.example");
    // The envelope lists To, CC and BCC in this order as bare addresses.
    EXPECT_EQ(m["rcpt_tos"].toArray().toVariantList(),
              (QVariantList{"teacher@school.example", "zoe@school.example", "head@school.example",
                            "archive@school.example"}));
    EXPECT_EQ(h["From"].toString(), "office@school.example");
    EXPECT_EQ(h["To"].toString(), "teacher@school.example, Zoë Brandt <zoe@school.example>");
    EXPECT_EQ(h["Cc"].toString(), "head@school.example");
    // The BCC address may reach the server in the envelope but not in the message, where the other
    // recipients would read it. The search of the raw text covers places other than a header.
    EXPECT_FALSE(h.contains("Bcc"));
    EXPECT_FALSE(m["raw"].toString().contains("archive@"));
    EXPECT_EQ(h["Subject"].toString(), "Überfüllt: Maths 1 is full.");
    // The receipt is requested for the sender's own address.
    EXPECT_EQ(h["Disposition-Notification-To"].toString(), "office@school.example");
    EXPECT_TRUE(h["X-Mailer"].toString().startsWith("Quorvin"));
    EXPECT_FALSE(h["Date"].toString().isEmpty());
    EXPECT_FALSE(h["Message-ID"].toString().isEmpty());
    // The body arrives wrapped: 75 characters ending in a blank, then the remaining 24. The dot is
    // single again, and the line breaks are CR LF as on the wire.
    EXPECT_EQ(m["body"].toString(), QStringLiteral("word ").repeated(15) + "\r\nword word word word word\r\n"
                                                                           ".\r\nÄrger = trouble\r\nlast");
    const QJsonArray att = m["attachments"].toArray();
    ASSERT_EQ(att.size(), 1);
    EXPECT_EQ(att[0].toObject()["filename"].toString(), "Schüler backup.zip");
    EXPECT_EQ(att[0].toObject()["content_type"].toString(), "application/zip");
    EXPECT_EQ(QByteArray::fromBase64(att[0].toObject()["content"].toString().toLatin1()), content);
    // This server was started without options, so it offers no TLS and asks for no login.
    EXPECT_FALSE(m["tls"].toBool());
    EXPECT_TRUE(m["login"].isNull());

    // The log differs from the message sent: it has plain line feeds, shows the BCC address and
    // keeps the To text with its quotes. The final empty entry of the block gives the blank line
    // after the dashes.
    EXPECT_EQ(readText(MailLogFile()),
              "To: teacher@school.example, \"Zoë Brandt\" <zoe@school.example>\n"
              "CC: head@school.example\nBCC: archive@school.example\nSubject: Überfüllt: Maths 1 is full.\n\n" +
                  QStringLiteral("word ").repeated(15) + "\nword word word word word\n.\nÄrger = trouble\nlast\n\n" +
                  "Attachments: " + attachment + "\n" + QString(37, u'-') + "\n\n");
    EXPECT_FALSE(QFile::exists(ErrorLogFile()));
    // 250 is the reply code for a completed command, so the server's replies show up among the
    // progress lines.
    EXPECT_TRUE(progress.join(u'\n').contains("250"));

    // A second message appends its own block.
    message.Attachment.clear();
    ASSERT_TRUE(send(true));
    EXPECT_EQ(server.messages().size(), 2);
    // One row of dashes closes each block, so two rows mean that the first block was kept.
    EXPECT_EQ(readText(MailLogFile()).count(QString(37, u'-')), 2);
}

TEST_F(SmtpTest, LoginWithTheRightAndAWrongPassword) {
    SmtpTestServer server({.user = "office", .password = "Pa55-word"});
    useServer(server);
    settings.Authentication = true;
    settings.EMailLoginID = "office";
    settings.EMailPassword = "Pa55-word";
    ASSERT_TRUE(send(true)) << progress.join(u'\n').toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages().first()["login"].toString(), "office");
    expectNoPassword("Pa55-word");

    settings.EMailPassword = "wrong-Secret";
    // Drops the lines of the successful send, so what is checked below belongs to the failed
    // attempts.
    progress.clear();
    EXPECT_FALSE(send(true));
    const QString log = readText(ErrorLogFile());
    EXPECT_TRUE(log.startsWith("Could not send mail, you may have an invalid SMTP host. ")) << log.toStdString();
    // 535 is the SMTP reply for refused credentials. A silent failure has no box, so the log line
    // carries this reason behind the general text.
    EXPECT_TRUE(log.contains("535")) << log.toStdString();
    // The general text and the server's reply share one line, so one failure is one entry.
    EXPECT_EQ(log.count(u'\n'), 1);
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(readText(MailLogFile()).count(QString(37, u'-')), 1); // only the message that went
    expectNoPassword("wrong-Secret");

    // Interactive: the same text as a warning, the reason in the progress lines.
    EXPECT_FALSE(send(false));
    // The box shows the general text without the reply. Exactly one text also means that the
    // silent sends before it opened no box.
    EXPECT_EQ(prompter->texts(), QStringList{"Could not send mail, you may have an invalid SMTP host."});
    EXPECT_TRUE(progress.last().contains("535")) << progress.join(u'\n').toStdString();

    // Without a login the server refuses the message.
    settings.Authentication = false;
    EXPECT_FALSE(send(true));
    EXPECT_EQ(server.messages().size(), 1);
}

TEST_F(SmtpTest, StartTlsWhenTheServerOffersIt) {
    SmtpTestServer server({.user = "office", .password = "tls-Secret", .tls = true});
    useServer(server);
    settings.Authentication = true;
    settings.EMailLoginID = "office";
    settings.EMailPassword = "tls-Secret";

    // A certificate nobody vouches for is refused before the password is sent.
    EXPECT_FALSE(send(true));
    // No message arrived, and the error log names the certificate as the cause.
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_TRUE(readText(ErrorLogFile()).contains("certificate")) << readText(ErrorLogFile()).toStdString();

    // The test server's own certificate now serves as the authority, so the same settings pass
    // verification.
    smtpTransport().caFile = server.certificate();
    progress.clear();
    ASSERT_TRUE(send(true)) << progress.join(u'\n').toStdString();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_TRUE(server.messages().first()["tls"].toBool());
    EXPECT_EQ(server.messages().first()["login"].toString(), "office");
    // On a string list, contains compares whole entries: one progress line must be exactly this
    // command.
    EXPECT_TRUE(progress.contains("STARTTLS"));
    expectNoPassword("tls-Secret");
}

TEST_F(SmtpTest, FailuresAreLoggedAndNothingElseIsLost) {
    // The log starts with a known line, so the checks below can tell appending from overwriting.
    QFile::remove(ErrorLogFile());
    {
        QFile f(ErrorLogFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier line\n");
    }
    // No server at all.
    settings.SMTPPort = qvtest::ClosedLoopbackPort();
    EXPECT_FALSE(send(true));
    EXPECT_TRUE(prompter->boxes().isEmpty());
    QStringList lines = readText(ErrorLogFile()).split(u'\n', Qt::SkipEmptyParts);
    // The earlier line plus one for this failure.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "an earlier line");
    EXPECT_TRUE(lines[1].startsWith("Could not send mail, you may have an invalid SMTP host. "));
    EXPECT_FALSE(QFile::exists(MailLogFile()));

    // A recipient the server refuses: its reply is logged.
    SmtpTestServer server({.rejectRcpt = "nobody"});
    // Replaces the closed port with that of a running server; the message then fails at its
    // recipient.
    useServer(server);
    message.To = "nobody@school.example";
    EXPECT_FALSE(send(true));
    lines = readText(ErrorLogFile()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].contains("550 5.1.1 No such user here")) << lines[2].toStdString();

    // An empty To box fails; nothing is sent.
    message.To.clear();
    EXPECT_FALSE(send(false));
    // The list has a single text although two silent sends failed before it.
    EXPECT_EQ(prompter->texts(), QStringList{"Could not send mail, you may have an invalid SMTP host."});
    EXPECT_TRUE(server.messages().isEmpty());

    // A server that takes the connection and never answers: the timeout ends the wait.
    QTcpServer silentServer;
    // Port 0 lets the system choose a free one. The system completes the connection for a
    // listening socket, but no greeting is sent, so the client waits for its first reply.
    ASSERT_TRUE(silentServer.listen(QHostAddress::LocalHost, 0));
    settings.SMTPPort = silentServer.serverPort();
    // Keeps the test short; TearDown puts the default back.
    smtpTransport().timeoutSeconds = 1;
    message.To = "teacher@school.example";
    EXPECT_FALSE(send(true));
    // Leaving out the first letter matches both Timeout and timeout.
    EXPECT_TRUE(readText(ErrorLogFile()).contains("imeout") || readText(ErrorLogFile()).contains("timed out"))
        << readText(ErrorLogFile()).toStdString();
}
