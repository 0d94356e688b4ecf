#pragma once

#include <QString>
#include <memory>

namespace qv {

// Icons of a message box; the caption follows from the icon.
enum class MsgIcon { None, Error, Question, Warning, Information };

// Buttons of a message box, combinable as flags; a box returns the one pressed.
enum MsgButton : int {
    BtnNone = 0,
    BtnOk = 0x1,
    BtnCancel = 0x2,
    BtnYes = 0x4,
    BtnNo = 0x8,
    BtnAbort = 0x10,
    BtnRetry = 0x20,
    BtnIgnore = 0x40,
    BtnOkCancel = BtnOk | BtnCancel,
    BtnYesNo = BtnYes | BtnNo,
    BtnYesNoCancel = BtnYes | BtnNo | BtnCancel,
};

// Everything core code needs to tell or ask a person goes through one installed Prompter:
// the ui installs real message boxes, tests a scripted one, the command line a text one.
class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows a modal box and returns the button pressed.
    virtual int ask(const QString& caption, const QString& text, MsgIcon icon, int buttons) = 0;
};

// Installs the prompter for the whole process; returns the previous one.
std::shared_ptr<Prompter> installPrompter(std::shared_ptr<Prompter> prompter);
Prompter& prompter();

// The caption belonging to an icon ("Stop", "Question", "Warning", "Information", or empty).
QString captionForIcon(MsgIcon icon);

// Box with an OK button, captioned after its icon.
int MsgBox(const QString& text, MsgIcon icon);
// Box with the given buttons, the question icon and the caption "Confirmation".
int ConfirmBox(const QString& text, int buttons);
// Box with an explicit caption (the few messages whose caption is not the icon's).
int CaptionBox(const QString& caption, const QString& text, MsgIcon icon, int buttons = BtnOk);

} // namespace qv
