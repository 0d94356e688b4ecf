// The options dialog as a user drives it: what it opens with, its editing rules, Cancel, an OK
// that a check refuses, an OK that saves, and the main window's command that opens it.
#include "configscope.h"
#include "recordinglauncher.h"
#include "scriptedprompter.h"
#include "core/config/inifile.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/security/securityfile.h"
#include "core/session/opendatabase.h"
#include "core/session/sites.h"
#include "core/session/wiring.h"
#include "ui/common/help.h"
#include "ui/shell/fMain.h"
#include "ui/shell/fOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace qv;

namespace {

[[maybe_unused]] const bool testPaths = (QStandardPaths::setTestModeEnabled(true), true);

// A missing file gives a marker that can never equal a hex digest, so creating or deleting a file
// shows up as a difference too.
QByteArray hashOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return "(none)";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
}

// The data module is declared last and so destroyed first, while the prompter and the
// configuration still exist.
class OptionsDialog : public ::testing::Test {
protected:
    // The hooks and the wiring come before anything loads or opens data. The days and the student
    // term are then written straight to the ini file after Load(), so that the tests can tell what
    // is on disk from what is in memory.
    void SetUp() override {
        InstallCoreHooks();
        WireConfiguration(*cfg);
        CreateBlankDataFolder(cfg->DataPath);
        cfg->Load();
        IniFile(cfg.dataIni()).writeString("Scheduler", "DaysOfWeek", "Mo,We,Fr");
        IniFile(cfg.dataIni()).writeString("Options", "StudentTerm", "Pupil");
        cfg->SaveUserSettings();
        WriteSitesFile(SitesFilePath(cfg->DataPath), {{"North", "/srv/north/"}, {"South", "/srv/south/"}});
        OpenDatabase(dm);
        ASSERT_TRUE(dm.DB.connected());
        // Drops whatever the setup may have prompted, so that each test counts only its own
        // messages.
        prompts->clear();
    }
    // The hook is reached through a global accessor and outlives the fixture. Clearing it keeps a
    // callback to a destroyed window from being called by a later test.
    void TearDown() override { OpenDatabaseHooks::get().RefreshMainWindow = nullptr; }

    // The settings files and the site list, each as a hash of its bytes.
    QList<QByteArray> files() {
        // The order is fixed, so two results can be compared entry by entry.
        return {hashOf(cfg.dataIni()), hashOf(cfg->UserIniPath), hashOf(SitesFilePath(cfg->DataPath)),
                hashOf(SecurityFilePath(cfg->DataPath))};
    }

    // Changes something on every page, as a user would.
    static void editEverything(TfrmOptions& d) {
        // The values pass the checks made on OK; for instance "-n" contains the required n. A test
        // that wants a refusal overwrites one of them afterwards.
        d.edtHelpDesc->setText("Handbook");
        d.cbNoLines->click();
        d.cbSecurity->click();
        d.edtInterval->setText("20");
        d.lbDays->item(0)->setSelected(true);
        d.rbGroups->click();
        d.edtNewClassPostfixFormat->setText("-n");
        d.memScheduleScript->setPlainText("%Room%");
        d.sgSites->item(0, 0)->setText("Far North");
        d.edtBackupInterval->setText("5");
        d.edtStudentTerm->setText("Learner");
        d.cbUseMAPI->click();
        d.edtDomain->setText("@school.org");
        d.edtPassword->setText("new secret");
    }

    qvtest::ConfigScope cfg{false};
    qvtest::PrompterScope prompts;
    TDM dm;
};

TEST_F(OptionsDialog, OpensWithTheSavedSettingsAndItsEnablingRules) {
    // An unsaved change in memory is dropped: the dialog shows what the file holds.
    cfg->StudentTerm = "Unsaved";
    TfrmOptions d(&dm);
    EXPECT_EQ(d.windowTitle(), "Quorvin Configuration");
    EXPECT_EQ(d.PageControl1->count(), 8);
    EXPECT_EQ(d.PageControl1->currentIndex(), 0);
    EXPECT_EQ(d.edtStudentTerm->text(), "Pupil");
    QStringList selected;
    for (QListWidgetItem* item : d.lbDays->selectedItems())
        selected << item->text();
    // The file lists Mo, We, Fr; sorting makes the comparison independent of the order in which
    // the list reports its selection.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"Fr", "Mo", "We"}));
    EXPECT_EQ(d.sgSites->rowCount(), 2);
    EXPECT_EQ(d.sgSites->horizontalHeaderItem(1)->text(), "Network Path");
    EXPECT_EQ(d.sgSites->item(1, 1)->text(), "/srv/south/");
    EXPECT_EQ(d.edtPassword->echoMode(), QLineEdit::Password);
    // The dialog is not shown, so visibility is asked relative to it.
    EXPECT_FALSE(d.cbFractional->isVisibleTo(&d));
    EXPECT_FALSE(d.cbDefaultDataLocation->isVisibleTo(&d));

    EXPECT_FALSE(d.cbUsersReadOnly->isEnabled());
    d.cbSecurity->click();
    EXPECT_TRUE(d.cbUsersReadOnly->isEnabled());
    EXPECT_TRUE(d.cbTentative->isEnabled());

    EXPECT_FALSE(d.edtLoginID->isEnabled());
    d.cbAuthentication->click();
    EXPECT_TRUE(d.edtLoginID->isEnabled());
    EXPECT_TRUE(d.edtPassword->isEnabled());
    // Using the desktop mail program makes the server settings pointless, so it disables the
    // authentication box as well as the login fields that box had just enabled. Domain and default
    // sender stay editable.
    d.cbUseMAPI->click();
    for (QWidget* w : std::initializer_list<QWidget*>{d.cbAuthentication, d.edtLoginID, d.edtPassword, d.edtHost,
                                                       d.edtSMTPPort})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(d.edtDomain->isEnabled());
    EXPECT_TRUE(d.edtDefaultFromEMail->isEnabled());

    d.edtStudentTerm->clear();
    // Refills the terms in the edits of the open dialog, without any prompt.
    d.btnDefaults->click();
    EXPECT_EQ(d.edtStudentTerm->text(), "Student");
    EXPECT_EQ(d.edtTermTerm->text(), "Term");
    EXPECT_TRUE(prompts->boxes().isEmpty());
}

