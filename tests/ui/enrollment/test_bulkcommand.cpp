// "Auto Schedule Students In &Bulk" from the main window: the file choice, the status dialog and
// its Esc, the end message and the summary of every line.
#include "enrollfixture.h"
#include "scriptedprompter.h"

#include "core/security/secure.h"
#include "ui/common/fStatusDialog.h"
#include "ui/enrollment/bulkcommand.h"
#include "ui/shell/fMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

using namespace qv;

namespace {

// S1..S4 wish for MATH and HIST: M1 (09-10) clashes with H1, M2 (10-11) does not; ART has no class.
class BulkCommand : public qvtest::EnrollTest {
protected:
    // The base SetUp goes first, because the add helpers need its data. The times decide the
    // expected results: MATH alone takes M1, while MATH with HIST has to take M2, since H1 is also
    // from 9 to 10.
    void SetUp() override {
        EnrollTest::SetUp();
        for (const char* s : {"S1", "S2", "S3", "S4"})
            addStudent(s);
        addType("MATH");
        addType("HIST");
        addType("ART");
        addClass({.key = "M1", .type = "MATH", .start = "09:00:00", .end = "10:00:00"});
        addClass({.key = "M2", .type = "MATH", .start = "10:00:00", .end = "11:00:00"});
        addClass({.key = "H1", .type = "HIST", .start = "09:00:00", .end = "10:00:00"});
    }
    // The list's name contains a space on purpose of the path handling being exercised. Truncate
    // matters where one test writes several lists to the same path, as a shorter one would
    // otherwise keep the old tail.
    QString writeList(const QByteArray& content) {
        const QString path = cfg->DataPath + "wishes list.csv";
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        return path;
    }
    // Runs the menu command: the open dialog gets `file` (or is cancelled when it is empty),
    // Esc goes to the status dialog when `pressEsc`, the summary window is read and closed.
    void run(const QString& file, bool pressEsc = false) {
        // Cleared on each call, so a run that shows no summary cannot pass with the text of the
        // one before.
        summary.clear();
        summaryShown = false;
        // The timer repeats, because one command opens several windows in turn and each has to be
        // handled when it appears.
        QTimer driver;
        driver.setInterval(0);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                dialogTitle = dialog->windowTitle();
                if (file.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(file);
                    static_cast<QDialog*>(dialog)->accept();
                }
            } else if (modal && modal->objectName() == "frmBulkSummary") {
                summary = modal->findChild<QPlainTextEdit*>("memSummary")->toPlainText();
                summaryShown = true;
                // Closes the summary; the command would not return while it is open.
                static_cast<QDialog*>(modal)->accept();
            } else if (pressEsc) {
                // The status dialog is looked up by type among the top-level windows, so it is
                // found whether or not it is modal.
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* status = qobject_cast<TfrmStatusDialog*>(w); status && status->isVisible()) {
                        statusCaption = status->windowTitle();
                        QTest::keyClick(status, Qt::Key_Escape);
                    }
            }
        });
        driver.start();
        TfrmMain w;
        // Set beforehand, so the check after the run shows that the command itself cleared it.
        w.CancelRequested = true;
        ASSERT_TRUE(w.AutoScheduleStudentsInBulk1->isEnabled());
        EXPECT_TRUE(w.runCommand(w.AutoScheduleStudentsInBulk1));
        EXPECT_FALSE(w.CancelRequested) << "the run clears the timetable's Esc";
        driver.stop();
    }

    qvtest::PrompterScope prompter;
    QString dialogTitle, statusCaption, summary;
    bool summaryShown = false;
};

