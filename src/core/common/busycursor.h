#pragma once

// The wait cursor for the scope of a piece of work, restored also when an error leaves it. Only
// a program with a screen shows it: on the command line there is no cursor to change.
//
//   { qv::BusyCursor busy; longWork(); }

#include <QCursor>
#include <QGuiApplication>

namespace qv {

class BusyCursor {
public:
    BusyCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_shown) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~BusyCursor() {
        if (m_shown) QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown;
};

} // namespace qv
