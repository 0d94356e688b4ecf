/*
 * Selects the classes that a filter names and writes their text and colour into the day columns of
 * the schedule grid. The filter text is parsed first: a student or group form goes to
 * studentClasses, anything else to conditionClasses, and both end in readClasses, which expands
 * the cell template once per class. placeClasses then takes that list for one column and uses the
 * day code in row 0 to decide which classes belong there. Headers and time rows therefore have to
 * be set before a fill. The order of the list matters, because a later class writes over an
 * earlier one in the cells they share.
 */
#include "core/scheduling/gridfill.h"

#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/query.h"
#include "core/scheduling/celltemplate.h"
#include "core/scheduling/schedule.h"
#include "core/scheduling/schedulegrid.h"
#include "core/scheduling/timerows.h"

#include <QHash>
#include <optional>
#include <vector>

namespace qv {

namespace {

// One class as the grid places it.
struct GridClass {
    QString days;
    QTime start, end;
    // Empty when neither the class type nor the class itself has a colour; placeClasses then
    // leaves the colour of the cells alone.
    std::optional<quint32> color;
    QString text; // the expanded cell template
};

// The columns read for each class, qualified for the join with StudentClasses.
const QString JoinColumns = QStringLiteral("C.Class, C.Description, C.Room, C.Instructor, C.Notes, C.Days, "
                                           "C.StartTime, C.EndTime, C.Color, C.ClassType");
// The same on Classes alone, which is left without an alias so that a typed condition may name
// the table ("Classes.Room = 'B12'") as it may on the table component.
const QString ClassColumns = QStringLiteral("Class, Description, Room, Instructor, Notes, Days, StartTime, "
                                            "EndTime, Color, ClassType");

// Reads the coloured types once per selection, so that each class costs a hash lookup and not a
// query. A type without a colour is left out, which lets readClasses fall through to the class's
// own colour.
QHash<QString, quint32> typeColors(TDatabase& db) {
    TQuery q(db, QStringLiteral("SELECT ClassType, Color FROM ClassTypes WHERE Color IS NOT NULL"));
    q.open();
    QHash<QString, quint32> colors;
    for (const QVariantList& row : q.rows())
        colors.insert(row[0].toString(), quint32(row[1].toLongLong()));
    return colors;
}

// Reads the classes of a query whose columns are ClassColumns, in its order.
std::vector<GridClass> readClasses(TQuery& q, const QHash<QString, quint32>& colors,
                                   const QString& cellTemplate, QStringList* keys = nullptr) {
    std::vector<GridClass> classes;
    classes.reserve(size_t(q.recordCount()));
    for (bool ok = q.first(); ok; ok = q.next()) {
        CellTemplateClass v;
        v.cls = q.text(QStringLiteral("Class"));
        v.description = q.text(QStringLiteral("Description"));
        v.room = q.text(QStringLiteral("Room"));
        v.instructor = q.text(QStringLiteral("Instructor"));
        v.notes = q.text(QStringLiteral("Notes"));
        GridClass c;
        c.days = q.text(QStringLiteral("Days"));
        c.start = q.timeValue(QStringLiteral("StartTime"));
        c.end = q.timeValue(QStringLiteral("EndTime"));
        // A class without a time goes on as midnight, so ClassRowSpan is handed a valid QTime for
        // both ends.
        if (!c.start.isValid()) c.start = QTime(0, 0);
        if (!c.end.isValid()) c.end = QTime(0, 0);
        // The colour of the class type wins over the colour stored with the class. For example, a
        // class with its own colour whose type also has one is drawn in the type's colour.
        const auto type = colors.constFind(q.text(QStringLiteral("ClassType")));
        if (type != colors.constEnd())
            c.color = *type;
        else if (!q.isNull(QStringLiteral("Color")))
            c.color = quint32(q.intValue(QStringLiteral("Color")));
        c.text = ExpandCellTemplate(cellTemplate, v);
        classes.push_back(std::move(c));
        // Filled in step with the result, so keys[i] is the key of classes[i]; studentClasses uses
        // that index to put the classes in another order.
        if (keys) *keys << v.cls;
    }
    return classes;
}

// The result begins with AND, so it can only follow an existing WHERE clause. A blank condition
// adds nothing: "Room = 'B12'" becomes " AND Room = 'B12'", while "  " becomes an empty string.
QString where(const QString& condition) {
    return condition.trimmed().isEmpty() ? QString() : QStringLiteral(" AND ") + condition;
}

// Without a class list the classes come from the enrollments of the student or group. With one,
// the list alone names the classes and the student plays no part in the query; the condition
// applies either way. Errors from the database are not caught here and reach the caller.
std::vector<GridClass> studentClasses(TDatabase& db, const GridFilterKey& key, const QString& classList,
                                      const QString& condition, const QString& cellTemplate) {
    const QHash<QString, quint32> colors = typeColors(db);
    QString student = key.key;
    if (key.kind == GridFilterKey::Kind::StudentName) {
        // Several students can share a name; the one with the lowest rowid is taken, so the same
        // name gives the same student each time. A null result leaves an empty key.
        const QVariant id = db.scalar(QStringLiteral("SELECT StudentID FROM Students WHERE Name = ? "
                                                     "ORDER BY Name, rowid LIMIT 1"),
                                      {key.key});
        student = id.isNull() ? QString() : id.toString();
    }
    if (classList.trimmed().isEmpty()) {
        // Values are bound by position. The student goes in first because its placeholder comes
        // first in the SQL; the guard's text follows it, so any values belonging to the guard must
        // come later in this list.
        QVariantList binds{student};
        const QString guard = PersonalKeyGuard(QStringLiteral("SC.StudentID"), binds);
        TQuery q(db, QStringLiteral("SELECT ") + JoinColumns +
                         QStringLiteral(" FROM StudentClasses SC JOIN Classes C ON C.Class = SC.Class "
                                        "WHERE SC.StudentID = ?") +
                         guard + where(condition) + QStringLiteral(" ORDER BY SC.StudentID, SC.Class"));
        for (const QVariant& v : binds)
            q.addBindValue(v);
        q.open();
        return readClasses(q, colors, cellTemplate);
    }
    // The classes of the list, in the list's order.
    QStringList wanted;
    // Blank parts are dropped and the rest trimmed, so "A1, ,B2" gives the keys A1 and B2.
    for (const QString& part : classList.split(QLatin1Char(','))) {
        const QString k = part.trimmed();
        if (!k.isEmpty()) wanted << k;
    }
    // A list such as "," is not blank and so gets this far, yet it names no class. It places
    // nothing instead of falling back on the student's enrollments.
    if (wanted.isEmpty()) return {};
    QStringList marks;
    // One placeholder per key, so three keys give "?,?,?". The loop that binds the keys must run
    // over the same list.
    for (qsizetype i = 0; i < wanted.size(); ++i)
        marks << QStringLiteral("?");
    TQuery q(db, QStringLiteral("SELECT ") + ClassColumns + QStringLiteral(" FROM Classes WHERE Class IN (") +
                     marks.join(QLatin1Char(',')) + QLatin1Char(')') + where(condition));
    for (const QString& k : wanted)
        q.addBindValue(k);
    q.open();
    QStringList keys;
    std::vector<GridClass> found = readClasses(q, colors, cellTemplate, &keys);
    std::vector<GridClass> ordered;
    // The query has no ORDER BY, so the rows are put in the list's order here. A key without a
    // row, or one the condition excluded, is skipped. A repeated key gives its class twice, which
    // is why the class is copied out of found and not moved.
    for (const QString& k : wanted) {
        const qsizetype at = keys.indexOf(k);
        if (at >= 0) ordered.push_back(found[size_t(at)]);
    }
    return ordered;
}

// An EngineError raised while the query is built, opened or read is reported in the result as a
// rejected filter. The colours are read before the try block, so a failure there reaches the
// caller as an exception and is not blamed on the filter.
std::vector<GridClass> conditionClasses(TDatabase& db, const QString& filter, const QString& condition,
                                        const QString& cellTemplate, GridFillResult& result) {
    const QHash<QString, quint32> colors = typeColors(db);
    try {
        const ClassSource source = ClassesForCondition(filter);
        QString sql = QStringLiteral("SELECT ") + ClassColumns + QStringLiteral(" FROM ") + source.from;
        const QString conditions = FilterWhere(filter, condition);
        if (!conditions.isEmpty()) sql += QStringLiteral(" WHERE ") + conditions;
        // The order decides which class stays visible where two overlap; rowid settles equal keys.
        TQuery q(db, sql + QStringLiteral(" ORDER BY Class, rowid"));
        for (const QVariant& v : source.binds)
            q.addBindValue(v);
        q.open();
        return readClasses(q, colors, cellTemplate);
    } catch (const EngineError& e) {
        // Nothing is placed: a grid without the filter would pass for the filtered one.
        result.filterRejected = true;
        result.rejection = e.message();
    }
    return {};
}

// Only the condition route can set the rejection in the result, and it takes no account of
// classList. The student route reports trouble by throwing.
std::vector<GridClass> selectClasses(TDatabase& db, const QString& classList, const QString& condition,
                                     const QString& filter, const QString& cellTemplate,
                                     GridFillResult& result) {
    const GridFilterKey key = ParseGridFilterKey(filter);
    if (key.kind != GridFilterKey::Kind::Condition)
        return studentClasses(db, key, classList, condition, cellTemplate);
    return conditionClasses(db, filter, condition, cellTemplate, result);
}

// Writes over the cells of the classes it places and clears nothing first, so cells outside their
// spans keep what they held.
void placeClasses(ScheduleGrid& grid, int column, const std::vector<GridClass>& classes) {
    const QString code = grid.cell(0, column).left(2);
    // A header with fewer than two characters holds no day code, so its column gets no classes.
    if (code.size() < 2) return;
    for (const GridClass& c : classes) {
        if (!MeetsOnDay(c.days, code)) continue;
        const RowSpan span = ClassRowSpan(grid.timeRows(), c.start, c.end);
        if (span.isEmpty()) continue;
        // The whole span is coloured, including rows that the text below does not reach.
        if (c.color)
            for (int row = span.first; row <= span.last; ++row)
                grid.setCellColor(row, column, *c.color);
        const QStringList lines = CellTemplateLines(c.text);
        // Each line takes one row, and lines beyond the span are joined onto its last row. With
        // rows 3 to 4 and the lines A, B, C, D, row 3 gets "A" and row 4 ends as "B C D". The last
        // row has been overwritten by this class before anything is appended, so the text of an
        // earlier class is not carried along.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const int row = span.first + int(i);
            if (row <= span.last)
                grid.setCell(row, column, lines[i]);
            else
                grid.setCell(span.last, column, grid.cell(span.last, column) + QLatin1Char(' ') + lines[i]);
        }
    }
}

} // namespace

