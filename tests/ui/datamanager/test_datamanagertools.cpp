// The Data Manager's backup tools and Delete All Records, driven through their menu commands.
#include "configscope.h"
#include "core/common/clock.h"
#include "core/datamanager/dataviews.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/session/opendatabase.h"
#include "recordinglauncher.h"
#include "scriptedprompter.h"
#include "ui/datamanager/fTables.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/common/findreplacedialog.h"
#include "ui/dbkit/tablegrid.h"
#include "ui/mail/fMail.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QDir>
#include <QFileDialog>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Drives the backup, deletion, clipboard, export, search and SQL file commands of a real
// TfrmTables window over a blank data folder, then checks the database, the files and the message
// boxes. SetUp fixes the clock, so archive names are predictable, and inserts the two buildings
// from which the row counts start. A modal dialog runs its own event loop inside trigger(), so its
// answer has to be queued with a zero timer before the command is triggered. Message boxes go
// through the prompter scope, which records their texts and gives the answers queued beforehand.
class DataManagerTools : public ::testing::Test {
protected:
    // The folder has to be created before OpenDatabase opens it. The backup folder is only named
    // here, not made: the delete test relies on its absence until a backup is written.
    void SetUp() override {
        CreateBlankDataFolder(config->DataPath);
        config->DataBackupPath = config.root() + "backups/";
        // 5 March 2024, 14:07:09 becomes the archive name 2024-03-05_14-07-09.zip that several
        // tests expect.
        Clock::set(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        OpenDatabase(dm);
        // Description is left out, so both rows export it as an empty quoted field until a test
        // sets it.
        dm.DB.exec("INSERT INTO Buildings (Building) VALUES ('MAIN'), ('NORTH')");
    }
    // The clock is set through a static call, so a fixed time would carry over into later tests if
    // it were not reset here.
    void TearDown() override { Clock::reset(); }

    // Counts in the database itself and not in the grid, so a stale view cannot hide a wrong
    // result.
    qint64 buildings() { return dm.DB.scalar("SELECT count(*) FROM Buildings").toLongLong(); }

    // Answers the next file dialog with a file or folder.
    static void choose(const QString& path, QString* shownFolder = nullptr) {
        // Captures by value because choose() returns before the timer fires. The shownFolder
        // pointer is copied too, so its target has to live until the command has returned.
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Read before selectFile, because selecting a path elsewhere moves the dialog to that
            // folder.
            if (shownFolder) *shownFolder = dialog->directory().absolutePath();
            dialog->selectFile(path);
            // QFileDialog declares accept() protected. The cast reaches it through the public
            // QDialog slot, and the virtual call still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    // Members are destroyed in reverse order, so the data module goes first, while the prompter
    // and the configuration still exist.
    qvtest::ConfigScope config;
    qvtest::PrompterScope prompts;
    TDM dm;
};

} // namespace

// Makes a round trip: back up two rows, delete them, restore the archive and count two again. It
// also checks that the window is usable after the restore has replaced the data beneath it.
TEST_F(DataManagerTools, BackupToAChosenFolderThenRestore) {
    TfrmTables w(dm);
    w.PageControl1->setCurrentIndex(0);
    w.RadioGroup1->setItemIndex(DataViewIndexOf("Buildings"));
    ASSERT_TRUE(w.BackupData1->isEnabled());

    // The dialog starts in the configured backup folder (made for it); another folder is chosen.
    const QString chosen = config.root() + "usb";
    QDir().mkpath(chosen);
    QString shown;
    choose(chosen, &shown);
    w.BackupData1->trigger();
    EXPECT_EQ(shown, QDir(config->DataBackupPath).absolutePath());
    // The message shows the path with the platform's separators, so the expected path is converted
    // the same way.
    const QString archive = QDir::toNativeSeparators(chosen + "/2024-03-05_14-07-09.zip");
    ASSERT_EQ(prompts->texts(), QStringList{"Data backed up to " + archive + "."});
    EXPECT_EQ(prompts->boxes().last().caption, "Warning");
    // Choosing another folder applies to this one backup; the configured folder stays as it was.
    EXPECT_EQ(config->DataBackupPath, config.root() + "backups/");

    // Without emptying the table, the count of 2 after the restore would prove nothing.
    dm.DB.exec("DELETE FROM Buildings");
    // Drops the backup message, so what is looked up below can only come from the restore.
    prompts->clear();
    prompts->answer(BtnOk, "with this archived data?");
    choose(archive);
    w.RestoreData1->trigger();
    EXPECT_TRUE(prompts->saw("Data restored."));
    // The restore has to leave the database connected again; the count below would fail for the
    // wrong reason otherwise.
    ASSERT_TRUE(dm.DB.connected());
    EXPECT_EQ(buildings(), 2);
    ASSERT_NE(w.currentSource(), nullptr);
    // The window has to be back on the same table, and that table has to be open, without the user
    // choosing the entry again.
    EXPECT_EQ(w.detailTable(), &dm.tblBuildings);
    EXPECT_TRUE(dm.tblBuildings.active());
}

// Runs the command twice, first cancelled and then confirmed, so that each effect can be tied to
// the answer given.
TEST_F(DataManagerTools, DeleteAllRecordsAsksNamesTheTableAndBacksUpFirst) {
    TfrmTables w(dm);
    w.PageControl1->setCurrentIndex(0);
    w.RadioGroup1->setItemIndex(DataViewIndexOf("Buildings"));
    // The question uses the caption of the radio entry, so the expected text is taken from there
    // and not written out.
    const QString name = w.RadioGroup1->itemText(DataViewIndexOf("Buildings"));

    prompts->answer(BtnCancel, "Delete all records in the " + name + " table?");
    w.DeleteAllRecords1->trigger();
    EXPECT_EQ(buildings(), 2);
    // No folder after Cancel shows that the question comes before the backup, not after it.
    EXPECT_FALSE(QDir(config->DataBackupPath).exists());

    prompts->answer(BtnOk, "Delete all records in the " + name + " table?");
    w.DeleteAllRecords1->trigger();
    EXPECT_EQ(buildings(), 0);
    // Exactly one archive is expected: the confirmed run wrote it and the cancelled run left none.
    EXPECT_EQ(QDir(config->DataBackupPath).entryList(QDir::Files), QStringList{"2024-03-05_14-07-09.zip"});
}

// The launcher scope records the request, so the test can read the folder's URL without depending
// on a file manager.
TEST_F(DataManagerTools, ExploreBackupFolderOpensTheConfiguredFolder) {
    qvtest::LauncherScope launcher;
    TfrmTables w(dm);
    w.ExploreBackupFolder1->trigger();
    // An assertion and not an expectation, because first() on an empty list is not allowed.
    ASSERT_EQ(launcher->urls.size(), 1);
    // Both sides pass through QDir, since the configured path ends in a slash and the opened one
    // may not.
    EXPECT_EQ(QDir(launcher->urls.first().toLocalFile()).absolutePath(),
              QDir(config->DataBackupPath).absolutePath());
}

TEST_F(DataManagerTools, EmailDataBackupOpensTheMailerOnAFreshArchive) {
    // These two addresses are expected back as the recipient and the sender of the mail.
    config->Mail.SupportEMailAddress = "help@school.example";
    config->Mail.DefaultFromEMailAddress = "office@school.example";
    TfrmTables w(dm);
    ASSERT_TRUE(w.EmailDataBackup1->isEnabled());

    // The mailer is shown with every field filled in and editable; closing it sends nothing.
    QString to, from, subject, body, attachment;
    bool shown = false;
    // The values are copied while the mailer is open, because the window need not outlive the
    // command. Capturing by reference works here, as trigger() returns only after the mailer has
    // closed.
    QTimer::singleShot(0, [&] {
        auto* mailer = qobject_cast<TfrmMail*>(QApplication::activeModalWidget());
        ASSERT_NE(mailer, nullptr);
        shown = true;
        to = mailer->edtEMail->text();
        subject = mailer->edtSubj->text();
        body = mailer->Memo1->toPlainText();
        attachment = mailer->edtFile->text();
        // The sender is read from the configuration while the mailer is open, not from a field of
        // the window.
        from = config->Mail.FromAddress;
        EXPECT_FALSE(mailer->edtEMail->isReadOnly());
        // Ends the modal loop; without it trigger() would never return.
        mailer->reject();
    });
    w.EmailDataBackup1->trigger();
    // Makes a mailer that never appeared fail here, and not as a row of puzzling empty strings
    // below.
    ASSERT_TRUE(shown);
    EXPECT_EQ(to, "help@school.example");
    EXPECT_EQ(from, "office@school.example");
    EXPECT_EQ(subject, "Quorvin data");
    EXPECT_EQ(body, "Please enter a detailed description of the problem you are having.");
    // QDir comparison ignores the trailing slash of the configured path.
    EXPECT_EQ(QDir(QFileInfo(attachment).absolutePath()), QDir(config->DataBackupPath));
    EXPECT_EQ(QFileInfo(attachment).fileName(), "2024-03-05_14-07-09.zip");
    EXPECT_TRUE(QFileInfo::exists(attachment));
    // The attachment path must not stay in the configuration after the command, where a later mail
    // could pick it up.
    EXPECT_TRUE(config->Mail.Attachment.isEmpty());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();
}

TEST_F(DataManagerTools, EmailDataBackupWithoutABackupOpensNoMailer) {
    // A backup folder that cannot be made: the failure is told and no mail window opens.
    QFile blocker(config.root() + "blocked");
    // Creates an ordinary file named "blocked". A folder "blocked/backups/" cannot be made beneath
    // a file, so the backup fails on every platform.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    config->DataBackupPath = config.root() + "blocked/backups/";
    TfrmTables w(dm);
    bool mailerShown = false;
    // Only notes whether a mailer is the active modal window at the moment the timer fires.
    QTimer::singleShot(0, [&] { mailerShown = qobject_cast<TfrmMail*>(QApplication::activeModalWidget()); });
    w.EmailDataBackup1->trigger();
    // With no modal loop, the queued timer may not have fired yet. Running it here makes the check
    // real, and does so while the captured flag still exists.
    QApplication::processEvents();
    EXPECT_FALSE(mailerShown);
    EXPECT_EQ(prompts->texts().size(), 1);
}

namespace {

// The Buildings entry of the Detail page, with no row selected.
void showBuildings(TfrmTables& w) {
    // The page comes first, then the entry, then the selection is cleared, so that a row selected
    // by the switch itself cannot count as the user's choice.
    w.PageControl1->setCurrentIndex(0);
    w.RadioGroup1->setItemIndex(DataViewIndexOf("Buildings"));
    w.DBGrid1->clearSelection();
}

// Replaces the selection with the given grid rows. Only column 0 is addressed; the Rows flag
// widens it to the whole row. Row numbers follow the grid, where 0 is MAIN and 1 is NORTH at the
// start.
void selectRows(TfrmTables& w, const QList<int>& rows) {
    w.DBGrid1->clearSelection();
    for (int row : rows)
        w.DBGrid1->selectionModel()->select(w.DBGrid1->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// Follows the command through its four outcomes: disabled away from the Detail page, refused with
// no selection, declined, and carried out.
TEST_F(DataManagerTools, DeleteSelectedRecordsRefusesAsksAndDeletes) {
    TfrmTables w(dm);
    // The separate Buildings page is not the Detail page, so the commands that work on selected
    // rows have to be off there.
    w.PageControl1->setCurrentIndex(w.pageIndexOf("Buildings"));
    for (QAction* a : {w.DeleteSelectedRecords1, w.Copy1, w.Cut1, w.Paste1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    showBuildings(w);
    ASSERT_TRUE(w.DeleteSelectedRecords1->isEnabled());
    w.DeleteSelectedRecords1->trigger();
    EXPECT_EQ(prompts->texts(), QStringList{"No records are selected. Select records by checking to box to the "
                                            "left of the desired records."});

    // Row 0 is MAIN. The selection has to survive the "No", because the second trigger uses it
    // without selecting again.
    selectRows(w, {0});
    prompts->answer(BtnNo, "Delete selected records?");
    w.DeleteSelectedRecords1->trigger();
    EXPECT_EQ(buildings(), 2);
    prompts->answer(BtnYes, "Delete selected records?");
    w.DeleteSelectedRecords1->trigger();
    // Checks which row is left and not just how many: MAIN was selected, so NORTH stays.
    EXPECT_EQ(dm.DB.column("SELECT Building FROM Buildings"), QVariantList{"NORTH"});
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 1);
    // Box 0 is the message about the empty selection, so box 1 is the first confirmation.
    EXPECT_EQ(prompts->boxes()[1].caption, "Confirmation");
}

// Copies, cuts and pastes the same rows first, so each count follows from the one before, then
// pastes a mixed text in which two of four lines must fail.
TEST_F(DataManagerTools, CopyCutAndPasteGoThroughTheClipboardAndReportRefusedLines) {
    TfrmTables w(dm);
    showBuildings(w);
    QClipboard* clipboard = QGuiApplication::clipboard();
    selectRows(w, {0, 1});
    w.Copy1->trigger();
    // Each field is quoted, a missing description becomes "", and CRLF stands between the rows but
    // not after the last.
    EXPECT_EQ(clipboard->text(), "\"MAIN\",\"\"\r\n\"NORTH\",\"\"");

    selectRows(w, {0});
    w.Cut1->trigger();
    // Cut puts the row on the clipboard and deletes it, so the count goes from 2 to 1; pasting the
    // same text brings it back to 2.
    EXPECT_EQ(clipboard->text(), "\"MAIN\",\"\"");
    EXPECT_EQ(buildings(), 1);
    w.Paste1->trigger();
    EXPECT_EQ(buildings(), 2);
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join('|').toStdString();

    // The line whose key exists is reported by its number and reason; the others are kept.
    clipboard->setText("\"EAST\",\"East wing\"\n\"NORTH\",\"again\"\n\"WEST\",\"" + QString(21, 'w') + "\"\n\"SOUTH\"");
    w.Paste1->trigger();
    EXPECT_EQ(buildings(), 4);
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].caption, "Warning");
    const QString report = prompts->texts()[0];
    // Line numbers count from 1 in the pasted text, refused lines included.
    EXPECT_TRUE(report.startsWith("2 line(s) pasted; these lines were not:\nLine 2: ")) << report.toStdString();
    EXPECT_TRUE(report.contains("\nLine 3: ") && report.contains("Description")) << report.toStdString();
}

// The export is compared byte for byte. Re-indexing is run once freely and once while a second
// connection holds the write lock.
TEST_F(DataManagerTools, ExportToCsvAndReindex) {
    TfrmTables w(dm);
    showBuildings(w);
    const QString file = config.root() + "buildings.csv";
    QString proposed;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The proposed name has to be read before selectFile replaces it.
        proposed = QFileInfo(dialog->selectedFiles().value(0)).completeBaseName();
        dialog->selectFile(file);
        static_cast<QDialog*>(dialog)->accept();
    });
    w.Exporttocsv1->trigger();
    EXPECT_EQ(proposed, "tblBuildings");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The exported file ends its last row with CRLF too, unlike the clipboard text. The file is
    // opened without text mode, so the line ends arrive unconverted.
    EXPECT_EQ(f.readAll(), "\"MAIN\",\"\"\r\n\"NORTH\",\"\"\r\n");

