// ImportLegacyTimes: class times once kept as a range in the program-folder INI.
#include "core/config/config.h"

#include "core/config/inifile.h"

#include <QRegularExpression>

namespace qv {
namespace {

const QString SecScheduler = QStringLiteral("Scheduler");

// Time text as older versions wrote it: "7", "7:30", "07:30:00", "7:30 PM", "11:30pm".
QTime parseLegacyTime(const QString& text) {
    // Groups 1 to 4 are hour, minute, second and milliseconds, group 5 the day-half marker.
    // Minutes, seconds and milliseconds may each be left out, but only from the right.
    static const QRegularExpression re(
        QStringLiteral(R"(^\s*(\d{1,2})(?::(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*(am|pm|a|p)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (m.hasMatch()) {
        int hour = m.captured(1).toInt();
        const QString marker = m.captured(5).toLower();
        bool valid = true;
        if (!marker.isEmpty()) {
            valid = hour >= 1 && hour <= 12;
            // The remainder puts 12 at the start of its half: 12 AM gives 0, 12 PM gives 12 and 7
            // PM gives 19. With a marker, hours 0 and 13 are refused.
            hour = hour % 12 + (marker.startsWith(u'p') ? 12 : 0);
        }
        // Groups that did not match are empty and count as 0. A fraction is padded on the right,
        // so ".5" means 500 ms, not 5. QTime rejects what the pattern lets through, such as minute
        // 75.
        const QTime t(hour, m.captured(2).toInt(), m.captured(3).toInt(),
                      m.captured(4).leftJustified(3, u'0').toInt());
        if (valid && t.isValid()) return t;
    }
    throw ConfigError(QStringLiteral("'%1' is not a valid time").arg(text));
}

} // namespace

void TConfig::ImportLegacyTimes() {
    std::unique_ptr<IniFile> ini;
    try {
        ini = std::make_unique<IniFile>(ProgramIniPath());
    } catch (const IniError& e) {
        showWriteError(e.message());
        return;
    }
    if (!ini->valueExists(SecScheduler, QStringLiteral("StartTime"))) return;
    // Without the generator the setting waits for a later run.
    if (!Hooks.GenerateClassTimes) return;
    const QString startDefault =
        ini->readString(QStringLiteral("Options"), QStringLiteral("StartTime"), QStringLiteral("7"));
    // Both times and the interval are checked before anything is generated; a ConfigError leaves
    // the INI as it was.
    const QTime start =
        parseLegacyTime(ini->readString(SecScheduler, QStringLiteral("StartTime"), startDefault));
    const QString endDefault = Is24Hour ? QStringLiteral("23:30") : QStringLiteral("11:30 PM");
    const QTime end = parseLegacyTime(ini->readString(SecScheduler, QStringLiteral("EndTime"), endDefault));
    const int interval = ini->readInteger(SecScheduler, QStringLiteral("Interval"), 30);
    if (interval <= 0)
        throw ConfigError(QStringLiteral("'%1' is not a valid class time interval").arg(interval));
    Hooks.GenerateClassTimes(start, end, interval);
    try {
        // StartTime is the key tested above, so removing it keeps the import from running again.
        // It goes last: if the generator throws, the setting survives.
        ini->deleteKey(SecScheduler, QStringLiteral("StartTime"));
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

} // namespace qv
