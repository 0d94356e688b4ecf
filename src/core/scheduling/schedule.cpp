/*
 * Holds the timetable's current filter, turns it into SQL condition text and decides which rows a
 * user's condition reads. LoadSchedule creates the shared filter object from the user's settings,
 * schedule() hands it out, and its destructor writes it back. Load and Save move the same nine
 * values between the object and one INI section. ParseFilterForm reads back what the expression
 * builders write, and ClassesForCondition relies on that parse to tell a plain key selection from
 * a typed condition. FilterWhere joins a selection with the term or date restriction.
 */
#include "core/scheduling/schedule.h"

#include "core/common/clock.h"
#include "core/common/prompter.h"
#include "core/config/config.h"
#include "core/config/inifile.h"
#include "core/config/translate.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/sqlconditions.h"
#include "core/datastore/schema.h"
#include "core/datastore/sqldialect.h"
#include "core/security/secure.h"

#include <QRegularExpression>

#include <stdexcept>

namespace qv {

namespace {
const QString Defaults = QStringLiteral("Defaults");

void showWriteError(const QString& text) {
    CaptionBox(TranslateText(QStringLiteral("Write error")), text, MsgIcon::Error);
}
} // namespace

QString QuotedSql(const QString& value) {
    return SqlDialect::literal(value);
}

// Sets only today's date. The other fields keep their declared defaults, so with type 0 and no
// term a new object restricts nothing until Load runs.
TSchedule::TSchedule(const QString& iniPath) : m_iniPath(iniPath) {
    DateFilter = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
}

// An exception that leaves a destructor ends the program, so a failed save turns into a message
// box here.
TSchedule::~TSchedule() {
    try {
        Save();
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

void TSchedule::Load() {
    // With no file bound the fields stay as they are, and NeverStored stays false.
    if (m_iniPath.isEmpty()) return;
    const IniFile ini(m_iniPath);
    // "Defaults" also holds other personal keys (tips, the data manager's last table), so the
    // section alone does not mean the filter was ever stored: the filter's own keys do.
    NeverStored = true;
    // One stored key of the nine is enough to clear the flag, and Save writes all nine together.
    for (const char* key : {"Filter", "TermFilter", "DateFilter", "RoomFilter", "ClassFilter", "StudentFilter",
                            "InstructorFilter", "SQLFilter", "DateFilterType"})
        if (ini.valueExists(Defaults, QLatin1String(key))) NeverStored = false;
    Filter = ini.readString(Defaults, QStringLiteral("Filter"));
    // Older versions named the student column LoginID.
    const qsizetype at = Filter.indexOf(QLatin1String("LoginID"));
    // 7 is the length of "LoginID": "LoginID = 'x'" becomes "StudentID = 'x'".
    if (at >= 0) Filter.replace(at, 7, QStringLiteral("StudentID"));
    TermFilter = ini.readString(Defaults, QStringLiteral("TermFilter"));
    DateFilter = ini.readString(Defaults, QStringLiteral("DateFilter"),
                                Clock::today().toString(QStringLiteral("yyyy-MM-dd")));
    RoomFilter = ini.readString(Defaults, QStringLiteral("RoomFilter"));
    ClassFilter = ini.readString(Defaults, QStringLiteral("ClassFilter"));
    StudentFilter = ini.readString(Defaults, QStringLiteral("StudentFilter"));
    InstructorFilter = ini.readString(Defaults, QStringLiteral("InstructorFilter"));
    SQLFilter = ini.readString(Defaults, QStringLiteral("SQLFilter"));
    DateFilterType = ini.readInteger(Defaults, QStringLiteral("DateFilterType"), 0);
}

void TSchedule::Save() const {
    if (m_iniPath.isEmpty()) return;
    IniFile ini(m_iniPath);
    // A value with a line break would break the file apart; the typed SQL may hold several
    // lines, and one line means the same to the database.
    auto oneLine = [](QString v) {
        // The pair goes first so that it leaves one blank; replacing CR and LF singly would leave
        // two.
        v.replace(QLatin1String("\r\n"), QLatin1String(" "));
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return v;
    };
    // A typed condition keeps its meaning on one line: its line comments become block comments.
    ini.writeString(Defaults, QStringLiteral("Filter"), OneLineCondition(Filter));
    // Plain keys are not SQL, so blanks will do for their line breaks. In Filter and SQLFilter a
    // "--" comment joined to the next line would swallow it, hence OneLineCondition there.
    ini.writeString(Defaults, QStringLiteral("TermFilter"), oneLine(TermFilter));
    ini.writeString(Defaults, QStringLiteral("DateFilter"), oneLine(DateFilter));
    ini.writeString(Defaults, QStringLiteral("RoomFilter"), oneLine(RoomFilter));
    ini.writeString(Defaults, QStringLiteral("ClassFilter"), oneLine(ClassFilter));
    ini.writeString(Defaults, QStringLiteral("StudentFilter"), oneLine(StudentFilter));
    ini.writeString(Defaults, QStringLiteral("InstructorFilter"), oneLine(InstructorFilter));
    ini.writeString(Defaults, QStringLiteral("SQLFilter"), OneLineCondition(SQLFilter));
    ini.writeInteger(Defaults, QStringLiteral("DateFilterType"), DateFilterType);
}

// DateFilterType picks the one restriction that counts: a term still set while the type is 1 is
// ignored. An empty value for the chosen type, or a type other than 0 and 1, gives no restriction.
QString TSchedule::TermDateCondition() const {
    if (DateFilterType == 0 && !TermFilter.isEmpty())
        // Both sides go through the engine's UPPER: an engine that upper-cases only ASCII letters
        // would otherwise never match a term with other letters.
        return QStringLiteral(" UPPER(Term) = UPPER(") + QuotedSql(TermFilter) + QLatin1Char(')');
    // Both ends are inclusive: with the filter on the 10th, a class ending on the 10th matches and
    // one ending on the 9th does not.
    if (DateFilterType == 1 && !DateFilter.isEmpty())
        return QStringLiteral(" StartDate <= ") + QuotedSql(DateFilter) + QStringLiteral(" AND EndDate >= ") +
               QuotedSql(DateFilter);
    return {};
}

QString TSchedule::Description() const {
    // The array order is the precedence, student first; BuildExpression has its own order, class
    // first.
    const std::pair<const char*, const QString*> parts[] = {
        {"Student: ", &StudentFilter},       {"Room: ", &RoomFilter}, {"Class: ", &ClassFilter},
        {"Instructor: ", &InstructorFilter}, {"SQL: ", &SQLFilter},
    };
    for (const auto& [label, value] : parts)
        if (!value->isEmpty()) return QLatin1String(label) + *value + QLatin1Char(' ');
    return {};
}

// Like the three builders below, this must keep to a form ParseFilterForm accepts, or the
// selection would be read back as a typed condition.
QString TSchedule::ClassExpression(const QString& cls) {
    return QStringLiteral("Class = ") + QuotedSql(cls);
}

QString TSchedule::RoomExpression(const QString& room) {
    return QStringLiteral("Room = ") + QuotedSql(room);
}

QString TSchedule::StudentExpression(const QString& student) {
    return QStringLiteral("StudentID = ") + QuotedSql(student);
}

QString TSchedule::InstructorExpression(const QString& instructor) {
    return QStringLiteral("Instructor = ") + QuotedSql(instructor);
}

QString TSchedule::BuildExpression(const QString& cls, const QString& room, const QString& student,
                                   const QString& instructor, const QString& sql) {
    if (!cls.isEmpty()) return ClassExpression(cls);
    if (!room.isEmpty()) return RoomExpression(room);
    if (!student.isEmpty()) return StudentExpression(student);
    if (!instructor.isEmpty()) return InstructorExpression(instructor);
    // The typed text passes through unquoted and unchecked; FilterWhere and ClassesForCondition do
    // the checking when it is used.
    return sql;
}

// The pattern is anchored at both ends and lets a quote into the value only when doubled, so
// "Class = 'a' OR Room = 'b'" stays a Condition. Loosening it would change what
// ClassesForCondition lets read the whole Classes table.
FilterForm ParseFilterForm(const QString& filter) {
    static const QRegularExpression form(
        QStringLiteral(
            "^\\s*(?:WHERE\\s+)?(Class|Room|StudentID|Instructor|Name|Group)\\s*=\\s*'((?:[^']|'')*)'\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    FilterForm f;
    const QRegularExpressionMatch m = form.match(filter);
    if (!m.hasMatch()) return f;
    const QString column = m.captured(1).toLower();
    // Undoes the doubling done by QuotedSql: O''Hara in the text gives O'Hara as the value.
    f.value = m.captured(2).replace(QLatin1String("''"), QLatin1String("'"));
    if (column == u"class")
        f.kind = FilterForm::Kind::Class;
    else if (column == u"room")
        f.kind = FilterForm::Kind::Room;
    else if (column == u"instructor")
        f.kind = FilterForm::Kind::Instructor;
    else if (column == u"name")
        f.kind = FilterForm::Kind::StudentName;
    else
        f.kind = FilterForm::Kind::Student; // StudentID, or Group in the group forms
    return f;
}

FilterForm ShownSelection(const TSchedule& schedule) {
    return ParseFilterForm(schedule.Filter);
}

QString FilterWhere(const QString& filter, const QString& termDateCondition) {
    // The check comes before the joining, because text that is not one complete unit could change
    // the meaning of the condition placed after it.
    const QString problem = ConditionUnitProblem(filter);
    if (!problem.isEmpty())
        throw EngineError(
            EngineCode::SqlError,
            QStringLiteral("The filter condition cannot be used (%1): %2").arg(problem, filter));
    return JoinConditions(ConditionUnit(filter), termDateCondition.trimmed());
}

// Both results present their rows under the name Classes, so a caller's column names work with
// either.
ClassSource ClassesForCondition(const QString& condition) {
    // Student forms also leave by the early return below and read the plain table;
    // PersonalKeyGuard supplies the restriction for those.
    const Rights rights = CurrentRights();
    // The forms the filter dialog writes for a class, room or instructor select public rows.
    if (rights.administrator || condition.trimmed().isEmpty() ||
        ParseFilterForm(condition).kind != FilterForm::Kind::Condition)
        return {QStringLiteral("Classes"), {}};
    // The names a typed condition may use: StudentID, which the join adds, and the fields of the
    // Classes definition.
    QStringList columns{QStringLiteral("StudentID")};
    if (const TableDef* classes = FindTableDef(QStringLiteral("Classes")))
        for (const FieldDef& f : classes->fields)
            columns << f.name;
    const QString problem = RestrictedConditionProblem(condition, columns);
    if (!problem.isEmpty())
        throw EngineError(EngineCode::SqlError,
                          QStringLiteral("The filter condition cannot be used (%1): %2").arg(problem, condition));
    // The login test sits inside the subquery, so an OR in the outer condition works on rows
    // already narrowed to this user. Its "?" stands in the FROM part, so this bind must come
    // before those of the WHERE part.
    return {QStringLiteral("(SELECT Classes.*, SC.StudentID FROM StudentClasses SC JOIN Classes ON "
                           "(SC.Class = Classes.Class) WHERE SC.StudentID = ?) Classes"),
            {rights.loginId}};
}

// The result starts with AND and so must follow an existing condition. The column goes into the
// SQL as it stands, so pass a column name, not user input.
QString PersonalKeyGuard(const QString& column, QVariantList& binds) {
    const Rights rights = CurrentRights();
    if (rights.administrator) return {};
    // arg() fills both column marks, but the text has a single "?", so exactly one value is added,
    // and it must be added in the order the markers appear in the statement.
    binds << rights.loginId;
    return QStringLiteral(" AND (%1 = ? OR %1 IN (SELECT \"Group\" FROM \"Groups\"))").arg(column);
}

// The reference points into the object TConfig holds. LoadSchedule replaces that object, so fetch
// the reference again after a reload.
TSchedule& schedule() {
    TConfig& c = config();
    if (!c.Schedule) throw std::logic_error("no schedule filter is loaded");
    return *c.Schedule;
}

bool hasSchedule() {
    // hasConfig() is asked first so that config() is called only when a configuration is
    // installed.
    return hasConfig() && config().Schedule != nullptr;
}

void LoadSchedule(TConfig& config) {
    // Assigning releases any earlier filter. If nothing else holds it, its destructor saves it at
    // this point, before Load reads, so a reload from the same file sees those values.
    config.Schedule = std::make_shared<TSchedule>(config.UserIniPath);
    try {
        config.Schedule->Load();
    } catch (const IniError& e) {
        showWriteError(e.message());
    }
}

} // namespace qv