TEST_F(OptionsDialog, UseMapiIsOfferedOnlyWithADesktopMailProgram) {
    // PATH belongs to the whole process, so it is saved here and restored at the end. The
    // replacement folder does not exist, so no xdg-email can be found.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", cfg.root().toUtf8() + "nothing-here");
    {
        TfrmOptions d(&dm);
        EXPECT_FALSE(d.cbUseMAPI->isEnabled());
        EXPECT_EQ(d.cbUseMAPI->toolTip(), "There is no desktop mail program (xdg-email) on this computer.");
    }
    // Switched on already: it stays enabled so that it can be switched off.
    IniFile(cfg.dataIni()).writeBool("MailOptions", "UseMAPI", true);
    {
        // A new dialog is needed, because the setting is read from the file when the dialog is
        // built.
        TfrmOptions d(&dm);
        EXPECT_TRUE(d.cbUseMAPI->isEnabled());
    }
    qputenv("PATH", path);
}

TEST_F(OptionsDialog, IntegerEditsAndTimesAreCorrectedWhileEditing) {
    TfrmOptions d(&dm);
    // Each key is checked as it arrives: "1" and "12" pass, then "12a" raises the message and the
    // field returns to "12". Setting "-5" from code is corrected to "5" in the same way.
    d.edtMinRowHeight->clear();
    QTest::keyClicks(d.edtMinRowHeight, "12a");
    EXPECT_EQ(d.edtMinRowHeight->text(), "12");
    d.edtMinColWidth->setText("-5");
    EXPECT_EQ(d.edtMinColWidth->text(), "5");
    EXPECT_EQ(prompts->texts(),
              (QStringList{"12a is not an unsigned integer value.", "-5 is not an unsigned integer value."}));
    prompts->clear();
    d.edtStart->setText("7:5");
    // setText() does not emit this signal, so the test raises it by hand. Times are normalised
    // only now: "7:5" becomes "07:05", and text that is no time is cleared with a message.
    emit d.edtStart->editingFinished();
    EXPECT_EQ(d.edtStart->text(), "07:05");
    d.edtEnd->setText("later");
    emit d.edtEnd->editingFinished();
    EXPECT_EQ(d.edtEnd->text(), "");
    EXPECT_EQ(prompts->texts(), QStringList{"later is not a valid time."});
}

TEST_F(OptionsDialog, CancelLeavesTheSettingsFilesByteIdentical) {
    // Hashed before the dialog is built, so a write made by merely opening it would be caught too.
    const QList<QByteArray> before = files();
    TfrmOptions d(&dm);
    d.show();
    editEverything(d);
    d.CancelBtn->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(files(), before);
    // Cancel must leave the settings in memory alone as well as the files.
    EXPECT_EQ(cfg->StudentTerm, "Pupil");
}

TEST_F(OptionsDialog, AnOkThatFailsACheckStaysOnItsPageAndWritesNothing) {
    const QList<QByteArray> before = files();
    TfrmOptions d(&dm);
    d.show();
    editEverything(d);
    // Replaces the valid value with one that has no n, which makes this the only check to fail.
    d.edtNewClassPostfixFormat->setText("-x");
    // Moves away from the page at fault, so that the dialog has to switch back to it by itself.
    d.PageControl1->setCurrentIndex(int(OptionsPage::Terms));
    d.OKBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(prompts->texts(),
              QStringList{"The New Class Postfix Format setting must contain an n to ensure there is a numeric "
                          "counter."});
    EXPECT_EQ(d.PageControl1->currentIndex(), int(OptionsPage::Schedule));
    // The refused text is left selected, ready to be typed over.
    EXPECT_EQ(d.edtNewClassPostfixFormat->selectedText(), "-x");
    EXPECT_EQ(files(), before);

    prompts->clear();
    d.edtNewClassPostfixFormat->setText("-n");
    // The same dialog is used for a second try. An empty port is not refused but replaced with 25.
    d.edtSMTPPort->setText("");
    d.OKBtn->click();
    EXPECT_TRUE(prompts->boxes().isEmpty()) << prompts->texts().join('\n').toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.edtSMTPPort->text(), "25");
    EXPECT_EQ(IniFile(cfg.dataIni()).readString("Options", "StudentTerm"), "Learner");
    EXPECT_EQ(ReadSitesFile(SitesFilePath(cfg->DataPath)).first().name, "Far North");
}

