/*
 * Builds a plain-text summary of one class from its Classes row and shows it in a message box. The
 * text is built apart from the box, and an empty text is the sign that the class was not found.
 * Labels come from the configured words or from translation, and times follow the configured
 * clock.
 */
#include "core/enrollment/classinfo.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"

namespace qv {
namespace {

QString shownTime(const QTime& time) {
    // An invalid time becomes an empty text, so its line still appears, with nothing after the
    // colon.
    if (!time.isValid()) return {};
    // Without a configuration the 24-hour form is used: five past one in the afternoon is "13:05",
    // and "1:05 PM" when Is24Hour is off.
    const bool is24 = !hasConfig() || config().Is24Hour;
    return time.toString(is24 ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP"));
}

// The member pointer lets one function serve the different renamable words. The fallback is shown
// as it stands, without translation.
QString term(QString TConfig::*field, const char* fallback) {
    return hasConfig() ? config().*field : QString::fromLatin1(fallback);
}

} // namespace

QString ClassInfoText(TDM& dm, const QString& cls) {
    TQuery q(dm.DB, QStringLiteral("SELECT Class, Description, Room, StartTime, EndTime, Days, Instructor, "
                                   "Term, Capacity, Notes FROM Classes WHERE Class = ?"));
    q.addBindValue(cls);
    q.open();
    if (!q.first()) return {};
    const auto line = [](const QString& label, const QString& value) {
        return label + QStringLiteral(": ") + value;
    };
    const QStringList lines{
        line(term(&TConfig::ClassTerm, "Class"),
             q.text(QStringLiteral("Class")) + QLatin1Char(' ') + q.text(QStringLiteral("Description"))),
        line(term(&TConfig::RoomTerm, "Room"), q.text(QStringLiteral("Room"))),
        line(TranslateText(QStringLiteral("Start time")),
             shownTime(q.timeValue(QStringLiteral("StartTime")))),
        line(TranslateText(QStringLiteral("End time")), shownTime(q.timeValue(QStringLiteral("EndTime")))),
        line(TranslateText(QStringLiteral("Days")), q.text(QStringLiteral("Days"))),
        line(term(&TConfig::InstructorTerm, "Instructor"), q.text(QStringLiteral("Instructor"))),
        line(term(&TConfig::TermTerm, "Term"), q.text(QStringLiteral("Term"))),
        line(TranslateText(QStringLiteral("Capacity")), q.text(QStringLiteral("Capacity"))),
        line(TranslateText(QStringLiteral("Notes")), q.text(QStringLiteral("Notes"))),
    };
    return lines.join(QStringLiteral("\r\n"));
}

void ShowClassInfo(TDM& dm, const QString& cls) {
    const QString text = ClassInfoText(dm, cls);
    if (!text.isEmpty()) MsgBox(text, MsgIcon::Information);
}

} // namespace qv
