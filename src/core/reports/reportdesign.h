#pragma once

// What the report designer edits, without its widgets: a template with an undo stack (every edit
// is one undoable step), the fields of a template's data, the rules for the file names the
// designer may save under, and a quick data sample for the live preview.
//
//   qv::ReportDesign d(qv::LoadReportTemplate(file));
//   d.addObject(bandIndex, object);          // undoable; d.undoStack()->undo() takes it back
//   d.edit("Move", [&](qv::ReportTemplate& t) { ... });
//   qv::SaveReportTemplate(d.report(), file); d.undoStack()->setClean();

#include "core/reports/reportdata.h"
#include "core/reports/reporttemplate.h"

#include <QStringList>
#include <QUndoStack>
#include <functional>
#include <memory>

namespace qv {

class TDatabase;

// An object or band of a template: band index, and object index within it (-1: the band itself).
struct ReportPlace {
    int band = -1;
    int object = -1;
    bool isBand() const { return band >= 0 && object < 0; }
    bool isObject() const { return band >= 0 && object >= 0; }
    bool operator==(const ReportPlace&) const = default;
};

class ReportDesign {
public:
    explicit ReportDesign(ReportTemplate t = {});
    ~ReportDesign();
    ReportDesign(const ReportDesign&) = delete;
    ReportDesign& operator=(const ReportDesign&) = delete;

    const ReportTemplate& report() const { return m_report; }
    QUndoStack* undoStack() const { return m_undo.get(); }
    bool modified() const { return !m_undo->isClean(); }
    // Called after every change of the template (edits, undo and redo).
    std::function<void()> changed;

    // One undoable edit: `change` is applied to a copy of the template; nothing is pushed when it
    // leaves the template as it was. Edits with the same non-zero mergeKey that follow each other
    // merge into one step (typing into a property, nudging with the keyboard). Returns whether
    // the template changed.
    bool edit(const QString& text, const std::function<void(ReportTemplate&)>& change, int mergeKey = 0);
    // Replaces the whole template, clearing the undo history (a file opened, a new report).
    void reset(ReportTemplate t);

    // Common edits. Indexes out of range do nothing.
    // Adds a band of `type` where the engine's order of bands puts it; returns its index. A group
    // header groups by `condition` (one group for the whole report when it is empty).
    int addBand(BandType type, const QString& condition = {});
    void removeBand(int band);
    void setBandHeight(int band, double height);
    // Adds an object to a band; returns its place. An empty name gets the next free "MemoN".
    ReportPlace addObject(int band, ReportObject object);
    void removeObjects(QList<ReportPlace> places);
    // New rectangles (mm, within their band) for objects, as one step.
    void setObjectRects(const QList<QPair<ReportPlace, QRectF>>& rects, const QString& text);
    void setVariable(const QString& name, const QVariant& value);

    const ReportObject* object(ReportPlace p) const;
    const ReportBand* band(int index) const;
    // The next unused "MemoN" name.
    QString freeObjectName() const;

private:
    friend class ReportDesignCommand;
    void apply(const ReportTemplate& t);

    ReportTemplate m_report;
    std::unique_ptr<QUndoStack> m_undo;
};

// Where a band of `type` goes among `bands`: after the bands that print before it (title, page
// header, group headers, data, group footers, summary, page footer), so the list reads in print
// order.
int ReportBandInsertIndex(const QList<ReportBand>& bands, BandType type);

// Whether two templates hold the same report (the file each would be saved as is the same).
bool SameReport(const ReportTemplate& a, const ReportTemplate& b);

// The fields the template's data rows have: for a schedule template the Schedule table's columns,
// otherwise the columns of its statement, read by running it without reading rows. Throws
// ReportRunError with " is not valid SQL." when the statement is empty, is not one SELECT, or the
// database rejects it.
QStringList ReportFieldNames(TDatabase& db, const ReportTemplate& t);

// Why a report may not be saved under `file` ("" when it may): names beginning with
// ReservedReportPrefix are the program's own templates, so only an administrator may save one,
// and only over the file he opened.
QString ReportSaveNameProblem(const QString& file, const QString& openedFile, bool administrator);

// The file name a typed name stands for: the report folder's file when it has no folder, with
// ReportFileExtension added when it has no extension.
QString ReportFileFor(const QString& reportsFolder, const QString& typedName);

// A small sample of the template's data for the live preview: at most `maxRows` rows of the
// statement (a schedule template: the timetables of its first `maxKeys` keys), with the filter of
// `input` applied. Throws ReportRunError.
ReportRunData ReportPreviewSample(ReportTemplate& t, TDatabase& db, const ReportRunInput& input, int maxRows = 200,
                                  int maxKeys = 3);

} // namespace qv
