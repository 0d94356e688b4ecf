/*
 * Edits a report template by whole snapshots: an edit changes a copy, and when SameReport finds a
 * difference, a command holding the template before and after goes on the undo stack. Pushing runs
 * the command's redo(), so new edits, undo and redo all put their template in place through
 * apply(), which then calls `changed`. The free functions serve the designer around that: the
 * fields of the data, the names a report may be saved under and a sample for the preview.
 */
#include "core/reports/reportdesign.h"

#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/schema.h"
#include "core/datastore/serverdialect.h"
#include "core/datastore/sqlconditions.h"
#include "core/reports/reportengine.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUndoCommand>

namespace qv {

// One edit: the template before and after, swapped in on undo and redo.
class ReportDesignCommand : public QUndoCommand {
public:
    ReportDesignCommand(ReportDesign& design, const QString& text, ReportTemplate before, ReportTemplate after,
                        int mergeKey)
        : QUndoCommand(text), m_design(design), m_before(std::move(before)), m_after(std::move(after)),
          m_mergeKey(mergeKey) {}
    void undo() override { m_design.apply(m_before); }
    void redo() override { m_design.apply(m_after); }
    // QUndoStack takes -1 as an id that never merges, so a key of 0 keeps each edit a step of its
    // own.
    int id() const override { return m_mergeKey ? m_mergeKey : -1; }
    // Keeps the first command's m_before and takes the later one's m_after. Two edits with key 5
    // that set a height from 10 to 12 and then to 15 become one step, whose undo goes straight
    // back to 10.
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = dynamic_cast<const ReportDesignCommand*>(other);
        if (!o || o->m_mergeKey != m_mergeKey || !m_mergeKey) return false;
        m_after = o->m_after;
        return true;
    }

private:
    ReportDesign& m_design;
    ReportTemplate m_before, m_after;
    int m_mergeKey;
};

