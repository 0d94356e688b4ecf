// Language files: the file format, every window translated by its control paths, TranslateText,
// the Language menu switching at once, windows built earlier translated when next shown, and the
// shipped German file covering every window.
#include "configscope.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/config/language.h"
#include "core/config/translate.h"
#include "core/datastore/datafolder.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/studentfinder.h"
#include "scriptedprompter.h"
#include "ui/app/Splash.h"
#include "ui/common/fStatusDialog.h"
#include "ui/common/windowlanguage.h"
#include "ui/datamanager/fImportCsv.h"
#include "ui/datamanager/fTables.h"
#include "ui/dbkit/radiogroup.h"
#include "ui/enrollment/fClassSelector.h"
#include "ui/enrollment/fManageAvailability.h"
#include "ui/enrollment/fSelectSched.h"
#include "ui/mail/fMail.h"
#include "ui/scheduling/fDaySelect.h"
#include "ui/scheduling/fFind.h"
#include "ui/scheduling/fSchedFilter.h"
#include "ui/scheduling/fSelector.h"
#include "ui/security/PasswordDlg.h"
#include "ui/security/fChangePassword.h"
#include "ui/shell/About.h"
#include "ui/shell/fDownloadDialog.h"
#include "ui/shell/fMain.h"
#include "ui/shell/fOptions.h"
#include "ui/shell/tipbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace {

// Replaces the file if it exists. A failed ASSERT returns from this helper only, so the calling
// test goes on and fails at its own checks.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

class Language : public ::testing::Test {
protected:
    void SetUp() override {
        // Windows other than the main one are translated when they are shown, and this call sets
        // that up for the program. It has to come before a test shows its first window.
        InstallWindowTranslation();
        // The language files of the tests are written to this folder, and writeFile does not
        // create folders.
        QDir().mkpath(config->ProgramFolder);
        config->Schedule = std::make_shared<TSchedule>();
        // The blank data folder must exist before dm connects to it.
        CreateBlankDataFolder(config->DataPath);
        dm.connectTo(config->DataPath);
        dm.DB.exec("INSERT INTO Students (StudentID, Name) VALUES ('S1', 'Ann')");
    }
    // The text lookup belongs to the whole program, and a main window built in a test answers
    // through it. Clearing it keeps one test's language out of the next.
    void TearDown() override { installTextLookup({}); }

    QString lng(const QString& name) { return LanguageFilePath(config->ProgramFolder, name); }
    // Sets the value in memory without switching anything, so it has to be called before the main
    // window is built.
    void useLanguage(const QString& name) { config->Language = name; }

    // Declared first and so destroyed last: dm is connected to a folder whose path comes from this
    // config.
    qvtest::ConfigScope config;
    TDM dm;
    qvtest::PrompterScope prompts;
};

// Besides plain entries this holds the special cases: a control that does not exist, an empty
// value, a list with a blank third item and a closing separator, and a message with a line break.
// The doubled backslash puts the two characters \n into the file, and the parser turns them into a
// real line break in both the key and the value.
const QByteArray Test1 = "; a small test language\n"
                         "[Translations]\n"
                         "Form1.Caption=Quorvin (Test)\n"
                         "Form1.File1.Caption=&Datei\n"
                         "Form1.btnFilter.Hint=Filter wechseln\n"
                         "Form1.NoSuchControl.Caption=ignored\n"
                         "Form1.Exit1.Caption=\n"
                         "frmSchedFilter.Caption=Stundenplanfilter\n"
                         "frmTables.RadioGroup1.Items=Eins;Zwei; ;Vier;\n"
                         "[Messages]\n"
                         "No matches found.=Keine Treffer gefunden.\n"
                         "Line one\\nline two=Zeile eins\\nZeile zwei\n"
                         "&Yes=&Ja\n";

// ---- The file and the list values -------------------------------------------------------------

