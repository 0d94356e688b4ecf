/*
 * Narrows the shared grade book table to one student and lifts that limit again, and registers the
 * rules that the record tables run before writing.
 */
#include "core/records/gradebook.h"

#include "core/common/conversionerror.h"
#include "core/config/config.h"
#include "core/datastore/datamodule.h"
#include "core/records/cardsecrets.h"

namespace qv {

void ShowGradeBookOf(TDM& dm, const QString& studentID, const QDate& today) {
    TTable& t = dm.tblGradeBook;
    if (!t.active()) t.open();
    t.setIndexName({});
    // The date is written by us in the fixed storage form; the student is bound by the range.
    t.setFilter(QStringLiteral("GradeDate IS NULL OR GradeDate <= '%1'")
                    .arg(today.addDays(365).toString(QStringLiteral("yyyy-MM-dd"))));
    t.setRange({studentID.isEmpty() ? QVariant() : QVariant(studentID)});
    t.first();
}

void ClearGradeBookRange(TDM& dm) {
    TTable& t = dm.tblGradeBook;
    if (!t.active()) return;
    // An unfinished edit is discarded before the range is lifted.
    if (t.state() != TTable::State::Browse) t.cancel();
    t.cancelRange();
    t.setFilter({});
}

QString ReportCardPath() {
    return config().ReportsPath + QStringLiteral("frReportCard.fr3");
}

void CheckGradeEntry(TTable& t) {
    // An empty grade passes, and so does zero.
    if (!t.isNull(QStringLiteral("PercentGrade")) && t.doubleValue(QStringLiteral("PercentGrade")) < 0)
        throw ConversionError(QStringLiteral("The percent grade cannot be negative."));
}

void InstallRecordRules() {
    // The static initializer runs once, so repeated calls do not register the rules twice.
    static const bool installed = [] {
        DataModuleHooks::get().created.push_back([](TDM& dm) {
            dm.tblAccountsReceivable.addBeforeWrite(SealCardFields);
            dm.tblGradeBook.addBeforePost(CheckGradeEntry);
        });
        return true;
    }();
    (void)installed;
}

} // namespace qv
