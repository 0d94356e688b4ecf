/*
 * Builds the readable text that goes beside a key. KeyLabels takes the SELECT for the kind from
 * queryOf, runs it once and turns each row into text with labelOf. Those two functions are tied
 * together by column names, so a new kind or a renamed column has to be changed in both.
 * LabelledKey joins key and label for display, and SearchForm reduces a text to the form used for
 * matching.
 */
#include "core/scheduling/keylabels.h"

#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/query.h"

#include <QLocale>
#include <QTime>

namespace qv {

namespace {

// Up to this many keys are asked for by name; a longer list reads the whole table at once.
constexpr int kKeysAskedByName = 400;

// The outer SELECT must end without a WHERE or ORDER BY, because KeyLabels may append its own
// WHERE clause.
struct LabelQuery {
    QString select; // the key as the first column
    QString keyColumn;
};

// The key has to be the first column, since KeyLabels reads it by position; labelOf reads the
// others by name.
LabelQuery queryOf(LabelKind kind) {
    switch (kind) {
    case LabelKind::Student:
        return {QStringLiteral("SELECT StudentID, Name FROM Students"), QStringLiteral("StudentID")};
    case LabelKind::Group:
        // Group is an SQL keyword and needs the quotes. The members are counted in a subquery, so
        // a group without students still gives a row, with 0 members.
        return {QStringLiteral("SELECT g.\"Group\", g.Grade, "
                               "(SELECT COUNT(*) FROM Students s WHERE s.\"Group\" = g.\"Group\") AS Members "
                               "FROM Groups g"),
                QStringLiteral("g.\"Group\"")};
    case LabelKind::Instructor:
        return {QStringLiteral("SELECT InstructorID, Name FROM Instructors"), QStringLiteral("InstructorID")};
    case LabelKind::Room:
        return {QStringLiteral("SELECT RoomID, Description, Capacity FROM Rooms"), QStringLiteral("RoomID")};
    case LabelKind::Class:
        return {QStringLiteral("SELECT Class, Description, Days, StartTime, EndTime FROM Classes"),
                QStringLiteral("Class")};
    case LabelKind::ClassWithSeats:
        // The enrollments are counted per class before the join, which keeps one row per class.
        // The LEFT JOIN keeps classes nobody is enrolled in, and COALESCE turns their missing
        // count into 0.
        return {QStringLiteral("SELECT c.Class, c.Description, c.Days, c.StartTime, c.EndTime, c.Capacity, "
                               "COALESCE(n.Taken, 0) AS Taken FROM Classes c LEFT JOIN "
                               "(SELECT Class, COUNT(*) AS Taken FROM StudentClasses GROUP BY Class) n "
                               "ON n.Class = c.Class"),
                QStringLiteral("c.Class")};
    case LabelKind::ClassType:
        return {QStringLiteral("SELECT ClassType, Description FROM ClassTypes"), QStringLiteral("ClassType")};
    case LabelKind::Term:
        return {QStringLiteral("SELECT TermID, Description FROM Terms"), QStringLiteral("TermID")};
    }
    return {};
}

// Five past two in the afternoon gives "14:05" or "2:05 PM"; without a configuration the 24-hour
// form is used. The C locale keeps the AM and PM text independent of the user's language.
QString timeText(const QTime& t) {
    if (!t.isValid()) return {};
    const bool h24 = !hasConfig() || config().Is24Hour;
    return QLocale::c().toString(t, h24 ? QStringLiteral("HH:mm") : QStringLiteral("h:mm AP"));
}

// Blank parts leave no stray comma: "", " Lab " and "20 seats" give "Lab, 20 seats".
QString joined(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(QStringLiteral(", "));
}

QString labelOf(LabelKind kind, const TQuery& q) {
    switch (kind) {
    case LabelKind::Student:
    case LabelKind::Instructor:
        return q.text(QStringLiteral("Name")).trimmed();
    case LabelKind::ClassType:
    case LabelKind::Term:
        return q.text(QStringLiteral("Description")).trimmed();
    case LabelKind::Group: {
        const QString grade = q.text(QStringLiteral("Grade"));
        const qlonglong members = q.intValue(QStringLiteral("Members"));
        // The member count is always present, so a group's label is never empty; without a grade
        // it is just "1 member" or "12 members".
        return joined({grade.isEmpty() ? QString() : QStringLiteral("grade ") + grade,
                       QString::number(members) + (members == 1 ? QStringLiteral(" member")
                                                                : QStringLiteral(" members"))});
    }
    case LabelKind::Room: {
        const QString capacity = q.text(QStringLiteral("Capacity"));
        return joined({q.text(QStringLiteral("Description")),
                       capacity.isEmpty() ? QString() : capacity + QStringLiteral(" seats")});
    }
    case LabelKind::Class:
    case LabelKind::ClassWithSeats: {
        const QString from = timeText(q.timeValue(QStringLiteral("StartTime")));
        const QString to = timeText(q.timeValue(QStringLiteral("EndTime")));
        QString when = q.text(QStringLiteral("Days")).trimmed();
        // Gives for example "Mo 09:00–10:15", or only the times when no days are set. The end time
        // is shown only together with a start time.
        if (!from.isEmpty()) when += (when.isEmpty() ? QString() : QStringLiteral(" ")) + from + u'–' + to;
        QString seats;
        if (kind == LabelKind::ClassWithSeats) {
            const qlonglong free =
                q.intValue(QStringLiteral("Capacity")) - q.intValue(QStringLiteral("Taken"));
            // An overbooked class shows no negative number: capacity 20 with 23 enrolled gives "0
            // free".
            seats = QString::number(qMax<qlonglong>(free, 0)) + QStringLiteral(" free");
        }
        return joined({q.text(QStringLiteral("Description")), when, seats});
    }
    }
    return {};
}

} // namespace

// With a list too long to ask for by name, the result holds the labels of the whole table,
// including keys that were not asked for. Callers should look keys up in it and not take its
// entries as their list.
QHash<QString, QString> KeyLabels(TDM& dm, LabelKind kind, const QStringList& keys) {
    QHash<QString, QString> labels;
    if (keys.isEmpty()) return labels;
    const LabelQuery lq = queryOf(kind);
    TQuery q(dm.DB);
    // 400 keys are still asked for by name; 401 read the whole table. The SQL and the binding
    // below both depend on this flag and must agree.
    const bool byName = keys.size() <= kKeysAskedByName;
    QString sql = lq.select;
    if (byName) {
        QStringList marks;
        marks.reserve(keys.size());
        for (int i = 0; i < keys.size(); ++i)
            marks << QStringLiteral("?");
        sql += QStringLiteral(" WHERE ") + lq.keyColumn + QStringLiteral(" IN (") + marks.join(u',') +
               QStringLiteral(")");
    }
    q.setSql(sql);
    if (byName)
        for (const QString& k : keys)
            q.addBindValue(k);
    q.open();
    labels.reserve(byName ? keys.size() : q.recordCount());
    for (bool more = q.first(); more; more = q.next()) {
        const QString label = labelOf(kind, q);
        // An empty label is not stored. Looking such a key up with value() gives an empty string,
        // for which LabelledKey returns the bare key.
        if (!label.isEmpty()) labels.insert(q.value(0).toString(), label);
    }
    q.close();
    return labels;
}

QString LabelledKey(const QString& key, const QString& label) {
    return label.isEmpty() ? key : key + QStringLiteral(" — ") + label;
}

// Decomposition splits "É" into "E" and a combining accent, the accent is dropped and case folding
// gives "e". Letters that do not decompose, such as "ø", stay as they are. The typed text and the
// listed text must both pass through here to match.
QString SearchForm(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded();
}

} // namespace qv