    w.ReindexTable1->trigger();
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].caption, "Information");
    EXPECT_EQ(prompts->texts()[0], "Re-Indexing successful for table: Buildings");
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2);

    TDatabase other("other workstation");
    other.setDirectory(config->DataPath);
    other.connect();
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without needing a change first, so the
    // re-index cannot get it.
    other.exec("BEGIN IMMEDIATE");
    // Shortens the wait for the lock to 100 milliseconds, so the expected failure comes quickly.
    dm.DB.setBusyTimeout(100);
    prompts->clear();
    w.ReindexTable1->trigger();
    // Released before the assertions, since a failing ASSERT would leave the test with the lock
    // still held.
    other.exec("ROLLBACK");
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(prompts->boxes()[0].caption, "Warning");
    EXPECT_EQ(prompts->texts()[0], "Re-index failed: To re-index this table no one else can have it open. You "
                                   "must also have write access to the data folder.");
    // A failed re-index must leave the table open and its rows on show.
    EXPECT_EQ(w.DBGrid1->model()->rowCount(), 2);
}

TEST_F(DataManagerTools, FindAndReplaceThroughTheirDialogs) {
    // Only NORTH gets a description, so exactly one row can match. The change is made before the
    // window loads the table.
    dm.DB.exec("UPDATE Buildings SET Description = 'North wing' WHERE Building = 'NORTH'");
    TfrmTables w(dm);
    showBuildings(w);
    w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 1)); // the Description column
    ASSERT_TRUE(w.Find1->isEnabled());
    w.Find1->trigger();
    TFindReplaceDialog* d = w.findDialog();
    ASSERT_NE(d, nullptr);
    // The same dialog class serves both commands; without a replacement field it is the Find form.
    EXPECT_EQ(d->edtReplace, nullptr);
    // An empty search text leaves nothing to look for, so the button stays off until text is
    // entered.
    EXPECT_FALSE(d->btnFindNext->isEnabled());
    // Upper case on purpose: it has to match "North wing", so the search ignores case.
    d->edtFind->setText("WING");
    d->btnFindNext->click();
    EXPECT_EQ(dm.tblBuildings.text("Building"), "NORTH");
    EXPECT_TRUE(prompts->texts().isEmpty());
    d->btnFindNext->click(); // steps on first: nothing after it
    EXPECT_EQ(prompts->texts(), QStringList{"No matches found."});
    // A search without a result leaves the current record where it was.
    EXPECT_EQ(dm.tblBuildings.text("Building"), "NORTH");

    // Replace writes a backup first and starts on the first row.
    prompts->clear();
    w.Replace1->trigger();
    // Fetched again, because the dialog for Replace need not be the object that Find showed.
    d = w.findDialog();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->edtReplace, nullptr);
    EXPECT_EQ(QDir(config->DataBackupPath).entryList(QDir::Files), QStringList{"2024-03-05_14-07-09.zip"});
    // Find had left the table on NORTH, the last row. Going back to MAIN lets Replace reach rows
    // before the current one.
    EXPECT_EQ(dm.tblBuildings.text("Building"), "MAIN");
    d->edtFind->setText("wing");
    d->edtReplace->setText("hall");
    d->btnReplace->click();
    // Only the matched part changes: "North wing" becomes "North hall".
    EXPECT_EQ(dm.DB.scalar("SELECT Description FROM Buildings WHERE Building = 'NORTH'"), "North hall");
    // No "wing" is left after the first replacement, so this click reports that nothing matches.
    d->btnReplace->click();
    EXPECT_EQ(prompts->texts(), QStringList{"No matches found."});
    d->edtFind->setText("hall");
    d->edtReplace->setText("block");
    d->btnReplaceAll->click();
    EXPECT_EQ(dm.DB.scalar("SELECT Description FROM Buildings WHERE Building = 'NORTH'"), "North block");
    d->btnReplaceAll->click();
    // One message comes from the second Replace and one from the second Replace All; the
    // successful runs add none.
    EXPECT_EQ(prompts->texts().size(), 2);
    EXPECT_EQ(prompts->texts().last(), "No matches found.");
}