TEST_F(OptionsDialog, TheSiteGridGrowsShrinksAndRemembersThatItChanged) {
    TfrmOptions d(&dm);
    d.show();
    EXPECT_FALSE(d.sitesChanged());
    // Tab in the last cell of the last row adds a row and moves to it.
    d.sgSites->setCurrentCell(1, 1);
    QTest::keyClick(d.sgSites, Qt::Key_Tab);
    EXPECT_EQ(d.sgSites->rowCount(), 3);
    EXPECT_EQ(d.sgSites->currentRow(), 2);
    EXPECT_TRUE(d.sgSites->item(2, 0)->text().isEmpty());
    // Down on an unnamed last row adds nothing.
    QTest::keyClick(d.sgSites, Qt::Key_Down);
    EXPECT_EQ(d.sgSites->rowCount(), 3);
    d.sgSites->setCurrentCell(0, 0);
    // Inserts a blank row at the current position, pushing the named sites down.
    d.Insert1->trigger();
    EXPECT_EQ(d.sgSites->rowCount(), 4);
    EXPECT_TRUE(d.sgSites->item(0, 0)->text().isEmpty());
    // Five deletions against four rows: the count goes 4, 3, 2, 1, and the last two leave it at
    // one blank row.
    for (int i = 0; i < 5; ++i)
        d.Delete1->trigger();
    // The header and one (emptied) row stay.
    EXPECT_EQ(d.sgSites->rowCount(), 1);
    EXPECT_TRUE(d.sgSites->item(0, 0)->text().isEmpty());
    EXPECT_TRUE(d.sitesChanged());
}

TEST_F(OptionsDialog, EachPageHasItsHelpContext) {
    qvtest::LauncherScope launcher;
    TfrmOptions d(&dm);
    // The script and report pages share context 240, and each context leads to the same help file,
    // so only the context number tells the pages apart.
    const std::pair<OptionsPage, int> pages[] = {{OptionsPage::General, 250}, {OptionsPage::Schedule, 260},
                                                 {OptionsPage::ScheduleScript, 240}, {OptionsPage::SiteEditor, 280},
                                                 {OptionsPage::Data, 290}, {OptionsPage::Terms, 300},
                                                 {OptionsPage::EMail, 310}, {OptionsPage::Reports, 240}};
    for (const auto& [page, context] : pages) {
        d.showPage(page);
        EXPECT_EQ(d.currentHelpContext(), context);
        EXPECT_EQ(HelpPageForContext(context), "options.html");
    }
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    QTest::keyClick(&d, Qt::Key_F1);
    ASSERT_EQ(launcher->urls.size(), 1);
    EXPECT_TRUE(launcher->urls.first().toString().endsWith("options.html"));
}

TEST_F(OptionsDialog, TheMainWindowsCommandOpensItAndRefreshesAfterOk) {
    const QString handbook = cfg.root() + "handbook.html";
    // The file only has to exist; the temporary QFile closes it again at the end of the statement.
    QFile(handbook).open(QIODevice::WriteOnly);
    TfrmMain w;
    ASSERT_TRUE(w.Options1->isEnabled());
    ASSERT_TRUE(w.btnConfig->isEnabled());
    // The baseline: the command starts hidden, so finding it visible later can only come from the
    // refresh after OK.
    ASSERT_FALSE(w.Secondary1->isVisible());
    bool opened = false;
    // Queued before the click, which blocks while the dialog is open. The flag proves that this
    // code ran, as otherwise a dialog that never opened could go unnoticed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TfrmOptions*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        opened = true;
        d->edtHelpFile->setText(handbook);
        d->edtHelpDesc->setText("Handbook");
        d->OKBtn->click();
    });
    QTest::mouseClick(w.ToolBar1->widgetForAction(w.btnConfig), Qt::LeftButton);
    EXPECT_TRUE(opened);
    // RefreshControls ran: the secondary help command shows its description.
    EXPECT_TRUE(w.Secondary1->isVisible());
    EXPECT_EQ(w.Secondary1->text(), "Handbook");
    EXPECT_EQ(IniFile(cfg.dataIni()).readString("Options", "SecHelpDesc"), "Handbook");

    // Cancel through the menu command: nothing refreshed, nothing written.
    const QList<QByteArray> before = files();
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<TfrmOptions*>(QApplication::activeModalWidget())) d->CancelBtn->click();
    });
    EXPECT_TRUE(w.runCommand(w.Options1));
    EXPECT_EQ(files(), before);
}

} // namespace
