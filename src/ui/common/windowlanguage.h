#pragma once

#include <QList>
#include <QString>

class QObject;
class QWidget;

namespace qv {

// A translatable property of a window's control: its path ("frmTables.RadioGroup1.Items") and
// its current text (list items joined by ";").
struct ControlText {
    QString path;
    QString text;
};

// Every translatable path of the window: the window's Caption, the Caption of its named labels,
// buttons, check boxes, group boxes, tab pages, menus and menu items, the Hint of each hinted
// control, and the Items of its fixed lists. The window's object name is the window key; a name
// that occurs twice is prefixed by a named container that tells the two apart.
QList<ControlText> TranslatablePaths(QWidget* window);

// Sets the property a path names ("Caption", "Hint" or "Items") to the value; an empty value puts
// back the English text, unless the window has changed the text since. False when the path names
// no control or property of this window.
bool ApplyControlText(QWidget* window, const QString& path, const QString& value, const QString& separator);

// Translates the window with a language file; an empty file name puts the English texts back.
// Throws LanguageError when the file cannot be used (the window is left as it was).
void TranslateWindow(QWidget* window, const QString& languageFile);

// A control whose caption the window composes itself (from the terms or through TranslateText):
// it is left out of the window's translatable paths.
void KeepOwnCaption(QObject* control);
// A list whose items are fixed texts shown, not stored: its Items are translatable.
void TranslateItems(QObject* list);

// From now on every named window is translated into the configured language when it is shown,
// also when it was built before the language changed. Installed once at start-up.
void InstallWindowTranslation();

} // namespace qv