TEST_F(DataManagerTools, SqlFilesOpenExecuteAndRefuse) {
    qvtest::LauncherScope launcher;
    // Writes a file below the test root and returns its path. The QFile closes when the lambda
    // ends, so the text is on disk before a dialog chooses it.
    const auto file = [&](const char* name, const QString& text) {
        const QString path = config.root() + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    };
    // Descending order puts NORTH first, which tells the result of this query from the table's own
    // order.
    const QString rows = file("rows.sql", "SELECT Building FROM Buildings ORDER BY Building DESC");
    const QString change = file("change.sql", "UPDATE Buildings SET Description = 'set'");
    // Only reads data, but its alias "Updated" contains the word "Update", which is enough to have
    // it refused as a change.
    const QString sneaky = file("sneaky.sql", "SELECT Building AS Updated FROM Buildings");
    TfrmTables w(dm);
    showBuildings(w);

    choose(rows);
    w.OpenSQLFile1->trigger();
    // Opening the file moves the radio group to the SQL entry by itself, and the query grid takes
    // the place of the table grid.
    EXPECT_EQ(w.RadioGroup1->itemIndex(), SqlFileEntry);
    // The window is never shown, so isVisible() would be false for both grids; isVisibleTo() asks
    // whether they would show along with it.
    ASSERT_TRUE(w.SqlGrid1->isVisibleTo(&w));
    EXPECT_FALSE(w.DBGrid1->isVisibleTo(&w));
    ASSERT_EQ(w.SqlGrid1->model()->rowCount(), 2);
    EXPECT_EQ(w.SqlGrid1->model()->index(0, 0).data().toString(), "NORTH");
    // A query result is not a table to edit, so the commands that change or re-index one have to
    // be off.
    for (QAction* a : {w.ReindexTable1, w.Replace1, w.Paste1, w.Cut1, w.InsertRecord1, w.DeleteSelectedRecords1,
                       w.DeleteAllRecords1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    // Again while the entry is chosen: another file, refused because it reads like a change.
    choose(sneaky);
    w.OpenSQLFile1->trigger();
    EXPECT_EQ(prompts->texts(), QStringList{"Execute queries can only be executed not opened."});
    // The refusal empties the grid, so the two rows of the earlier file cannot be taken for the
    // new file's result.
    EXPECT_EQ(w.SqlGrid1->model()->rowCount(), 0);

    prompts->clear();
    choose(rows);
    w.ExecuteSQLFile1->trigger();
    EXPECT_EQ(prompts->texts(), QStringList{"SELECT Queries cannot be executed only opened."});

    showBuildings(w);
    EXPECT_TRUE(w.DBGrid1->isVisibleTo(&w));
    choose(change);
    w.ExecuteSQLFile1->trigger();
    // Both rows are counted because the UPDATE has no WHERE clause.
    EXPECT_EQ(dm.DB.scalar("SELECT count(*) FROM Buildings WHERE Description = 'set'").toInt(), 2);
    // After the file has run, the table has to be open and the grid has to show the new value
    // without a manual refresh.
    EXPECT_TRUE(dm.tblBuildings.active());
    EXPECT_EQ(w.DBGrid1->model()->index(0, 1).data().toString(), "set");

    // The editor: the registered program or the desktop's own, with the chosen file.
    choose(change);
    w.EditSQLFile1->trigger();
    // Starts the editor without a file, so the second launch must not carry the path chosen for
    // the first.
    w.NewSQLFile1->trigger();
    ASSERT_EQ(launcher->argumentLists.size(), 2);
    // The file is the last argument, whichever program is started. Canonical paths make differing
    // separators or links compare equal.
    EXPECT_EQ(QFileInfo(launcher->argumentLists[0].value(launcher->argumentLists[0].size() - 1)).canonicalFilePath(),
              QFileInfo(change).canonicalFilePath())
        << launcher->programs[0].toStdString() << " " << launcher->argumentLists[0].join(" ").toStdString();
    EXPECT_FALSE(launcher->argumentLists[1].contains(change));
}
