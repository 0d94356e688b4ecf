// "quorvin check-occupancy" on a real data folder and a real SMTP server on loopback.
#include "core/common/clock.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/datastore/database.h"
#include "core/datastore/datafolder.h"
#include "core/session/occupancycommand.h"
#include "smtptestserver.h"
#include "tempfolder.h"

#include <QFile>
#include <QJsonArray>
#include <QTextStream>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Runs the occupancy command in-process against a temporary data folder and checks its exit code,
// its two output texts, the mails a loopback server receives and the date kept in the settings
// file. SetUp fills the folder with four classes and stops the clock; run collects the output of a
// single call. Settings are changed through the ini file between calls. The mail test is one
// continuous story: later steps rely on the date and the mail count that earlier ones left.
class CheckOccupancyCommand : public ::testing::Test {
protected:
    void SetUp() override {
        CreateBlankDataFolder(folder.path());
        db.setDirectory(folder.path());
        db.connect();
        // The enrolments below decide what is reported: Art has 1 of 1 places taken and is full,
        // Maths and Quiet have 0 of 10, and Middle has 1 of 2, exactly half, so it is neither full
        // nor less than half full.
        const char* classes[][3] = {{"Art", "1", "art@school.example"},
                                    {"Maths", "10", "maths@school.example"},
                                    {"Quiet", "10", nullptr},
                                    {"Middle", "2", nullptr}};
        // A null address pointer is bound as an invalid QVariant, which reaches the Email column
        // as NULL.
        for (const auto& c : classes)
            db.exec("INSERT INTO Classes (Class, Capacity, Email, Days, StartTime, EndTime) "
                    "VALUES (?, ?, ?, 'Mo', '09:00:00', '10:00:00')",
                    {c[0], QString::fromLatin1(c[1]).toInt(), c[2] ? QVariant(c[2]) : QVariant()});
        db.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'Art')");
        db.exec("INSERT INTO StudentClasses (StudentID, Class) VALUES ('S1', 'Middle')");
        IniFile ini(folder.file("Quorvin.Ini"));
        ini.writeString("MailOptions", "HostAddress", "127.0.0.1");
        ini.writeString("MailOptions", "DefaultFromEMailAddress", "office@school.example");
        // The once-a-day rule depends on the date, so the tests need a day that moves only when
        // they move it.
        Clock::set(QDateTime(QDate(2026, 3, 10), QTime(7, 0)));
    }
    // The clock override is shared by the process; left in place it would reach into later tests.
    void TearDown() override { Clock::reset(); }

    int run(const QStringList& args) {
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return RunCheckOccupancyCommand(args, o, e);
    }
    int lastCheck() { return IniFile(folder.file("Quorvin.Ini")).readInteger("Options", "LastClassOccupancyCheckDate", 0); }

    qvtest::TempFolder folder;
    TDatabase db{QStringLiteral("occupancytest")};
    QString out, err;
};

} // namespace

TEST_F(CheckOccupancyCommand, Arguments) {
    // Faulty arguments end with 2, a folder that cannot be used with 1.
    const struct {
        QStringList args;
        int code;
        const char* errPart;
    } cases[] = {
        {{}, 2, "--data-folder is required"},
        {{"--data-folder"}, 2, "--data-folder needs a value"},
        {{"--data-folder", folder.path(), "--data-folder", folder.path()}, 2, "given twice"},
        {{"--data-folder", folder.path(), "--yes"}, 2, "unknown option --yes"},
        {{"--data-folder", folder.path(), "extra"}, 2, "unexpected argument extra"},
        {{"--data-folder", folder.file("missing")}, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.errPart)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
        EXPECT_TRUE(out.isEmpty());
    }
    EXPECT_FALSE(hasConfig());
}

TEST_F(CheckOccupancyCommand, PrintsAndSendsOnlyWhenAsked) {
    qvtest::SmtpTestServer server;
    ASSERT_TRUE(server.error().isEmpty()) << server.error().toStdString();
    // The port is known only once the server runs, so it is added here and not in SetUp.
    IniFile(folder.file("Quorvin.Ini")).writeInteger("MailOptions", "SMTPPort", server.port());

    const QString listed = "Art is full.\tart@school.example\nMaths is less than half full.\tmaths@school.example\n"
                           "Quiet is less than half full.\t\n";
    EXPECT_EQ(run({"--data-folder", folder.path()}), 0) << err.toStdString();
    EXPECT_EQ(out, listed);
    EXPECT_TRUE(server.messages().isEmpty());
    // A plain listing leaves the date alone; otherwise it would use up the day's chance to send.
    EXPECT_EQ(lastCheck(), 0);

    // The notices are off in the school's settings: listed, none sent.
    EXPECT_EQ(run({"--data-folder", folder.path(), "--send"}), 0);
    EXPECT_TRUE(err.contains("switched off")) << err.toStdString();
    EXPECT_TRUE(server.messages().isEmpty());

    // Only the notice for full classes is turned on, so Maths, though it has an address, gets no
    // mail and the count below is 1.
    IniFile(folder.file("Quorvin.Ini")).writeBool("MailOptions", "NotifyOnClassFull", true);
    EXPECT_EQ(run({"--data-folder", folder.path(), "--send"}), 0) << err.toStdString();
    EXPECT_EQ(out, listed + "1 notice sent\n");
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.messages().first()["headers"].toObject()["Subject"].toString(), "Art is full.");
    EXPECT_EQ(lastCheck(), serialFromDate(QDate(2026, 3, 10)));

    // Once a day.
    EXPECT_EQ(run({"--data-folder", folder.path(), "--send"}), 0);
    EXPECT_TRUE(err.contains("already sent today"));
    EXPECT_EQ(server.messages().size(), 1);

    // The next day, with the server gone: logged, and the exit code says so.
    Clock::set(QDateTime(QDate(2026, 3, 11), QTime(7, 0)));
    // With the date unchanged the run would stop at the once-a-day rule and never try this port,
    // on which nobody listens.
    IniFile(folder.file("Quorvin.Ini")).writeInteger("MailOptions", "SMTPPort", qvtest::ClosedLoopbackPort());
    EXPECT_EQ(run({"--data-folder", folder.path(), "--send"}), 1);
    EXPECT_TRUE(err.contains("1 could not be sent")) << err.toStdString();
    QFile log(folder.file("qvErrors.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().startsWith("Could not send mail, you may have an invalid SMTP host."));
    EXPECT_FALSE(hasConfig());
}
