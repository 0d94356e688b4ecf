// The daily occupancy check, the waiting list and the drop notices, mailed through a real SMTP
// server on loopback.
#include "enrollfixture.h"
#include "scriptedprompter.h"
#include "smtptestserver.h"

#include "core/common/clock.h"
#include "core/config/inifile.h"
#include "core/enrollment/enrollsave.h"
#include "core/enrollment/occupancy.h"
#include "core/mail/Email.h"
#include "core/security/secure.h"
#include "core/session/opendatabase.h"
#include "core/session/wiring.h"

#include <QFile>
#include <QJsonArray>

using namespace qv;
using qvtest::ClassRow;
using qvtest::SmtpTestServer;

namespace {

// A file that cannot be opened reads as empty text, so a missing error log fails the checks on its
// content.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class OccupancyTest : public qvtest::EnrollTest {
protected:
    void SetUp() override {
        EnrollTest::SetUp();
        // The check runs once a day, so the tests need a fixed date that they can move themselves.
        Clock::set(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));
        cfg->Mail.HostAddress = "127.0.0.1";
        cfg->Mail.DefaultFromEMailAddress = "office@school.example";
    }
    // The clock and the open hooks are global and would outlast the test: without this, later
    // tests would run on the set date and still have the mail hooks installed.
    void TearDown() override {
        Clock::reset();
        OpenDatabaseHooks::get() = {};
        EnrollTest::TearDown();
    }
    // Points the mail settings at the port the test server is listening on, so it has to come
    // before anything is sent.
    void mailTo(const SmtpTestServer& server) {
        ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
        cfg->Mail.SMTPPort = server.port();
    }
    QStringList subjects(const QList<OccupancyNotice>& notices) {
        QStringList out;
        for (const OccupancyNotice& n : notices)
            out << n.subject;
        return out;
    }
    // Flattens each message to "recipient | subject | body" in order of arrival, taking only the
    // first recipient.
    static QStringList received(const SmtpTestServer& server) {
        QStringList out;
        for (const QJsonObject& m : server.messages())
            out << m["rcpt_tos"].toArray().first().toString() + " | " +
                       m["headers"].toObject()["Subject"].toString() + " | " + m["body"].toString().trimmed();
        return out;
    }
    // Signs in as an ordinary user: security has to be on with a login, and the administrator flag
    // off.
    void ordinary(const QString& login) {
        cfg->Secure = std::make_shared<TSecure>();
        cfg->Secure->Enabled = true;
        cfg->Secure->LoginID = login;
        cfg->IsAdministrator = false;
    }

    // Records the message boxes instead of showing them, so a test can also prove that none came
    // up.
    qvtest::PrompterScope prompter;
};

} // namespace

TEST_F(OccupancyTest, FullAndLessThanHalfFull) {
    // Twelve classes with 10 places and 0 to 11 students. Half of 10 is 5, so C00 to C04 are less
    // than half full, C05 to C09 give no notice, and C10 and C11 are full, the last one over its
    // capacity. The padded numbers make the names sort in counting order.
    for (int n = 0; n <= 11; ++n) {
        const QString cls = QStringLiteral("C%1").arg(n, 2, 10, QChar(u'0'));
        addClass({.key = cls, .capacity = 10});
        fill(cls, n);
    }
    // With no places at all, 0 students already fill the class, so it is reported as full and not
    // as nearly empty.
    addClass({.key = "Zero", .capacity = 0});
    addClass({.key = "One", .capacity = 1});
    QStringList expected;
    for (int n = 0; n <= 4; ++n)
        expected << QStringLiteral("C%1 is less than half full.").arg(n, 2, 10, QChar(u'0'));
    expected << "C10 is full." << "C11 is full." << "One is less than half full." << "Zero is full.";
    // "One" has room for one and none enrolled: 0 < 1 div 2 is false, so it is not listed.
    expected.removeAll("One is less than half full.");
    EXPECT_EQ(subjects(ClassOccupancyNotices(*dm, true, true)), expected);

    // Full notices off: a full class gives none, and never counts as nearly empty.
    EXPECT_EQ(subjects(ClassOccupancyNotices(*dm, false, true)), expected.mid(0, 5));
    EXPECT_EQ(subjects(ClassOccupancyNotices(*dm, true, false)),
              (QStringList{"C10 is full.", "C11 is full.", "Zero is full."}));
}