TEST(LanguageFileFormat, ListValuesSplitAtTheSeparator) {
    struct Case {
        const char* value;
        const char* separator;
        QStringList items;
    } cases[] = {
        {"Yes; ;No;", ";", {"Yes", "", "No"}},
        {"Yes;No;", ";", {"Yes", "No"}},
        {" ;No", ";", {"", "No"}},
        {"a,b", ",", {"a", "b"}},
        {"one", ";", {"one"}},
    };
    // An item of blanks becomes an empty string and keeps its place, so "Yes; ;No;" gives three
    // items. The separator at the end closes the last item and does not open another.
    for (const Case& c : cases)
        EXPECT_EQ(SplitTranslatedItems(QString::fromUtf8(c.value), QString::fromUtf8(c.separator)), c.items)
            << c.value;
    // The separator list values Yes, separator, blank, No, separator give exactly Yes and No.
    EXPECT_EQ(SplitTranslatedItems(QStringLiteral("Yes; No;"), QStringLiteral(";")),
              (QStringList{"Yes", "No"}));
    TLanguage l;
    // A blank is not accepted as a separator; the component answers with a comma afterwards.
    l.setSeparator(QStringLiteral(" "));
    EXPECT_EQ(l.Separator(), QStringLiteral(","));
}

TEST(LanguageFileFormat, KeysCompareWithoutCaseAndMissingKeysAreEmpty) {
    const LanguageFile f = LanguageFile::parse(Test1, QStringLiteral("Test1.lng"));
    EXPECT_EQ(f.translation(QStringLiteral("form1.FILE1.caption")), QStringLiteral("&Datei"));
    // The key is in the file with an empty value. The result is the same as for an absent key, so
    // callers treat both as not translated.
    EXPECT_EQ(f.translation(QStringLiteral("Form1.Exit1.Caption")), QString());
    EXPECT_EQ(f.message(QStringLiteral("no matches found.")), QStringLiteral("Keine Treffer gefunden."));
    // The lookup uses a real line break, as the program's texts do, and finds the key written with
    // \n in the file.
    EXPECT_EQ(f.message(QStringLiteral("Line one\nline two")), QStringLiteral("Zeile eins\nZeile zwei"));
    EXPECT_EQ(f.message(QStringLiteral("Not in the file")), QString());
    const LanguageFile noMessages =
        LanguageFile::parse("[Translations]\nForm1.Caption=X\n", QStringLiteral("a"));
    // A file with translations alone is valid; hasMessages tells callers that there is nothing to
    // look up for messages.
    EXPECT_FALSE(noMessages.hasMessages());
    EXPECT_EQ(noMessages.translation(QStringLiteral("Form1.Caption")), QStringLiteral("X"));
}

TEST(LanguageFileFormat, MalformedFilesAreRefusedWithTheReason) {
    struct Case {
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {QByteArray("[Translations]\nForm1.Caption=A\0B\n", 33), "not a text file"},
        {"[Translations]\nForm1.Caption=\xff\xfe\n", "not UTF-8"},
        {"[Translations]\nthis line has no equals sign\n", "line 2"},
        {"[Translations\nForm1.Caption=x\n", "line 1"},
        {"just=keys\nwithout=sections\n", "neither"},
        {"", "neither"},
    };
    for (const Case& c : cases) {
        try {
            LanguageFile::parse(c.bytes, QStringLiteral("Bad.lng"));
            // Reached when parse did not throw, which means that a malformed file was accepted.
            ADD_FAILURE() << "accepted: " << c.bytes.toStdString();
        } catch (const LanguageError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
            // The name is passed to parse just for such messages, so that the user learns which
            // file is at fault.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Bad.lng")));
        }
    }
}

// ---- Windows --------------------------------------------------------------------------------

