#pragma once

#include "core/common/prompter.h"

namespace qv {

// Shows application-modal QMessageBoxes for the core's MsgBox/ConfirmBox.
class MessageBoxPrompter : public Prompter {
public:
    int ask(const QString& caption, const QString& text, MsgIcon icon, int buttons) override;
};

// Installs the message-box prompter for the whole process.
void installMessageBoxPrompter();

} // namespace qv