TEST_F(OccupancyTest, NoticesMailedOnceADay) {
    InstallMailHooks();
    SmtpTestServer server;
    mailTo(server);
    // The blanks around the address must be trimmed, as the recipient expected below has none.
    addClass({.key = "Art", .capacity = 2, .email = " art@school.example "});
    addClass({.key = "Maths", .capacity = 10, .email = "maths@school.example"});
    addClass({.key = "Quiet", .capacity = 10}); // no address: checked, not mailed
    fill("Art", 2);
    cfg->Mail.NotifyOnClassFull = true;
    cfg->Mail.NotifyOnClassEmpty = true;

    // Nothing here calls the check directly: it is the installed hooks that run it when the
    // database is opened.
    OpenDatabase(*dm);
    EXPECT_EQ(received(server), (QStringList{"art@school.example | Art is full. | Art is full.",
                                             "maths@school.example | Maths is less than half full. | "
                                             "Maths is less than half full."}));
    EXPECT_EQ(server.messages().first()["mail_from"].toString(), "office@school.example");
    EXPECT_EQ(cfg->LastClassOccupancyCheckDate, QDate(2026, 3, 10));
    // The date is also written to the data settings file, as a serial day number, so it survives a
    // restart.
    EXPECT_EQ(IniFile(cfg->DataIniPath()).readInteger("Options", "LastClassOccupancyCheckDate", 0),
              serialFromDate(QDate(2026, 3, 10)));

    // The same day again: nothing; a later hour of that day neither.
    Clock::set(QDateTime(QDate(2026, 3, 10), QTime(17, 0)));
    OpenDatabase(*dm);
    EXPECT_EQ(server.messages().size(), 2);
    // The computer's date put back by a day: any other day checks again.
    Clock::set(QDateTime(QDate(2026, 3, 9), QTime(9, 0)));
    OpenDatabase(*dm);
    // Two more mails: the stored date is compared for being different, not for being earlier.
    EXPECT_EQ(server.messages().size(), 4);
    // Both kinds switched off: no check at all, the date stays.
    cfg->Mail.NotifyOnClassFull = cfg->Mail.NotifyOnClassEmpty = false;
    Clock::set(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
    OpenDatabase(*dm);
    EXPECT_EQ(server.messages().size(), 4);
    // Still the 9th, the day of the last real check. Since nothing was recorded for the 11th,
    // switching a notice on again that day would still find the check due.
    EXPECT_EQ(cfg->LastClassOccupancyCheckDate, QDate(2026, 3, 9));
    EXPECT_TRUE(prompter->boxes().isEmpty()) << prompter->texts().join(" / ").toStdString();
}

TEST_F(OccupancyTest, UnsentNoticesAreLoggedAndTheScanGoesOn) {
    // Nothing listens on this port, so the first connection fails.
    cfg->Mail.SMTPPort = qvtest::ClosedLoopbackPort();
    cfg->Mail.NotifyOnClassFull = true;
    cfg->Mail.DefaultFromEMailAddress.clear();
    cfg->Mail.Domain = "@school.example";
    // A capacity of 0 makes both classes full without enrolling anyone.
    addClass({.key = "A", .capacity = 0, .email = "a@school.example"});
    addClass({.key = "B", .capacity = 0, .email = "b@school.example"});
    const OccupancyRun run = CheckClassOccupancy(*dm);
    EXPECT_EQ(run.sent, 0);
    // Both count as failed, although only the first was really tried.
    EXPECT_EQ(run.failed, 2);
    const QStringList lines = readText(ErrorLogFile()).split(u'\n', Qt::SkipEmptyParts);
    // Stops the test unless there is one log line for each notice, because both are indexed below.
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith("Could not send mail, you may have an invalid SMTP host. ")) << line.toStdString();
    EXPECT_TRUE(lines[0].endsWith("(To: a@school.example; Subject: A is full.)")) << lines[0].toStdString();
    // The second is not tried against a server that is known to be down.
    EXPECT_TRUE(lines[1].contains("Not attempted")) << lines[1].toStdString();
    // The day counts as checked even though no mail went out, so the notices are not tried again
    // on that day.
    EXPECT_EQ(cfg->LastClassOccupancyCheckDate, QDate(2026, 3, 10));
    EXPECT_TRUE(prompter->boxes().isEmpty());
}