// Only the two student forms carry a key. Every other form, including those that name a room or an
// instructor, stays a Condition with an empty key and is used as SQL text.
GridFilterKey ParseGridFilterKey(const QString& filter) {
    const FilterForm form = ParseFilterForm(filter);
    GridFilterKey k;
    if (form.kind == FilterForm::Kind::StudentName)
        k.kind = GridFilterKey::Kind::StudentName;
    else if (form.kind == FilterForm::Kind::Student)
        k.kind = GridFilterKey::Kind::StudentKey;
    else
        return k;
    k.key = form.value;
    return k;
}

GridFillResult FillDayColumn(ScheduleGrid& grid, int column, const QString& classList,
                             const QString& condition, const QString& filter, TDatabase& db,
                             const QString& cellTemplate) {
    GridFillResult result;
    // The fixed columns on the left and indexes past the last column are refused before any query
    // runs.
    if (column < ScheduleGrid::FixedColumns || column >= grid.columnCount()) return result;
    placeClasses(grid, column, selectClasses(db, classList, condition, filter, cellTemplate, result));
    return result;
}

GridFillResult FillAllDayColumns(ScheduleGrid& grid, const QString& classList, const QString& condition,
                                 const QString& filter, TDatabase& db, const QString& cellTemplate) {
    GridFillResult result;
    // With no day columns nothing is read, so a bad filter is not reported in that case either.
    if (grid.dayCount() == 0) return result;
    const std::vector<GridClass> classes =
        selectClasses(db, classList, condition, filter, cellTemplate, result);
    for (int column = ScheduleGrid::FixedColumns; column < grid.columnCount(); ++column)
        placeClasses(grid, column, classes);
    return result;
}

GridFillResult FillScheduleGrid(ScheduleGrid& grid, TDatabase& db, const TSchedule& schedule,
                                const QString& cellTemplate) {
    const QString condition = schedule.TermDateCondition();
    // Cleared before the classes are read, so the grid is also left empty when a student's classes
    // cannot be read and an exception leaves this function. The fill takes its day codes from row
    // 0 after this call, so clearing must keep the headers.
    ClearScheduleGrid(grid);
    return FillAllDayColumns(grid, {}, condition, schedule.Filter, db, cellTemplate);
}

} // namespace qv
