// The Mailer window driven as a person would, sending through a real SMTP server on loopback.
#include "configscope.h"
#include "core/config/config.h"
#include "core/mail/Email.h"
#include "scriptedprompter.h"
#include "smtptestserver.h"
#include "ui/mail/fMail.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// The settings point at the test server before a test opens the window, so mail leaves through the
// normal SMTP code but stays on this machine. A test queues its actions with whileShown first and
// calls MailInteractively afterwards, because that call returns only once the window has closed.
class MailWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a server that did not
        // start is reported here and not as a puzzling send error later.
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        TMail& m = config->Mail;
        m.HostAddress = "127.0.0.1";
        m.SMTPPort = server.port();
        m.DefaultFromEMailAddress = "office@school.example";
    }
    // Runs `user` on the mail window once MailInteractively has shown it.
    void whileShown(std::function<void(TfrmMail&)> user) {
        // A zero timer fires when an event loop next runs, here the one the modal window starts.
        // The ASSERT inside leaves just this lambda, not the test.
        QTimer::singleShot(0, [user] {
            auto* w = qobject_cast<TfrmMail*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            user(*w);
            // The callback may have closed the window already. If it is still open, this click
            // ends the modal loop so that MailInteractively can return.
            if (w->isVisible()) QTest::mouseClick(w->SpeedButton2, Qt::LeftButton);
        });
    }

    qvtest::ConfigScope config;
    qvtest::PrompterScope prompter;
    qvtest::SmtpTestServer server;
    qvtest::TempFolder files;
};

} // namespace

TEST_F(MailWindowTest, FilledEditedAndSent) {
    const QString archive = files.file("2026-03-10_08-00-00.zip");
    {
        // The inner scope closes the file, which flushes its 22 bytes to disk before the mail code
        // reads the attachment.
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x05\x06" + QByteArray(18, '\0'));
    }
    // 98 characters without a break, so the limit of 75 forces a wrap. The body box still shows it
    // whole until the mail is sent.
    const QString longLine = QStringLiteral("Please enter a detailed description of the problem you are having, "
                                            "with the steps that lead to it.");
    // Proves that the callback ran to its end. Without it, a window that never appeared would skip
    // the checks inside.
    bool checked = false;
    whileShown([&](TfrmMail& w) {
        EXPECT_EQ(w.windowTitle(), "Mailer - support@quorvin.example");
        EXPECT_EQ(w.edtEMail->text(), "support@quorvin.example");
        EXPECT_EQ(w.edtSubj->text(), "Quorvin data");
        EXPECT_EQ(w.Memo1->toPlainText(), longLine);
        EXPECT_EQ(w.edtFile->text(), archive);
        EXPECT_TRUE(w.edtCC->text().isEmpty());
        EXPECT_TRUE(w.edtBCC->text().isEmpty());
        EXPECT_TRUE(w.DisplayMemo->isReadOnly());
        EXPECT_EQ(w.SpeedButton1->text(), "&Mail");
        EXPECT_EQ(w.SpeedButton1->toolTip(), "Send the e-mail");

        // The user changes the recipient and adds a copy before sending.
        w.edtEMail->clear();
        // Typed keys are inserted into whatever the box holds, hence the clear() before them.
        QTest::keyClicks(w.edtEMail, "help@school.example");
        QTest::keyClicks(w.edtCC, "head@school.example");
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        // What was sent is what the body box shows now: wrapped at 75.
        for (const QString& line : w.Memo1->toPlainText().split(u'\n'))
            EXPECT_LE(line.size(), 75);
        // 250 is the SMTP reply for a completed command, so its presence shows that the server's
        // answers reach this box.
        EXPECT_TRUE(w.DisplayMemo->toPlainText().contains("250")) << w.DisplayMemo->toPlainText().toStdString();
        EXPECT_TRUE(w.DisplayMemo->toPlainText().endsWith("Mail sent."));
        checked = true;
    });
    MailInteractively(nullptr, "support@quorvin.example", "Quorvin data", longLine, archive);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(prompter->boxes().isEmpty()) << prompter->texts().join(" / ").toStdString();
    EXPECT_TRUE(config->Mail.Attachment.isEmpty()); // cleared when the window closed

    const QList<QJsonObject> got = server.messages();
    ASSERT_EQ(got.size(), 1);
    // The typed address replaced the original one, the CC follows it, and the empty BCC adds no
    // recipient.
    EXPECT_EQ(got[0]["rcpt_tos"].toArray().toVariantList(), (QVariantList{"help@school.example", "head@school.example"}));
    EXPECT_EQ(got[0]["mail_from"].toString(), "office@school.example");
    EXPECT_EQ(got[0]["attachments"].toArray().first().toObject()["filename"].toString(), "2026-03-10_08-00-00.zip");
    QFile log(MailLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("To: help@school.example\nCC: head@school.example\n"));
}

TEST_F(MailWindowTest, AFailureIsShownAndTheWindowSendsAgain) {
    config->Mail.SMTPPort = qvtest::ClosedLoopbackPort();
    whileShown([&](TfrmMail& w) {
        // Called directly, as a mouse click would not hand back the result.
        EXPECT_FALSE(w.SpeedButton1Click());
        EXPECT_EQ(prompter->texts(), QStringList{"Could not send mail, you may have an invalid SMTP host."});
        EXPECT_FALSE(w.DisplayMemo->toPlainText().isEmpty());
        EXPECT_TRUE(w.isVisible());
        // The server comes back; the same window sends.
        config->Mail.SMTPPort = server.port();
        EXPECT_TRUE(w.SpeedButton1Click());
        // Without a host nothing is attempted.
        config->Mail.HostAddress.clear();
        EXPECT_FALSE(w.SpeedButton1Click());
        EXPECT_EQ(prompter->texts().last(), "No SMTP Mail Host setting entered.");
    });
    MailInteractively(nullptr, "teacher@school.example", "Maths", "Body");
    // Of the three attempts only the second reached the server.
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_FALSE(QFile::exists(ErrorLogFile())); // interactive failures are shown, not logged
}
