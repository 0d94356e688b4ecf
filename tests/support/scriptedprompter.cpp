/*
 * Stands in for the user at message boxes: answer() fills a first-in, first-out queue, and ask()
 * takes from it, checks the text and records the box. PrompterScope installs such a prompter and
 * puts the former one back.
 */
#include "scriptedprompter.h"

#include <gtest/gtest.h>

namespace qvtest {

void ScriptedPrompter::answer(int button, const QString& textPart) {
    m_queue.append({button, textPart});
}

int ScriptedPrompter::ask(const QString& caption, const QString& text, qv::MsgIcon icon, int buttons) {
    if (onBox) onBox(text);
    // OK alone masks to 0 and is no question; OK with Cancel leaves the Cancel bit.
    const bool question = (buttons & ~qv::BtnOk) != 0;
    int result = qv::BtnOk;
    if (question || m_strict) {
        if (m_queue.isEmpty()) {
            ADD_FAILURE() << "Unexpected box [" << caption.toStdString() << "] " << text.toStdString();
            // An unscripted box still needs a result so that the test can run on: Cancel if
            // offered, else No, else OK.
            for (int b : {qv::BtnCancel, qv::BtnNo, qv::BtnOk})
                if (buttons & b) {
                    result = b;
                    break;
                }
        } else {
            const Answer a = m_queue.takeFirst();
            if (!a.textPart.isEmpty() && !text.contains(a.textPart))
                ADD_FAILURE() << "Box text \"" << text.toStdString() << "\" lacks \""
                              << a.textPart.toStdString() << "\"";
            result = a.button;
        }
    }
    // Recorded last, with its answer, so onBox does not yet find the current box in boxes().
    m_boxes.append({caption, text, icon, buttons, result});
    return result;
}

QStringList ScriptedPrompter::texts() const {
    QStringList out;
    for (const Box& b : m_boxes)
        out << b.text;
    return out;
}

bool ScriptedPrompter::saw(const QString& textPart) const {
    for (const Box& b : m_boxes)
        if (b.text.contains(textPart)) return true;
    return false;
}

PrompterScope::PrompterScope() : m_prompter(std::make_shared<ScriptedPrompter>()) {
    m_previous = qv::installPrompter(m_prompter);
}

PrompterScope::~PrompterScope() {
    EXPECT_EQ(m_prompter->pending(), 0) << "scripted answers left unused";
    qv::installPrompter(m_previous);
}

} // namespace qvtest
