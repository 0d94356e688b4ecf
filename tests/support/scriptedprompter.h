#pragma once

#include "core/common/prompter.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace qvtest {

// A prompter for tests: records every box, answers questions from a queue, and fails the
// test on a question nobody scripted or on scripted answers left unused.
class ScriptedPrompter : public qv::Prompter {
public:
    struct Box {
        QString caption;
        QString text;
        qv::MsgIcon icon;
        int buttons;
        int answer;
    };

    // Queues the answer to the next box that offers more than an OK button; when textPart is
    // given the box's text must contain it.
    void answer(int button, const QString& textPart = {});
    // Boxes with only an OK button are recorded; in strict mode they must be scripted too.
    void setStrict(bool strict) { m_strict = strict; }

    int ask(const QString& caption, const QString& text, qv::MsgIcon icon, int buttons) override;
    // Runs when a box comes up, before it is answered: what the user does meanwhile (another
    // workstation letting go of its lock, say).
    std::function<void(const QString& text)> onBox;

    const QList<Box>& boxes() const { return m_boxes; }
    QStringList texts() const;
    bool saw(const QString& textPart) const;
    void clear() { m_boxes.clear(); }
    int pending() const { return int(m_queue.size()); }

private:
    struct Answer {
        int button;
        QString textPart;
    };
    QList<Answer> m_queue;
    QList<Box> m_boxes;
    bool m_strict = false;
};

// Installs a ScriptedPrompter for a scope and checks that every scripted answer was used.
class PrompterScope {
public:
    PrompterScope();
    ~PrompterScope();
    ScriptedPrompter& operator*() { return *m_prompter; }
    ScriptedPrompter* operator->() { return m_prompter.get(); }

private:
    std::shared_ptr<ScriptedPrompter> m_prompter;
    std::shared_ptr<qv::Prompter> m_previous;
};

} // namespace qvtest