TEST_F(OccupancyTest, OccupancyDateThatCannotBeWritten) {
    cfg->Mail.NotifyOnClassFull = true;
    // The file has to go first, because no folder can be made where a file of that name exists.
    // Writing the date then fails.
    QFile::remove(cfg->DataIniPath());
    ASSERT_TRUE(QDir().mkpath(cfg->DataIniPath())); // a folder where the settings file should be
    CheckClassOccupancy(*dm);
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes().first().caption, "Write error");
    // Kept in memory, so the scan does not repeat in this run.
    EXPECT_FALSE(OccupancyCheckDue());
}

TEST_F(OccupancyTest, WaitingListForTheAdministratorAndForAStudent) {
    addClass({.key = "Art1", .type = "Art", .capacity = 1});
    addClass({.key = "Art2", .type = "Art", .capacity = 5});
    addClass({.key = "Geo1", .type = "Geo", .capacity = 1});
    addClass({.key = "Mus1", .type = "Music", .capacity = 3});
    // Art1 and Geo1 have one place each and are now full. That leaves Art2 for those waiting for
    // Art, Mus1 for Music and nothing for Geo.
    fill("Art1", 1);
    fill("Geo1", 1);
    addWaiting("S1", "Art");
    addWaiting("S1", "Music");
    addWaiting("S2", "Geo"); // every Geo class is full
    addWaiting("S3", "Art");

    // One line for each student with something to take; S2 waits only for Geo and is left out
    // altogether.
    EXPECT_EQ(WaitingListMessage(*dm), "The following students can now enroll in these classes: \r\n"
                                       "S1 - Art2,Mus1\r\nS3 - Art2");
    CheckWaitingList(*dm);
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes().first().caption, "Information");

    // An ordinary user sees only his own classes, without a student's name in front.
    ordinary("S1");
    EXPECT_EQ(WaitingListMessage(*dm), "You can now enroll in these classes: \r\nArt2,Mus1");
    ordinary("S2");
    // An empty message means there is nothing to tell, and CheckWaitingList then shows no box.
    EXPECT_EQ(WaitingListMessage(*dm), "");
    prompter->clear();
    CheckWaitingList(*dm);
    EXPECT_TRUE(prompter->boxes().isEmpty());
    // One student in two places leaves one free, so S2's wait ends without any change to the
    // waiting list.
    sql("UPDATE Classes SET Capacity = 2 WHERE Class = 'Geo1'");
    EXPECT_EQ(WaitingListMessage(*dm), "You can now enroll in these classes: \r\nGeo1");

    // Group scheduling never offers a class.
    cfg->IsAdministrator = true;
    cfg->SchedulingType = 1;
    EXPECT_EQ(WaitingListMessage(*dm), "");
}

TEST_F(OccupancyTest, DropNoticesGoOutAfterTheSaveAndNeverStopIt) {
    InstallMailHooks();
    SmtpTestServer server;
    mailTo(server);
    cfg->Mail.NotifyOnDrop = true;
    addStudent("S1");
    addClass({.key = "Art", .days = "Mo", .email = "art@school.example"});
    addClass({.key = "Geo", .days = "Tu"});
    enroll("S1", "Art");
    enroll("S1", "Geo");

    // The list passed in is the complete new enrollment: Art is missing from it and is therefore
    // dropped, while Geo stays.
    EXPECT_EQ(SaveEnrollment(*dm, {"S1"}, {"Geo"}).saved, QStringList{"S1"});
    // A single mail, for the class that was dropped; Geo was kept and has no address anyway.
    EXPECT_EQ(received(server),
              QStringList{"art@school.example | S1 has dropped Art. | Just a reminder not that S1 has dropped Art."});

    // No server: the enrollment is saved all the same and the failure is in the error log.
    cfg->Mail.SMTPPort = qvtest::ClosedLoopbackPort();
    // Puts back the class the first save dropped, so that there is a mail to fail.
    enroll("S1", "Art");
    // An empty list drops both classes. Geo has no address, so the failed mail in the log is
    // Art's.
    EXPECT_EQ(SaveEnrollment(*dm, {"S1"}, {}).saved, QStringList{"S1"});
    EXPECT_TRUE(rows("S1").isEmpty());
    EXPECT_TRUE(readText(ErrorLogFile()).startsWith("Could not send mail, you may have an invalid SMTP host."));
    EXPECT_TRUE(prompter->boxes().isEmpty());
}
