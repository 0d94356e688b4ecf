// The mail rules that need no server: the address check, the body re-wrap, the sender rule, the
// log layout, the settings checks and the desktop mail program's arguments.
#include "configscope.h"
#include "core/config/config.h"
#include "core/mail/Email.h"
#include "core/mail/mailmessage.h"
#include "core/mail/systemmail.h"
#include "recordinglauncher.h"
#include "scriptedprompter.h"
#include "tempfolder.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file. Tests that
// must prove a log was not created therefore ask QFile::exists instead.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Puts a folder first on PATH for a scope.
class PathScope {
public:
    // The old value is saved in the initializer, before the body overwrites it. The folder goes in
    // front, so a program there is found before an installed one of the same name.
    explicit PathScope(const QString& folder) : m_old(qgetenv("PATH")) {
        qputenv("PATH", folder.toLocal8Bit() + ':' + m_old);
    }
    // Puts the saved value back whole, which also undoes a qputenv made inside the scope. The
    // system mail test relies on this.
    ~PathScope() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

// A failed ASSERT leaves this helper and not the calling test. The owner's execute bit matters:
// without it a PATH search does not accept the file as a program.
void makeExecutable(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(EMailAddress, SyntaxCheck) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@bc.de", true},
        {"first.last@mail.school.example", true},
        {"a_b-c@x-y.example", true},
        {"a@b.c", false},      // domain part of three characters
        {"a@bcd.e", false},    // one character after the first dot
        {"a..b@cd.ef", false}, // ".." anywhere
        {"a@cd..ef", false},
        {"a+b@cd.ef", false},
        {"@cd.ef", false},
        {"abc", false},
        {"a@bcdef", false}, // no dot in the domain
        {"a@b@cd.ef", false},
        {"a b@cd.ef", false},
        {"é@cd.ef", false},
        {"test@school.example", true}, // how the options dialog checks a Domain "@school.example"
    };
    // The texts are read as UTF-8, so the é row tests one letter outside ASCII and not two stray
    // characters.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidEMailAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
}

TEST(MailBody, LongLinesBreakAfterTheLastBlank) {
    const QString words = QStringLiteral("word ").repeated(20).trimmed(); // 99 characters
    const QString wrapped = WrapMailBody(words);
    const QStringList lines = wrapped.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    // 15 words of 5 characters make 75, and the 75th is the blank itself. It stays at the end of
    // the line, so 75 + 24 characters give back the original 99 and wrapping adds nothing but the
    // line break.
    EXPECT_EQ(lines[0], QStringLiteral("word ").repeated(15)); // 75 characters, ends at the blank
    EXPECT_EQ(lines[1], QStringLiteral("word ").repeated(4) + QStringLiteral("word"));

    // A tab is a blank too; lines of 75 and less stay; every kind of line break is read.
    const QString tabbed = QString(70, u'x') + u'\t' + QString(10, u'y');
    // 81 characters are too long for one line. The last blank within the first 75 is the tab at
    // position 71, so the break comes there and not at 75.
    EXPECT_EQ(WrapMailBody(tabbed), QString(70, u'x') + u'\t' + u'\n' + QString(10, u'y'));
    // A line of exactly 75 is not cut. CR LF counts as one break, not two, and a lone CR becomes a
    // line feed as well.
    EXPECT_EQ(WrapMailBody(QString(75, u'z') + "\r\nshort\rline"),
              QString(75, u'z') + "\nshort\nline");
    // No blank at all: cut at 75, as often as needed.
    EXPECT_EQ(WrapMailBody(QString(160, u'q')),
              QString(75, u'q') + u'\n' + QString(75, u'q') + u'\n' + QString(10, u'q'));
}

TEST(MailSender, DefaultAddressOrLoginNameWithDomain) {
    TMail mail;
    mail.Domain = QStringLiteral("@school.example");
    // With no default address the part before the domain comes from the login name, which differs
    // between machines. The test can therefore check just the ending and that something stands in
    // front of it.
    const QString sender = NoticeSender(mail);
    EXPECT_TRUE(sender.endsWith("@school.example"));
    EXPECT_GT(sender.size(), QStringLiteral("@school.example").size());
    // A default address wins over the domain and is used unchanged.
    mail.DefaultFromEMailAddress = QStringLiteral("office@school.example");
    EXPECT_EQ(NoticeSender(mail), "office@school.example");
}

