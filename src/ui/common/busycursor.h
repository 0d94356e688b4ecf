#pragma once

// The wait cursor for the scope of a piece of work, restored also when an error leaves it.
//
//   { qv::BusyCursor busy; longWork(); }

#include <QApplication>

namespace qv {

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace qv
