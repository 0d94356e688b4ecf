// The generator of the timetable's class time slots.
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"

#include "core/common/prompter.h"
#include "core/common/strings.h"
#include "core/config/translate.h"

namespace qv {

bool TDM::GenerateClassTimes(int interval, const QString& days, const QTime& start, const QTime& end) {
    int entries = 1;
    bool clear = false;
    if (days.isEmpty()) {
        const int answer = ConfirmBox(
            TranslateText(QStringLiteral("Would you like to delete any existing times?")), BtnYesNoCancel);
        if (answer == BtnCancel) return false;
        clear = answer == BtnYes;
    } else {
        entries = CountFields(days, QLatin1Char(','));
    }
    OpenTable(tblClassTimes);
    if (!tblClassTimes.active()) return false;
    TTable& t = tblClassTimes;
    // Rows are filled by position: start, end, day.
    const QString startField = t.fieldDefs().value(0).name;
    const QString endField = t.fieldDefs().value(1).name;
    const QString dayField = t.fieldDefs().value(2).name;
    constexpr int dayMs = 24 * 60 * 60 * 1000;
    const int step = interval * 60 * 1000;
    const int stop = end.isValid() ? end.msecsSinceStartOfDay() : 0;
    // The times are rebuilt as a whole or not at all: a failure part way (or a kill) leaves the
    // table as it was. A slot that exists already is no failure; it is skipped.
    try {
        TransactionGuard tx(DB);
        if (clear) DeleteAllRows(t);
        for (int i = 0; i < entries && interval > 0 && start.isValid(); ++i) {
            QString day = days.isEmpty() ? QString() : GetField(days, QLatin1Char(','), i);
            if (day.size() >= 2 && day.startsWith(QLatin1Char('"')) && day.endsWith(QLatin1Char('"')))
                day = day.mid(1, day.size() - 2).trimmed();
            for (int from = start.msecsSinceStartOfDay(); from + 60 * 1000 < stop; from += step) {
                // A slot running past midnight ends at the last moment of the day.
                const QTime to = from + step < dayMs ? QTime::fromMSecsSinceStartOfDay(from + step)
                                                     : QTime(23, 59, 59, 999);
                try {
                    t.append();
                    t.setValue(startField, QTime::fromMSecsSinceStartOfDay(from));
                    t.setValue(endField, to);
                    t.setValue(dayField, day);
                    t.post();
                } catch (const EngineError& e) {
                    t.cancel();
                    if (e.code() != EngineCode::KeyViolation) throw;
                }
            }
        }
        tx.commit();
    } catch (const std::exception& e) {
        try {
            t.cancel();
            t.refresh(); // the rows are as before; the cursor's remembered order is not
        } catch (...) {
        }
        const EngineError* engine = dynamic_cast<const EngineError*>(&e);
        MsgBox((engine ? engine->message() : QString::fromLocal8Bit(e.what())) + QStringLiteral("\n") +
                   TranslateText(QStringLiteral("The class times were left as they were.")),
               MsgIcon::Warning);
        return false;
    }
    t.flushBuffers();
    return true;
}

} // namespace qv
