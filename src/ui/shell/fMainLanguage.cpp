// The main window's language: its own translation at creation and the Language menu's switch.
#include "ui/shell/fMain.h"

#include "ui/common/windowlanguage.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/config/translate.h"

#include <QDir>
#include <QFileInfo>

// An empty file name stands for English. The window is translated first; if that throws
// LanguageError, the function returns false before Language1 or the text lookup is changed here.
bool TfrmMain::applyLanguageFile(const QString& file) {
    try {
        qv::TranslateWindow(this, file);
    } catch (const qv::LanguageError& e) {
        qv::MsgBox(e.message() + QLatin1Char(' ') +
                       qv::TranslateText(QStringLiteral("The program stays in its current language.")),
                   qv::MsgIcon::Warning);
        return false;
    }
    Language1.LanguageFile = file;
    // English needs no lookup, so the installed one is cleared. The other lookup captures this
    // window and must not be called after the window is gone.
    if (file.isEmpty())
        qv::installTextLookup({});
    else
        qv::installTextLookup([this](const QString& text) { return Language1.LookupMessage(text); });
    return true;
}

// English leaves the file name empty; another name is resolved from the program folder. A missing
// file ends the switch before anything has changed.
void TfrmMain::SwitchLanguage(const QString& name) {
    if (!qv::hasConfig()) return;
    qv::TConfig& c = qv::config();
    QString file;
    if (name != QLatin1String("English")) {
        file = qv::LanguageFilePath(c.ProgramFolder, name);
        if (!QFileInfo::exists(file)) {
            qv::MsgBox(qv::TranslateText(QStringLiteral("The language file")) + QLatin1Char(' ') +
                           QDir::toNativeSeparators(file) + QLatin1Char(' ') +
                           qv::TranslateText(QStringLiteral("does not exist.")),
                       qv::MsgIcon::Warning);
            return;
        }
    }
    // English while the new file is checked, so its refusal is told in the language that stays.
    if (!applyLanguageFile(file)) return;
    // Recorded only after the file was accepted, so a refused language never reaches the settings.
    // If saving fails, the new language still holds for this run.
    c.Language = name;
    try {
        c.SaveSettings();
    } catch (const qv::IniError& e) {
        qv::MsgBox(e.message(), qv::MsgIcon::Warning);
    }
}
