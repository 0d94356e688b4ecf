#pragma once

#include <QString>
#include <atomic>

namespace qv {

// Long work reports its steps here and polls cancelled() between steps.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setRange(int minimum, int maximum) { m_min = minimum; m_max = maximum; }
    virtual void setValue(int value) { m_value = value; }
    virtual void setText(const QString& text) { m_text = text; }
    // Lets pending input be handled (the ui processes events so Esc can cancel).
    virtual void pump() {}
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }
    void resetCancel() { m_cancelled = false; }

    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    int value() const { return m_value; }
    QString text() const { return m_text; }

protected:
    int m_min = 0;
    int m_max = 100;
    int m_value = 0;
    QString m_text;
    std::atomic_bool m_cancelled{false};
};

// A progress sink that ignores everything; used where nobody watches.
class NullProgress : public Progress {};

} // namespace qv