namespace {

// The print order of band types, for placing a new band.
int bandRank(BandType t) {
    switch (t) {
    case BandType::ReportTitle: return 0;
    case BandType::PageHeader: return 1;
    case BandType::GroupHeader: return 2;
    case BandType::MasterData: return 3;
    case BandType::GroupFooter: return 4;
    case BandType::Summary: return 5;
    case BandType::PageFooter: return 6;
    }
    return 3;
}

// edit() drops an edit whose result compares equal, so a new property of an object has to be
// compared here too, or changing it alone would have no effect.
bool sameObject(const ReportObject& a, const ReportObject& b) {
    return a.name == b.name && a.rect == b.rect && a.text == b.text && a.fontFamily == b.fontFamily &&
           a.fontSize == b.fontSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.color == b.color && a.fill == b.fill && a.fillExpression == b.fillExpression && a.frame == b.frame &&
           a.frameWidth == b.frameWidth && a.frameColor == b.frameColor && a.align == b.align &&
           a.wordWrap == b.wordWrap && a.stretch == b.stretch && a.padding == b.padding;
}

bool sameBand(const ReportBand& a, const ReportBand& b) {
    if (a.type != b.type || a.height != b.height || a.condition != b.condition || a.newPage != b.newPage ||
        a.dataset != b.dataset || a.objects.size() != b.objects.size())
        return false;
    for (qsizetype i = 0; i < a.objects.size(); ++i)
        if (!sameObject(a.objects[i], b.objects[i])) return false;
    return true;
}

// Needs select or with as the first whole word, which an empty text lacks, and no complaint from
// ConditionUnitProblem. Trailing semicolons are dropped first, so "select a from b;" is judged as
// "select a from b".
bool isOneSelect(const QString& statement) {
    static const QRegularExpression start(QStringLiteral("^\\s*(select|with)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString s = statement.trimmed();
    while (s.endsWith(QLatin1Char(';'))) s.chop(1);
    return start.match(s).hasMatch() && ConditionUnitProblem(s).isEmpty();
}

} // namespace

bool SameReport(const ReportTemplate& a, const ReportTemplate& b) {
    if (a.title != b.title || a.description != b.description || a.bands.size() != b.bands.size()) return false;
    const ReportPage &p = a.page, &q = b.page;
    if (p.size != q.size || p.landscape != q.landscape || p.left != q.left || p.top != q.top || p.right != q.right ||
        p.bottom != q.bottom)
        return false;
    // Width and height count only for a custom size; under a named size two templates that differ
    // in them are still the same report.
    if (p.size == QLatin1String("Custom") && (p.width != q.width || p.height != q.height)) return false;
    if (a.variableNames() != b.variableNames()) return false;
    for (const QString& n : a.variableNames())
        if (a.variable(n) != b.variable(n)) return false;
    for (qsizetype i = 0; i < a.bands.size(); ++i)
        if (!sameBand(a.bands[i], b.bands[i])) return false;
    return true;
}

ReportDesign::ReportDesign(ReportTemplate t) : m_report(std::move(t)), m_undo(std::make_unique<QUndoStack>()) {}

ReportDesign::~ReportDesign() {
    // The commands refer to this design; they go first.
    m_undo.reset();
}

// Replaces the whole template, so pointers got from band() or object() must not be kept across an
// edit, undo, redo or reset.
void ReportDesign::apply(const ReportTemplate& t) {
    m_report = t;
    if (changed) changed();
}

// `change` works on a copy, so if it throws, the template and the undo stack stay as they were.
// When this returns true, the new template is already in place and `changed` has run.
bool ReportDesign::edit(const QString& text, const std::function<void(ReportTemplate&)>& change, int mergeKey) {
    ReportTemplate after = m_report;
    change(after);
    if (SameReport(after, m_report)) return false;
    m_undo->push(new ReportDesignCommand(*this, text, m_report, std::move(after), mergeKey));
    return true;
}

void ReportDesign::reset(ReportTemplate t) {
    // The old commands hold snapshots of the previous template, and undoing one would bring that
    // report back, so they go before the new template comes in.
    m_undo->clear();
    apply(t);
    m_undo->setClean();
}

const ReportBand* ReportDesign::band(int index) const {
    return index >= 0 && index < m_report.bands.size() ? &m_report.bands[index] : nullptr;
}

const ReportObject* ReportDesign::object(ReportPlace p) const {
    const ReportBand* b = band(p.band);
    return b && p.object >= 0 && p.object < b->objects.size() ? &b->objects[p.object] : nullptr;
}

// One more than the highest number in use, whatever the case of the name; gaps are not filled.
// With Memo1 and memo7 the result is Memo8.
QString ReportDesign::freeObjectName() const {
    int highest = 0;
    static const QRegularExpression memo(QStringLiteral("^memo(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    for (const ReportBand& b : m_report.bands)
        for (const ReportObject& o : b.objects)
            if (const auto m = memo.match(o.name); m.hasMatch()) highest = qMax(highest, m.captured(1).toInt());
    return QStringLiteral("Memo%1").arg(highest + 1);
}

// Walks back from the end past the bands that rank higher. With title, data and summary (0, 3, 5),
// a page header (1) passes 5 and 3 and lands at index 1. A band of equal rank stops the walk, so a
// second group header goes after the first and becomes the inner group.
int ReportBandInsertIndex(const QList<ReportBand>& bands, BandType type) {
    int at = int(bands.size());
    for (int i = int(bands.size()) - 1; i >= 0; --i) {
        if (bandRank(bands[i].type) <= bandRank(type)) break;
        at = i;
    }
    return at;
}

int ReportDesign::addBand(BandType type, const QString& condition) {
    const int at = ReportBandInsertIndex(m_report.bands, type);
    edit(QStringLiteral("Add band"), [&](ReportTemplate& t) {
        ReportBand b;
        b.type = type;
        b.height = type == BandType::MasterData ? 6 : 10;
        // The constant gives each row the same key, so the engine never sees a group change.
        if (type == BandType::GroupHeader)
            b.condition = condition.trimmed().isEmpty() ? QStringLiteral("1") : condition.trimmed();
        t.bands.insert(at, b);
    });
    return at;
}

void ReportDesign::removeBand(int index) {
    if (!band(index)) return;
    edit(QStringLiteral("Remove band"), [&](ReportTemplate& t) { t.bands.removeAt(index); });
}

void ReportDesign::setBandHeight(int index, double height) {
    if (!band(index)) return;
    edit(QStringLiteral("Band height"), [&](ReportTemplate& t) { t.bands[index].height = qBound(0.0, height, 2000.0); });
}

ReportPlace ReportDesign::addObject(int index, ReportObject object) {
    if (!band(index)) return {};
    if (object.name.isEmpty()) object.name = freeObjectName();
    const int at = int(m_report.bands[index].objects.size());
    edit(QStringLiteral("Add text"), [&](ReportTemplate& t) { t.bands[index].objects.append(object); });
    return {index, at};
}

void ReportDesign::removeObjects(QList<ReportPlace> places) {
    places.removeIf([this](const ReportPlace& p) { return !object(p); });
    if (places.isEmpty()) return;
    // From the last to the first, so the earlier indexes stay right.
    std::sort(places.begin(), places.end(), [](const ReportPlace& a, const ReportPlace& b) {
        return a.band != b.band ? a.band > b.band : a.object > b.object;
    });
    edit(places.size() == 1 ? QStringLiteral("Delete text") : QStringLiteral("Delete texts"), [&](ReportTemplate& t) {
        for (const ReportPlace& p : places) t.bands[p.band].objects.removeAt(p.object);
    });
}

void ReportDesign::setObjectRects(const QList<QPair<ReportPlace, QRectF>>& rects, const QString& text) {
    // object() looks at m_report, which stays as it is while the copy is edited, so its range
    // check holds for the copy too.
    edit(text, [&](ReportTemplate& t) {
        for (const auto& [p, r] : rects)
            if (object(p)) {
                QRectF fixed = r;
                // A negative size becomes 0 with the top left corner kept: a rectangle at 10, 5
                // sized -3 by 4 ends up 0 by 4.
                fixed.setWidth(qMax(0.0, r.width()));
                fixed.setHeight(qMax(0.0, r.height()));
                t.bands[p.band].objects[p.object].rect = fixed;
            }
    });
}

void ReportDesign::setVariable(const QString& name, const QVariant& value) {
    edit(QStringLiteral("Set %1").arg(name), [&](ReportTemplate& t) { t.setVariable(name, value); }, 0);
}

QStringList ReportFieldNames(TDatabase& db, const ReportTemplate& t) {
    if (t.isSchedule()) {
        QStringList names;
        for (const FieldDef& f : ScheduleTableDef().fields) names << f.name;
        return names;
    }
    // The statement as written: the same columns as the lower-cased one the report runs (names
    // compare without case), spelt as the author spelt them.
    const QString s = t.variable(QStringLiteral("SQL")).toString();
    const QString invalid = t.statement() + QStringLiteral(" is not valid SQL.");
    if (!isOneSelect(s)) throw ReportRunError(invalid);
    try {
        db.requireConnected();
        QSqlQuery q(db.sqlDatabase());
        q.setForwardOnly(true);
        if (!q.exec(FormsOf(db.dialect()).statementText(s))) throw ReportRunError(invalid);
        const QSqlRecord rec = q.record();
        QStringList names;
        for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
        return names;
    } catch (const EngineError&) {
        throw ReportRunError(invalid);
    }
}

QString ReportSaveNameProblem(const QString& file, const QString& openedFile, bool administrator) {
    const QFileInfo info(file);
    if (info.fileName().trimmed().isEmpty() || info.completeBaseName().trimmed().isEmpty())
        return QStringLiteral("A report needs a file name.");
    if (!info.fileName().startsWith(QLatin1String(ReservedReportPrefix), Qt::CaseInsensitive)) return {};
    const bool same = !openedFile.isEmpty() &&
                      QDir::cleanPath(QFileInfo(openedFile).absoluteFilePath())
                              .compare(QDir::cleanPath(info.absoluteFilePath()), Qt::CaseInsensitive) == 0;
    if (administrator && same) return {};
    return QStringLiteral("File names beginning with \"%1\" are kept for the program's own reports.")
        .arg(QLatin1String(ReservedReportPrefix));
}

// The extension is added before the path is looked at, so an absolute name without one gets it as
// well. A name with a dot counts as having one: "grades.2" is kept as typed.
QString ReportFileFor(const QString& reportsFolder, const QString& typedName) {
    QString name = typedName.trimmed();
    if (QFileInfo(name).suffix().isEmpty()) name += QLatin1String(ReportFileExtension);
    if (QFileInfo(name).isAbsolute()) return QDir::cleanPath(name);
    return QDir::cleanPath(QDir(reportsFolder).filePath(name));
}

ReportRunData ReportPreviewSample(ReportTemplate& t, TDatabase& db, const ReportRunInput& in, int maxRows,
                                  int maxKeys) {
    // The null table makes a schedule sample use a private in-memory one, so a preview does not
    // empty the real Schedule table.
    return PrepareReportData(t, db, in, nullptr, maxRows, maxKeys);
}

} // namespace qv
