#pragma once

#include <QApplication>

namespace qv {

// The program's application object. An exception that escapes an event handler would otherwise
// end the program with everything unsaved; here it is shown, written to the error log and the
// program carries on with the next event.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Tells and logs an exception nobody else caught: a "Stop" box and a line in the data folder's
// "qvErrors.log" (or stderr when that cannot be written). Never throws.
void ReportEscapedException(const QString& what);

} // namespace qv