TEST_F(Language, MainWindowFilterDialogAndMessageBoxRoundTrip) {
    writeFile(lng("Test1"), Test1);
    useLanguage(QStringLiteral("Test1"));
    // The main window is not shown here: building it is enough to load the configured language and
    // translate its texts.
    TfrmMain w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorvin (Test)"));
    EXPECT_EQ(w.File1->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(w.btnFilter->toolTip(), QStringLiteral("Filter wechseln"));
    // Empty value and missing key: English.
    EXPECT_EQ(w.Exit1->text(), QStringLiteral("E&xit"));
    // Search2 has no entry in the file, while Exit1 above has an empty one; both keep the English
    // text.
    EXPECT_EQ(w.Search2->text(), QStringLiteral("&Search"));
    // TranslateText answers through the main window's component.
    EXPECT_EQ(TranslateText(QStringLiteral("No matches found.")), QStringLiteral("Keine Treffer gefunden."));
    // A message without a translation comes back unchanged, so callers can show the result as it
    // is.
    EXPECT_EQ(TranslateText(QStringLiteral("Something else.")), QStringLiteral("Something else."));
    MsgBox(TranslateText(QStringLiteral("No matches found.")), MsgIcon::Information);
    EXPECT_TRUE(prompts->saw(QStringLiteral("Keine Treffer gefunden.")));

    TfrmSchedFilter filter(dm, *config->Schedule, &w);
    // Unlike the main window, the dialog takes its translation when it is shown, so the title is
    // read after this call.
    filter.show();
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Stundenplanfilter"));
    filter.hide();
}

TEST_F(Language, ListItemsAreReplacedOneByOneAndUnknownPathsChangeNothing) {
    writeFile(lng("Test1"), Test1);
    useLanguage(QStringLiteral("Test1"));
    TfrmTables tables(dm);
    // Taken before show, since showing applies the translated items.
    const int count = tables.RadioGroup1->count();
    tables.show();
    EXPECT_EQ(tables.RadioGroup1->itemText(0), QStringLiteral("Eins"));
    EXPECT_EQ(tables.RadioGroup1->itemText(1), QStringLiteral("Zwei"));
    // The blank third item of "Eins;Zwei; ;Vier;" sets an empty text. It is not skipped, or "Vier"
    // would land one place too early.
    EXPECT_EQ(tables.RadioGroup1->itemText(2), QString());
    EXPECT_EQ(tables.RadioGroup1->itemText(3), QStringLiteral("Vier"));
    // The list gives four items, so the fifth keeps its own text. Items are replaced by position,
    // and none are added or removed.
    EXPECT_NE(tables.RadioGroup1->itemText(4), QString());
    EXPECT_EQ(tables.RadioGroup1->count(), count);
    EXPECT_FALSE(
        ApplyControlText(&tables, QStringLiteral("frmTables.NoSuch.Caption"), QStringLiteral("x"), ";"));
    // The path starts with the name of another window, so it does not apply to this one, although
    // it ends in a known property.
    EXPECT_FALSE(ApplyControlText(&tables, QStringLiteral("Form1.Caption"), QStringLiteral("x"), ";"));
    // The control exists here, but the value is no number and cannot become a width. Like an
    // unknown path, this gives false and no exception.
    EXPECT_FALSE(ApplyControlText(&tables, QStringLiteral("frmTables.Width"), QStringLiteral("abc"), ";"));
    tables.hide();
}

TEST_F(Language, SwitchingTranslatesAtOnceAndEarlierWindowsWhenNextShown) {
    writeFile(lng("Test1"), Test1);
    // A valid file without entries. Switching to it has to bring back the built-in texts, as the
    // file itself supplies none.
    writeFile(lng("English"), "[Translations]\n");
    TfrmMain w;
    TfrmSchedFilter filter(dm, *config->Schedule, &w);
    // Shown once in English, so that the later show has to notice that the language changed in
    // between and translate again.
    filter.show();
    filter.hide();
    const QString englishFilter = filter.windowTitle();

    w.SwitchLanguage(QStringLiteral("Test1"));
    EXPECT_EQ(w.File1->text(), QStringLiteral("&Datei"));
    EXPECT_EQ(config->Language, QStringLiteral("Test1"));
    // The choice is also written to the ini file at once, so it holds for the next start.
    EXPECT_EQ(qv::IniFile(config->DataIniPath()).readString("Options", "Language"), QStringLiteral("Test1"));
    EXPECT_EQ(TranslateText(QStringLiteral("No matches found.")), QStringLiteral("Keine Treffer gefunden."));
    EXPECT_EQ(filter.windowTitle(), englishFilter); // not shown since
    // Showing the dialog again is what brings it up to date; the switch itself left it alone.
    filter.show();
    EXPECT_EQ(filter.windowTitle(), QStringLiteral("Stundenplanfilter"));
    filter.hide();

    // Back to English: the English texts return, also in the filter when next shown.
    w.SwitchLanguage(QStringLiteral("English"));
    EXPECT_EQ(w.File1->text(), QStringLiteral("&File"));
    EXPECT_EQ(w.btnFilter->toolTip(), QStringLiteral("Change filter"));
    EXPECT_EQ(TranslateText(QStringLiteral("No matches found.")), QStringLiteral("No matches found."));
    filter.show();
    EXPECT_EQ(filter.windowTitle(), englishFilter);
}

TEST_F(Language, TheLanguageMenuListsTheFilesAndItsItemsSwitch) {
    writeFile(lng("Test1"), Test1);
    writeFile(lng("English"), "[Translations]\n");
    TfrmMain w;
    QStringList names;
    QAction* test1 = nullptr;
    for (QAction* a : w.Language2->menu()->actions()) {
        names << a->text();
        if (a->text() == QLatin1String("Test1")) test1 = a;
    }
    // The order of the menu's entries is not part of this test, only which names it holds.
    names.sort();
    EXPECT_EQ(names, (QStringList{"English", "Test1"}));
    // Stops before the pointer is used if the menu has no such entry.
    ASSERT_NE(test1, nullptr);
    test1->trigger();
    EXPECT_EQ(w.File1->text(), QStringLiteral("&Datei"));
}

TEST_F(Language, AMalformedFileIsRefusedAndEnglishStays) {
    writeFile(lng("Broken"), "[Translations]\nForm1.File1.Caption=&Datei\nnonsense line\n");
    TfrmMain w;
    w.SwitchLanguage(QStringLiteral("Broken"));
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_TRUE(prompts->boxes()[0].text.contains(QStringLiteral("line 3")));
    EXPECT_EQ(w.File1->text(), QStringLiteral("&File"));
    // A failed switch leaves the configured language as it was.
    EXPECT_EQ(config->Language, QStringLiteral("English"));

    // Configured at start: the main window tells, every window stays English.
    prompts->clear();
    useLanguage(QStringLiteral("Broken"));
    TfrmMain again;
    EXPECT_EQ(prompts->boxes().size(), 1);
    EXPECT_EQ(again.File1->text(), QStringLiteral("&File"));
    TfrmSchedFilter filter(dm, *config->Schedule, &again);
    const QString title = filter.windowTitle();
    filter.show();
    EXPECT_EQ(filter.windowTitle(), title);
    // Still the one box from the start of the main window: showing further windows does not repeat
    // the complaint.
    EXPECT_EQ(prompts->boxes().size(), 1);
}

TEST_F(Language, AMissingFileLeavesEnglishWithoutAMessage) {
    useLanguage(QStringLiteral("Klingon"));
    TfrmMain w;
    EXPECT_EQ(w.File1->text(), QStringLiteral("&File"));
    // A language configured but not present at start is passed over silently. Choosing it
    // explicitly, as below, is answered with a message.
    EXPECT_TRUE(prompts->boxes().isEmpty());
    w.SwitchLanguage(QStringLiteral("Klingon"));
    ASSERT_EQ(prompts->boxes().size(), 1);
    EXPECT_TRUE(prompts->boxes()[0].text.contains(QStringLiteral("does not exist")));
}

TEST_F(Language, AFileWithoutMessagesStillTranslatesCaptions) {
    writeFile(lng("Half"), "[Translations]\nForm1.File1.Caption=&Datei\n");
    useLanguage(QStringLiteral("Half"));
    TfrmMain w;
    EXPECT_EQ(w.File1->text(), QStringLiteral("&Datei"));
    // Without a message section the lookup falls back to the English text, while captions are
    // still translated.
    EXPECT_EQ(TranslateText(QStringLiteral("No matches found.")), QStringLiteral("No matches found."));
}

TEST_F(Language, ACaptionTheWindowComposesItselfIsLeftAlone) {
    TfrmSelectClass selector(dm, TfrmSelectClass::Mode::ClassTypes);
    QStringList paths;
    // TranslatablePaths gives one entry per text, named by window, control and property, so a
    // check box with a hint appears twice.
    for (const ControlText& c : TranslatablePaths(&selector))
        paths << c.path;
    // The window puts this caption together while it runs. A path for it would let a translation
    // overwrite the composed text.
    EXPECT_FALSE(paths.contains(QStringLiteral("frmSelectClass.lblEnrolled.Caption")));
    EXPECT_TRUE(paths.contains(QStringLiteral("frmSelectClass.chkOverridePreReqs.Caption")));
    EXPECT_TRUE(paths.contains(QStringLiteral("frmSelectClass.chkOverridePreReqs.Hint")));
}

// ---- The shipped translation ----------------------------------------------------------------------

// Every window the program builds, for the list of its paths.
std::vector<std::unique_ptr<QWidget>> everyWindow(TDM& dm, TSchedule& schedule) {
    // The vector owns the windows and hands them to the caller. dm and schedule are passed in and
    // must outlive it.
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.emplace_back(std::make_unique<TfrmMain>());
    windows.emplace_back(std::make_unique<TfrmTables>(dm));
    windows.emplace_back(std::make_unique<TfrmSelectClass>(dm, TfrmSelectClass::Mode::Classes));
    windows.emplace_back(std::make_unique<TfrmSchedFilter>(dm, schedule));
    windows.emplace_back(std::make_unique<TfrmManageAvailability>(dm));
    windows.emplace_back(std::make_unique<TfrmImportCSV>(dm));
    windows.emplace_back(std::make_unique<TfrmMail>());
    // Static because the windows outlive this function: a local finder would be gone while the
    // find window may still refer to it.
    static StudentFinder finder;
    windows.emplace_back(std::make_unique<TfrmFind>(dm, finder));
    windows.emplace_back(std::make_unique<TfrmSelectSched>(dm, QStringList{"A"}, QStringList{"S1"}));
    windows.emplace_back(std::make_unique<TfrmDaySelect>(QStringLiteral("Mo")));
    windows.emplace_back(std::make_unique<TfrmSelector>(QStringList{"A"}, QString()));
    windows.emplace_back(std::make_unique<TPasswordDlg>(dm));
    windows.emplace_back(std::make_unique<TfrmChangePassword>(dm, QStringLiteral("S1")));
    windows.emplace_back(std::make_unique<TfrmSplash>());
    windows.emplace_back(std::make_unique<TfrmStatusDialog>());
    windows.emplace_back(std::make_unique<TAboutBox>());
    windows.emplace_back(std::make_unique<TfrmOptions>(&dm));
    windows.emplace_back(std::make_unique<TfrmDownloadDialog>());
    // The list starts with the marker entry as the real one does, so number 1 picks its single
    // tip.
    windows.emplace_back(std::make_unique<TTipOfTheDayForm>(QStringList{"True", "tip"}, 1, true));
    return windows;
}

TEST_F(Language, TheShippedGermanCoversEveryWindow) {
    const QString german = QStringLiteral(QUORVIN_LANGUAGE_DIR "/Deutsch.lng");
    const LanguageFile file = LanguageFile::load(german);
    // QUORVIN_TRANSLATION_KEYS=FILE writes every path with its English text, for translators.
    const QString dump = qEnvironmentVariable("QUORVIN_TRANSLATION_KEYS");
    // Without the variable the name is empty and the file is not opened; the stream on it is then
    // not written to.
    QFile out(dump);
    if (!dump.isEmpty()) {
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    }
    // Declared after the file and so destroyed before it, which flushes the last keys while the
    // file is still open.
    QTextStream keys(&out);
    QStringList missing;
    // The returned vector lives until the loop ends, so all windows exist side by side while their
    // paths are read.
    for (const auto& w : everyWindow(dm, *config->Schedule)) {
        for (const ControlText& c : TranslatablePaths(w.get())) {
            // Written before the check, so the list holds the paths that are already translated as
            // well.
            if (!dump.isEmpty()) keys << c.path << '=' << c.text << '\n';
            // An entry with an empty value counts as missing too, since the lookup gives the same
            // result for both.
            if (file.translation(c.path).isEmpty()) missing << c.path + u'=' + c.text;
        }
    }
    // The failure lists each gap as path=English text, the form of a line in the language file,
    // ready to be translated there.
    EXPECT_TRUE(missing.isEmpty()) << missing.join(u'\n').toStdString();
}

} // namespace
