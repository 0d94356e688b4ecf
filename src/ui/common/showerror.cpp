/*
 * Turns exceptions into message boxes: an EngineError shows its own message, another standard
 * exception its what() text, read in the local 8-bit encoding.
 */
#include "ui/common/showerror.h"

#include "core/common/prompter.h"
#include "core/datastore/engineerror.h"

void ShowError(const std::exception& e, qv::MsgIcon icon) {
    if (const auto* engine = dynamic_cast<const qv::EngineError*>(&e))
        qv::MsgBox(engine->message(), icon);
    else
        qv::MsgBox(QString::fromLocal8Bit(e.what()), icon);
}

// Exceptions not derived from std::exception aren't caught and reach the caller.
bool RunShowingErrors(const std::function<void()>& step, qv::MsgIcon icon) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ShowError(e, icon);
    }
    return false;
}
