/*
 * Routes every message and question to one process-wide Prompter held in current(). The box
 * helpers only add a caption, an icon and buttons before calling ask() on it, so swapping the
 * object through installPrompter redirects all of them at once.
 */
#include "core/common/prompter.h"

#include <QTextStream>
#include <cstdio>

namespace qv {
namespace {

// Used until a real prompter is installed (the command line): prints and takes the default.
class StderrPrompter : public Prompter {
public:
    int ask(const QString& caption, const QString& text, MsgIcon, int buttons) override {
        QTextStream err(stderr);
        err << (caption.isEmpty() ? QString() : caption + ": ") << text << Qt::endl;
        // The order decides the default: BtnYesNoCancel gives BtnYes and BtnOkCancel gives BtnOk.
        // A set with none of these four flags falls through to BtnOk.
        for (int b : {BtnOk, BtnYes, BtnCancel, BtnNo})
            if (buttons & b) return b;
        return BtnOk;
    }
};

std::shared_ptr<Prompter>& current() {
    // Created on first use, so it is ready even when called during static initialisation
    // elsewhere.
    static std::shared_ptr<Prompter> p = std::make_shared<StderrPrompter>();
    return p;
}

} // namespace

std::shared_ptr<Prompter> installPrompter(std::shared_ptr<Prompter> p) {
    // This copy keeps the replaced prompter alive, so the caller can install it again later.
    auto old = current();
    current() = p ? std::move(p) : std::make_shared<StderrPrompter>();
    return old;
}

Prompter& prompter() { return *current(); }

QString captionForIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Error: return QStringLiteral("Stop");
    case MsgIcon::Question: return QStringLiteral("Question");
    case MsgIcon::Warning: return QStringLiteral("Warning");
    case MsgIcon::Information: return QStringLiteral("Information");
    case MsgIcon::None: break;
    }
    return {};
}

int MsgBox(const QString& text, MsgIcon icon) { return prompter().ask(captionForIcon(icon), text, icon, BtnOk); }

int ConfirmBox(const QString& text, int buttons) {
    return prompter().ask(QStringLiteral("Confirmation"), text, MsgIcon::Question, buttons);
}

int CaptionBox(const QString& caption, const QString& text, MsgIcon icon, int buttons) {
    return prompter().ask(caption, text, icon, buttons);
}

} // namespace qv
