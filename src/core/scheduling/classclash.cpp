/*
 * Answers clash questions about stored classes: SQL narrows the rows, ClassSlots are filled from
 * them, and the predicates on two slots give the verdict. The exceptions are the checks by time of
 * day and by condition, which the database decides alone. Calls by key load the slots afresh, so a
 * search over many pairs is cheaper with slots loaded once. The room warning works the same way
 * from a handler that runs before a post of the Classes component; AttachClassRules adds it to a
 * data module once InstallClassRules has registered it.
 */
#include "core/scheduling/classclash.h"

#include "core/common/prompter.h"
#include "core/common/strings.h"
#include "core/datastore/datamodule.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqldialect.h"
#include "core/datastore/storage.h"

#include <algorithm>

namespace qv {

namespace {

// Keys per statement: far below every engine's limit of bound values.
constexpr int KeysPerQuery = 500;

// "column = ?" with the value bound; an empty text is stored as NULL, so it matches NULL and ''.
QString textEquals(const QString& column, const QString& value, QVariantList& binds) {
    // An empty value adds no placeholder and no bound value, so text and list stay in step;
    // callers append the clauses in the order they called this.
    if (value.isEmpty()) return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
    binds << value;
    return column + QStringLiteral(" = ?");
}

std::vector<ClassSlot> slotsOf(TQuery& q) {
    std::vector<ClassSlot> out;
    out.reserve(size_t(q.recordCount()));
    for (bool ok = q.first(); ok; ok = q.next())
        out.push_back(ClassSlotFromQuery(q));
    return out;
}

// The where text must hold as many placeholders as binds has values, in the same order. An empty
// orderBy leaves the row order to the database, for callers that sort, look for one row or only
// ask whether one matches.
std::vector<ClassSlot> selectSlots(TDM& dm, const QString& where, const QVariantList& binds,
                                   const QString& orderBy = QStringLiteral("Class")) {
    // A private query: a rule that runs inside another operation (the save warning) must not
    // replace the result of the shared queries under their users.
    TQuery q(dm.DB);
    QString sql = QStringLiteral("SELECT ") + ClassSlotColumns() + QStringLiteral(" FROM Classes");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    q.setSql(sql);
    for (const QVariant& v : binds)
        q.addBindValue(v);
    q.open();
    return slotsOf(q);
}

bool hasClassAtTime(TDM& dm, const QString& column, const QString& cls, const QString& value,
                    const QTime& start, const QTime& end) {
    if (value.isEmpty()) return false;
    TQuery q(dm.DB);
    // Both comparisons are strict, so classes that only touch do not count: one ending at 10:00
    // does not meet a start of 10:00. The column name goes into the text because a name cannot be
    // bound; the callers here pass fixed ones.
    q.setSql(QStringLiteral("SELECT Class FROM Classes WHERE Class <> ? AND %1 = ? AND EndTime > ? "
                            "AND StartTime < ? LIMIT 1")
                 .arg(column));
    q.addBindValue(cls);
    q.addBindValue(value);
    q.addBindValue(storageTime(start));
    q.addBindValue(storageTime(end));
    q.open();
    return !q.isEmpty();
}

} // namespace

QString ClassSlotColumns() {
    // LoadStudentClassSlots splits this text at comma and blank to qualify the names, so keep that
    // separator and use plain column names. The names must also match those read in readClassSlot.
    return QStringLiteral(
        "Class, ClassType, Term, Room, Instructor, Days, StartTime, EndTime, StartDate, EndDate");
}

namespace {

// The one reader of a class's slot columns, from a query row or the Classes component alike.
template <typename Row> ClassSlot readClassSlot(const Row& r) {
    ClassSlot s;
    s.key = r.text(QStringLiteral("Class"));
    s.classType = r.text(QStringLiteral("ClassType"));
    s.term = r.text(QStringLiteral("Term"));
    s.room = r.text(QStringLiteral("Room"));
    s.instructor = r.text(QStringLiteral("Instructor"));
    // The setters also fill the parsed days, milliseconds and day numbers that the predicates
    // compare; assigning the days text alone would leave the mask stale.
    s.setDays(r.text(QStringLiteral("Days")));
    s.setTimes(r.timeValue(QStringLiteral("StartTime")), r.timeValue(QStringLiteral("EndTime")));
    s.setDates(r.dateValue(QStringLiteral("StartDate")), r.dateValue(QStringLiteral("EndDate")));
    return s;
}

} // namespace

ClassSlot ClassSlotFromQuery(const TQuery& q) {
    return readClassSlot(q);
}

ClassSlot ClassSlotFromTable(const TTable& t) {
    return readClassSlot(t);
}

std::optional<ClassSlot> LoadClassSlot(TDM& dm, const QString& cls) {
    std::vector<ClassSlot> found = selectSlots(dm, QStringLiteral("Class = ?"), {cls}, {});
    if (found.empty()) return std::nullopt;
    return found.front();
}

std::vector<ClassSlot> LoadClassSlots(TDM& dm, const QStringList& keys) {
    std::vector<ClassSlot> out;
    // 1200 keys make three statements, of 500, 500 and 200 keys; an empty list makes none, so
    // nothing is queried.
    for (qsizetype from = 0; from < keys.size(); from += KeysPerQuery) {
        const QStringList part = keys.mid(from, KeysPerQuery);
        QStringList marks;
        QVariantList binds;
        for (const QString& k : part) {
            marks << QStringLiteral("?");
            binds << k;
        }
        std::vector<ClassSlot> got =
            selectSlots(dm, QStringLiteral("Class IN (%1)").arg(marks.join(QLatin1Char(','))), binds, {});
        std::move(got.begin(), got.end(), std::back_inserter(out));
    }
    // The statements have no ORDER BY, and std::unique drops only equal neighbours, so sorting
    // first is needed for both the key order and the removal of duplicates.
    std::sort(out.begin(), out.end(), [](const ClassSlot& a, const ClassSlot& b) { return a.key < b.key; });
    // A key given twice was read twice when it fell into two statements.
    out.erase(std::unique(out.begin(), out.end(),
                          [](const ClassSlot& a, const ClassSlot& b) { return a.key == b.key; }),
              out.end());
    return out;
}

QHash<QString, ClassSlot> LoadClassSlotMap(TDM& dm, const QStringList& keys) {
    QHash<QString, ClassSlot> map;
    for (ClassSlot& s : LoadClassSlots(dm, keys))
        map.insert(s.key, std::move(s));
    return map;
}

std::vector<ClassSlot> LoadAllClassSlots(TDM& dm) {
    return selectSlots(dm, {}, {});
}

std::vector<ClassSlot> LoadStudentClassSlots(TDM& dm, const QString& student) {
    TQuery q(dm.DB);
    QStringList cols = ClassSlotColumns().split(QStringLiteral(", "));
    // StudentClasses has a Class column too, so each name is qualified; the alias restores the
    // plain name the reader asks for, as in C.Class AS Class.
    for (QString& c : cols)
        c = QStringLiteral("C.") + c + QStringLiteral(" AS ") + c;
    QVariantList binds;
    const QString who = textEquals(QStringLiteral("SC.StudentID"), student, binds);
    q.setSql(QStringLiteral("SELECT %1 FROM StudentClasses SC JOIN Classes C ON C.Class = SC.Class "
                            "WHERE %2 ORDER BY SC.StudentID, SC.Class")
                 .arg(cols.join(QStringLiteral(", ")), who));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    q.open();
    return slotsOf(q);
}

bool StudentHasClash(const std::vector<ClassSlot>& studentClasses, const ClassSlot& cls) {
    // The tested class goes first: if it has no term, its date range is compared, but a listed
    // class without a term does not get that treatment.
    return std::any_of(studentClasses.begin(), studentClasses.end(),
                       [&](const ClassSlot& c) { return ClassesClash(cls, c); });
}

bool ClassesClash(TDM& dm, const QString& a, const QString& b) {
    const QHash<QString, ClassSlot> map = LoadClassSlotMap(dm, {a, b});
    const auto ia = map.find(a), ib = map.find(b);
    if (ia == map.end() || ib == map.end()) return false;
    return ClassesClash(*ia, *ib);
}

bool StudentHasClash(TDM& dm, const QString& student, const QString& cls) {
    const std::optional<ClassSlot> c = LoadClassSlot(dm, cls);
    if (!c) return false;
    return StudentHasClash(LoadStudentClassSlots(dm, student), *c);
}

bool RoomTaken(TDM& dm, const QString& cls, const QString& room) {
    const std::optional<ClassSlot> c = LoadClassSlot(dm, cls);
    if (!c) return false;
    const QString r = room.isEmpty() ? c->room : room;
    QVariantList binds;
    // Two statements: the values must be bound in the order of their columns.
    QString where = textEquals(QStringLiteral("Room"), r, binds);
    where += QStringLiteral(" AND ") + textEquals(QStringLiteral("Term"), c->term, binds);
    // The query only narrows by room and term. RoomBlocks then leaves out the class itself and
    // compares days and times, which the SQL does not.
    const std::vector<ClassSlot> others = selectSlots(dm, where, binds, {});
    return std::any_of(others.begin(), others.end(),
                       [&](const ClassSlot& o) { return RoomBlocks(*c, r, o); });
}

bool SameTypeSameDay(TDM& dm, const QString& a, const QString& b) {
    const QHash<QString, ClassSlot> map = LoadClassSlotMap(dm, {a, b});
    const auto ia = map.find(a), ib = map.find(b);
    if (ia == map.end() || ib == map.end()) return false;
    return SameTypeSameDay(*ia, *ib);
}

bool ClassInTermOrDate(TDM& dm, const QString& cls, const QString& condition) {
    QString where;
    QVariantList binds;
    if (!IsBlank(cls)) {
        where = QStringLiteral("Class = ?");
        binds << cls;
    }
    // The parentheses keep an OR inside the condition from escaping the key test: Class = ? AND (x
    // OR y). With both arguments blank there is no WHERE, and the result tells whether the table
    // has a row.
    if (!IsBlank(condition))
        where = JoinNonEmpty(where, QStringLiteral(" AND "), QLatin1Char('(') + condition + QLatin1Char(')'));
    QString sql = QStringLiteral("SELECT Class FROM Classes");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    TQuery q(dm.DB);
    q.setSql(sql + QStringLiteral(" LIMIT 1"));
    for (const QVariant& v : binds)
        q.addBindValue(v);
    q.open();
    return !q.isEmpty();
}

bool RoomHasClassAtTime(TDM& dm, const QString& cls, const QString& room, const QTime& start,
                        const QTime& end) {
    return hasClassAtTime(dm, QStringLiteral("Room"), cls, room, start, end);
}

bool InstructorHasClassAtTime(TDM& dm, const QString& cls, const QString& instructor, const QTime& start,
                              const QTime& end) {
    return hasClassAtTime(dm, QStringLiteral("Instructor"), cls, instructor, start, end);
}

QString RoomClashList(TDM& dm, const ClassSlot& saved, qint64 storedRowId) {
    QVariantList binds;
    QString where = textEquals(QStringLiteral("Room"), saved.room, binds);
    // The stored row is left out by row id, not by key, because an edit may change the key; the
    // old version could otherwise be reported against the new one.
    if (storedRowId >= 0) {
        where += QStringLiteral(" AND ") + dm.DB.dialect().rowId() + QStringLiteral(" <> ?");
        binds << storedRowId;
    }
    QString list;
    for (const ClassSlot& other : selectSlots(dm, where, binds))
        if (RoomClashes(saved, other)) list += other.key + QLatin1Char(' ');
    return list;
}

QString RoomClashList(TDM& dm, const TTable& classes) {
    // Only a row in edit state has a stored version to skip; in other states -1 keeps the row id
    // clause out of the query.
    const qint64 stored = classes.state() == TTable::State::Edit ? classes.rowId() : -1;
    return RoomClashList(dm, ClassSlotFromTable(classes), stored);
}

QString RoomClashWarning(const QString& cls, const QString& list) {
    if (list.isEmpty()) return {};
    return QStringLiteral("The following classes conflict with class ") + cls + QStringLiteral(": ") + list;
}

void AttachClassRules(TDM& dm) {
    // The handler keeps a reference to the data module, so the module must still exist whenever it
    // runs. It tests the values in the edit buffer, before they are stored.
    dm.tblClasses.addBeforePost([&dm](TTable& t) {
        QString warning;
        try {
            warning = RoomClashWarning(t.text(QStringLiteral("Class")), RoomClashList(dm, t));
        } catch (const EngineError&) {
            // The warning never stops a save; a database that cannot be read fails the post
            // itself with its own message.
            return;
        }
        if (!warning.isEmpty()) MsgBox(warning, MsgIcon::Warning);
    });
}

void InstallClassRules() {
    // The static is initialised on the first call alone; a second registration would attach two
    // handlers and show the warning twice for one save.
    static const bool installed = [] {
        DataModuleHooks::get().created.push_back(AttachClassRules);
        return true;
    }();
    (void)installed;
}

} // namespace qv