TEST(MailLog, BlockLayout) {
    MailMessage m;
    m.To = "a@school.example, b@school.example";
    m.CC = "c@school.example";
    m.Subject = "Maths is full.";
    m.Body = "line one\r\nline two";
    // Empty fields keep their label, and the CR LF in the body separates two entries of the list.
    // The row of 37 dashes closes the block; the SMTP tests count these rows to learn how many
    // messages were logged.
    EXPECT_EQ(MailLogBlock(m), (QStringList{"To: a@school.example, b@school.example", "CC: c@school.example",
                                            "BCC: ", "Subject: Maths is full.", "", "line one", "line two", "",
                                            "Attachments: ", QString(37, u'-'), ""}));
}

TEST(MailSettings, NothingIsSentWithoutHostOrSender) {
    qvtest::ConfigScope c;
    qvtest::PrompterScope prompter;
    MailMessage m;
    m.To = "a@school.example";
    m.From = "office@school.example";
    TMail s;
    s.HostAddress = "";
    s.UseMAPI = true; // the host is checked before the path is chosen

    // The last argument is the silent flag: false reports the failure in a box, true writes it to
    // the error log.
    EXPECT_FALSE(SendMailMessage(s, m, false));
    EXPECT_EQ(prompter->texts(), QStringList{"No SMTP Mail Host setting entered."});
    EXPECT_EQ(prompter->boxes().first().caption, "Warning");
    s.HostAddress = "mail.school.example";
    // A sender made of blanks counts as missing. The host is filled in by now, so this check is
    // the one that fails.
    m.From = " ";
    EXPECT_FALSE(SendMailMessage(s, m, false));
    EXPECT_EQ(prompter->texts().last(), "No Default From Address setting entered.");

    // The boxes of the interactive calls are dropped here, so the empty list below proves that the
    // silent calls opened none.
    prompter->clear();
    EXPECT_FALSE(SendMailMessage(s, m, true));
    s.HostAddress.clear();
    EXPECT_FALSE(SendMailMessage(s, m, true));
    EXPECT_TRUE(prompter->boxes().isEmpty());
    // Two silent failures, first the blank sender and then the empty host, give the same line
    // twice. The exact comparison also shows that the interactive failures above left nothing in
    // the log.
    EXPECT_EQ(readText(ErrorLogFile()), "Invalid SMTP server parameters.\nInvalid SMTP server parameters.\n");
    EXPECT_FALSE(QFile::exists(MailLogFile()));

    // A notice without a recipient is not attempted at all.
    c->Mail.HostAddress.clear();
    // The configured host is empty too, so an attempt to send would have reported that. The log
    // staying at two lines shows that the call returned before it got so far.
    EXPECT_FALSE(SendNotice(" ", "office@school.example", "s", "b"));
    EXPECT_EQ(readText(ErrorLogFile()).count(u'\n'), 2);
}

TEST(MailMessageText, UserTextCannotAddHeadersOrCommands) {
    MailMessage m;
    m.From = "office@school.example";
    m.To = "Ann <ann@school.example>";
    m.Subject = "Hello\r\nBcc: spy@evil.example";
    m.Body = "body";
    const ComposedMail mail = ComposeMail(m, QDateTime::currentDateTime(), "Quorvin");
    ASSERT_TRUE(mail.error.isEmpty()) << mail.error.toStdString();
    EXPECT_FALSE(mail.data.contains("\r\nBcc:"));
    // The CR and the LF each turn into a blank, hence the two blanks after Hello. The rest of the
    // text stays in the subject, where it is no header of its own.
    EXPECT_TRUE(mail.data.contains("\r\nSubject: Hello  Bcc: spy@evil.example\r\n"));
    // The recipients are for the SMTP envelope and hold the bare address without the display name.
    EXPECT_EQ(mail.recipients, QStringList{"ann@school.example"});

    // A recipient that cannot be read as one address must set the error: text after the closing
    // bracket, a blank inside, an unclosed bracket, an empty domain.
    for (const char* bad : {"ann@school.example>\r\nRCPT TO:<spy@evil.example", "a b@school.example",
                            "<ann@school.example", "ann@"}) {
        m.To = QString::fromUtf8(bad);
        EXPECT_FALSE(ComposeMail(m, QDateTime::currentDateTime(), "Quorvin").error.isEmpty()) << bad;
    }
    // The recipient is made valid again, so the error below can come from nothing but the sender,
    // which must be a single address.
    m.To = "x@school.example";
    m.From = "two@school.example, senders@school.example";
    EXPECT_TRUE(ComposeMail(m, QDateTime::currentDateTime(), "Quorvin").error.startsWith("Invalid sender"));
}