TEST_F(BulkCommand, EnrollsEachStudentAndSummarisesEveryLine) {
    // S1 is already waiting for HIST; enrolling in H1 has to remove that entry.
    addWaiting("S1", "HIST");
    // Covers the eight lines: 1 and 4 are enrolled, 6 has no possible schedule, and 2, 3, 5, 7 and
    // 8 are refused. The summary's counts 2, 1 and 5 add up to these, blank line included.
    run(writeList("S1,MATH,HIST\r\n"
                  "\r\n"
                  "Nobody,MATH\r\n"
                  "\"S2\",\"HIST\",MATH\r\n"
                  "\"S3,MATH\r\n"
                  "S3,ART\r\n"
                  ",,,\r\n"
                  "S4,MATH,Cooking\r\n"));
    EXPECT_EQ(dialogTitle, "Select desired student classes CSV file to open");
    EXPECT_EQ(allRows(), "S1:H1 S1:M2 S2:H1 S2:M2");
    EXPECT_EQ(waiting("S1"), QStringList{});
    ASSERT_EQ(prompter->boxes().size(), 1);
    EXPECT_EQ(prompter->boxes()[0].caption, "Warning");
    // Only S3 is named, since refused lines appear in the summary and not in this message.
    EXPECT_EQ(prompter->boxes()[0].text, "The following students could not be scheduled due to conflicts: S3");
    ASSERT_TRUE(summaryShown);
    // Classes are listed in the order of the wishes: S1 asked for MATH first and gets "M2, H1", S2
    // asked for HIST first and gets "H1, M2".
    for (const char* part : {"Students enrolled: 2\n  line 1: S1: M2, H1\n  line 4: S2: H1, M2\n",
                             "Students without a clash-free schedule: 1\n"
                             "  line 6: S3: no class open to the student: ART (it has no classes)\n",
                             "Lines refused: 5\n", "  line 2: empty line", "  line 3: unknown student \"Nobody\"",
                             "  line 5: unbalanced quotes", "  line 7: no student named",
                             "  line 8: unknown class type \"Cooking\""})
        EXPECT_TRUE(summary.contains(part)) << part << "\n" << summary.toStdString();
}

// Esc is sent while the first student is being scheduled. That student is finished and kept, and
// the three after it are not begun.
TEST_F(BulkCommand, EscInTheStatusDialogStopsBetweenStudents) {
    run(writeList("S1,MATH\nS2,MATH\nS3,MATH\nS4,MATH\n"), true);
    EXPECT_EQ(statusCaption, "Auto Scheduling in Bulk");
    EXPECT_EQ(allRows(), "S1:M1") << "the student before the stop stays enrolled";
    EXPECT_TRUE(prompter->boxes().isEmpty());
    EXPECT_TRUE(summary.startsWith("Cancelled after line 1 of 4; the students before it stay enrolled.\n"
                                   "Students enrolled: 1\n"))
        << summary.toStdString();
}

TEST_F(BulkCommand, ListsRefusedAsAWholeChangeNothing) {
    // "S1" with and without quotes counts as the same student. The fourth list gives its length, 7
    // letters and signs plus 3 control bytes, because a plain string would end at the zero byte.
    const struct {
        const char* name;
        QByteArray content;
        QString message; // "%1": the list's path
    } cases[] = {
        {"empty file", "", "This file contains no classes."},
        {"blank lines", "\n  \n", "This file contains no classes."},
        {"student twice", "S1,MATH\nS2,HIST\n\"S1\",ART\n",
         "Scheduling cancelled because the following students are duplicated in this list: S1"},
        {"not text", QByteArray("S1,MATH\0\x01\x02", 10), "%1 is not a text file\nNothing was enrolled."},
        {"not UTF-8", "S1,MATH\n\xff\xfe,HIST\n", "%1 is not a text file\nNothing was enrolled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter->clear();
        const QString path = writeList(c.content);
        run(path);
        // Uses replace and not arg(), so the messages without a placeholder pass through
        // unchanged.
        EXPECT_EQ(prompter->texts(), QStringList{QString(c.message).replace("%1", path)});
        EXPECT_FALSE(summaryShown);
        // The good lines are not enrolled either: one fault of this kind rejects the whole list.
        EXPECT_EQ(allRows(), "");
    }
    // Cancel in the open dialog: nothing happens.
    prompter->clear();
    // An empty path makes the driver reject the open dialog.
    run({});
    EXPECT_TRUE(prompter->boxes().isEmpty());
    EXPECT_FALSE(summaryShown);
}

TEST_F(BulkCommand, AnOrdinaryUserSchedulesOnlyHimself) {
    cfg->Secure = std::make_shared<TSecure>();
    cfg->Secure->Enabled = true;
    // The login is the key of student S2, which makes the second line the user's own.
    cfg->Secure->LoginID = "S2";
    ordinaryUser(true);
    run(writeList("S1,MATH\nS2,MATH\n"));
    // One row is left, for S2, and its Tentative value is 1; the line for S1 was refused without
    // stopping the run.
    EXPECT_EQ(dm->DB.scalar("SELECT group_concat(StudentID || ':' || Class || ':' || Tentative) FROM StudentClasses")
                  .toString(),
              "S2:M1:1");
    EXPECT_TRUE(summary.contains("  line 1: not your own line: only an administrator schedules other students"))
        << summary.toStdString();
}

} // namespace
