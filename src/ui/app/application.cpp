/*
 * Keeps the program running when an event handler throws. The overridden notify wraps each event
 * delivery, and whatever it catches goes to ReportEscapedException, which writes a log line first
 * and only then opens a message box, so a record exists even if the box fails.
 */
#include "ui/app/application.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <exception>

namespace qv {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportEscapedException(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportEscapedException(QStringLiteral("unknown exception"));
    }
    // Reached only after an exception; false tells the sender that the event was not handled.
    return false;
}

void ReportEscapedException(const QString& what) {
    // A box that itself fails must not start the same report again.
    static bool reporting = false;
    const QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                         QStringLiteral("Unexpected error: ") + what;
    bool logged = false;
    try {
        // An exception can come before a configuration is installed, so hasConfig() is asked
        // first.
        if (hasConfig() && !config().DataPath.isEmpty()) {
            QFile log(config().DataPath + QStringLiteral("qvErrors.log"));
            if (log.open(QIODevice::Append | QIODevice::Text)) {
                QTextStream(&log) << line << '\n';
                logged = true;
            }
        }
    } catch (...) {
    }
    if (!logged) QTextStream(stderr) << "quorvin: " << line << '\n';
    // A handler that fails while the box is open leads back here through notify; that report is
    // logged above but opens no second box.
    if (reporting) return;
    reporting = true;
    try {
        MsgBox(TranslateText(QStringLiteral("An unexpected error stopped the last action:")) +
                   QLatin1Char(' ') + what + QStringLiteral("\n\n") +
                   TranslateText(QStringLiteral("The program carries on; nothing else was changed.")),
               MsgIcon::Error);
    } catch (...) {
    }
    reporting = false;
}

} // namespace qv