TEST(MailMessageText, EncodedWordsStayShort) {
    const QString subject = QStringLiteral("Überfüllt: ") + QString(40, QChar(0x00E9)) + QStringLiteral(" 😀 end");
    const QByteArray header = EncodeHeaderText(subject);
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray word = line.trimmed();
        EXPECT_TRUE(word.startsWith("=?UTF-8?B?") && word.endsWith("?=")) << word.constData();
        // RFC 2047 allows 75 characters for an encoded word. The frame takes 12, which leaves room
        // for 60 characters of Base64, or 45 bytes. The 40 é alone are 80 bytes, so this subject
        // has to be split.
        EXPECT_LE(word.size(), 75);
    }
    EXPECT_EQ(EncodeHeaderText("Plain text"), "Plain text");
    // Quoted-printable keeps lines within 76 characters and marks trailing blanks.
    const QByteArray qp = QuotedPrintable(QString(100, QChar(0x00E9)).toUtf8() + "\nend \n");
    // The 100 é are 200 bytes, written as =XX with three characters apiece. These 600 characters
    // must be divided by soft line breaks. Trimming takes off the CR that the split at LF leaves
    // behind.
    for (const QByteArray& line : qp.split('\n'))
        EXPECT_LE(line.trimmed().size(), 76);
    EXPECT_TRUE(qp.contains("end=20\r\n"));
}

TEST(SystemMail, OpensTheDesktopComposerWithTheFields) {
    qvtest::ConfigScope c;
    qvtest::PrompterScope prompter;
    qvtest::LauncherScope launched;
    qvtest::TempFolder bin;
    TMail s;
    s.HostAddress = "mail";
    s.UseMAPI = true;
    MailMessage m;
    // The first address begins with a dash, which a program could take for an option if it stood
    // alone as an argument.
    m.To = "-x@school.example, Ann Lee <ann@school.example>";
    m.From = "office@school.example";
    m.Subject = "Maths is full.";
    m.Body = "One; two `three` $(four)";
    m.Attachment = bin.file("backup.zip");

    {
        // Without xdg-email there is no system mail.
        PathScope path(bin.path());
        // PATH is cut down to the empty folder, since an xdg-email installed on the machine would
        // otherwise be found. The scope's destructor restores the full value.
        qputenv("PATH", bin.path().toLocal8Bit());
        EXPECT_FALSE(SendMailMessage(s, m, false));
        EXPECT_EQ(prompter->texts(), QStringList{"MAPI not available."});
        EXPECT_FALSE(SendMailMessage(s, m, true));
        EXPECT_TRUE(readText(ErrorLogFile()).startsWith("MAPI not available."));
    }
    makeExecutable(bin.file("xdg-email"));
    PathScope path(bin.path());
    prompter->clear();
    // m.Attachment names a path where no file has been written yet.
    EXPECT_FALSE(SendMailMessage(s, m, false)); // the attachment does not exist
    EXPECT_EQ(prompter->texts(), QStringList{"MAPI Sendmail failed."});
    EXPECT_TRUE(launched->programs.isEmpty());

    QFile zip(m.Attachment);
    ASSERT_TRUE(zip.open(QIODevice::WriteOnly));
    zip.write("PK");
    zip.close();
    EXPECT_TRUE(SendMailMessage(s, m, false));
    ASSERT_EQ(launched->programs, QStringList{bin.file("xdg-email")});
    // Every field is one argument of its own and no shell takes part, so the semicolon, backquotes
    // and $( ) arrive as typed. The recipients lose their names and are joined by a comma behind
    // mailto:, which also keeps the leading dash from standing first.
    EXPECT_EQ(launched->argumentLists.first(),
              (QStringList{"--utf8", "--subject", "Maths is full.", "--body", "One; two `three` $(four)",
                           "--attach", m.Attachment, "mailto:-x@school.example,ann@school.example"}));
    // The log keeps the To text as it was entered, names included, unlike the mailto argument.
    EXPECT_TRUE(readText(MailLogFile()).startsWith("To: -x@school.example, Ann Lee <ann@school.example>\n"));

    // A launcher that reports failure makes the whole send fail. The log already begins with the
    // earlier MAPI line, so the text is looked for anywhere in it.
    launched->succeed = false;
    EXPECT_FALSE(SendMailMessage(s, m, true));
    EXPECT_TRUE(readText(ErrorLogFile()).contains("MAPI Sendmail failed."));
}
