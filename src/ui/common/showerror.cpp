#include "ui/common/showerror.h"

#include "core/common/prompter.h"
#include "core/datastore/engineerror.h"

void ShowError(const std::exception& e) {
    if (const auto* engine = dynamic_cast<const qv::EngineError*>(&e))
        qv::MsgBox(engine->message(), qv::MsgIcon::Error);
    else
        qv::MsgBox(QString::fromLocal8Bit(e.what()), qv::MsgIcon::Error);
}

bool RunShowingErrors(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception& e) {
        ShowError(e);
    }
    return false;
}
