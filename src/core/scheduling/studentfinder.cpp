/*
 * Searches for students by class and classification text and then steps through the matches,
 * setting the schedule filter to one student at a time. Find replaces the stored list and places
 * the row on its first entry; FindNext uses that row and advances it. studentFinder hands out one
 * shared instance, so a search made in one place can be continued from another.
 */
#include "core/scheduling/studentfinder.h"

#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/translate.h"
#include "core/datastore/datamodule.h"
#include "core/scheduling/schedule.h"

namespace qv {

namespace {
QString pluralStudents() {
    return PluralTerm(hasConfig() ? config().StudentTerm : QStringLiteral("Student"));
}
} // namespace

int StudentFinder::Find(TDM& dm, const QString& classText, const QString& classificationText) {
    clear();
    QString sql = QStringLiteral("SELECT T1.StudentID FROM Students T1 ");
    QString where;
    QVariantList binds;
    if (!classText.isEmpty()) {
        sql += QStringLiteral(", StudentClasses T2 ");
        where = QStringLiteral("T1.StudentID = T2.StudentID And ") +
                dm.DB.dialect().caselessLike(QStringLiteral("Class"), QStringLiteral("?"));
        // The percent signs make this a contains test: "Ma" becomes "%Ma%". Values are appended in
        // the order of their question marks, class before classification.
        binds << QStringLiteral("%") + classText + QStringLiteral("%");
    }
    if (!classificationText.isEmpty()) {
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        where += dm.DB.dialect().caselessLike(QStringLiteral("T1.Classifications"), QStringLiteral("?"));
        binds << QStringLiteral("%") + classificationText + QStringLiteral("%");
    }
    if (!where.isEmpty()) sql += QStringLiteral("WHERE ") + where;
    // Key order, so that Find Next walks the students the way the lists show them.
    sql += QStringLiteral(" ORDER BY T1.StudentID");
    for (const QVariant& v : dm.DB.column(sql, binds))
        m_found << v.toString();
    m_row = m_found.isEmpty() ? -1 : 0;
    return int(m_found.size());
}

bool StudentFinder::FindNext(TSchedule& schedule) {
    if (!hasCurrent()) {
        MsgBox(NoMoreText(), MsgIcon::Warning);
        return false;
    }
    schedule.Filter = TSchedule::StudentExpression(m_found[m_row]);
    // The row may now equal the list size, which hasCurrent reports as no current row. With two
    // matches the third call warns and returns false.
    ++m_row;
    return true;
}

void StudentFinder::clear() {
    m_found.clear();
    m_row = -1;
}

QString StudentFinder::NoMoreText() {
    return TranslateText(QStringLiteral("No more")) + QLatin1Char(' ') + pluralStudents() + QLatin1Char(' ') +
           TranslateText(QStringLiteral("match search criteria."));
}

StudentFinder& studentFinder() {
    static StudentFinder finder;
    return finder;
}

} // namespace qv
