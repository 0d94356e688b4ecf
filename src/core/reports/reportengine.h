#pragma once

// The report engine: lays a template's bands out over its data into pages, and paints those
// pages on any paint device (the preview widget, a printer, a PDF, a PNG image).
//
//   qv::ReportTemplate t = qv::LoadReportTemplate(file);
//   qv::ReportDataset rows = qv::ReadReportDataset(db, sql, "frxDBDataset1");
//   qv::PreparedReport pages = qv::PrepareReport(t, {&rows});      // throws ReportTemplateError
//   qv::WriteReportPdf(pages, "out.pdf", t.title, &error);          // or PaintReportPage(...)
//
// Layout is in millimetres; painting needs a QGuiApplication (fonts).

#include "core/reports/reportexpr.h"
#include "core/reports/reporttemplate.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace qv {

class TDatabase;

struct PreparedItem {
    QRectF rect;    // on the page, mm
    QString text;
    int style = 0;  // index into PreparedReport::styles
    QColor fill;    // invalid: none
    bool wrap = false;    // the text needs more than one line (else it is drawn as one line)
    double advance = -1;  // the width of a one-line text, in hundredths of a mm; -1: not known
};

struct PreparedPage {
    std::vector<PreparedItem> items;
};

struct PreparedReport {
    QString title;
    QSizeF pageSize;                  // mm, in its orientation
    std::vector<ReportObject> styles; // the template objects the items were made from
    std::vector<PreparedPage> pages;
    int pageCount() const { return int(pages.size()); }
};

// Lays the template out over the datasets (a band names its dataset; the first dataset given is
// also the one a band without a known name reads). Every text is checked before the first page,
// so a broken expression is reported whatever the data. Throws ReportTemplateError.
PreparedReport PrepareReport(const ReportTemplate& t, const QList<const ReportDataset*>& datasets,
                             const QDateTime& now = QDateTime::currentDateTime());

// Paints page `index` into `target` (in the painter's current coordinates), scaled to fill it.
// The paper itself is not painted.
void PaintReportPage(QPainter& painter, const PreparedReport& report, int index, const QRectF& target);
// Paints pages [from, to] (0-based) on a paged device, one device page each, starting on the
// device's current page. The device's page size should be the report's.
void PaintReportPages(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report, int from,
                      int to);
// The whole report as a PDF, written aside and put in place only when complete; on failure
// *error says why and an existing file stays as it was.
bool WriteReportPdf(const PreparedReport& report, const QString& file, QString* error = nullptr);
// One page as an image on white paper.
QImage RenderReportPage(const PreparedReport& report, int index, double dpi);

// Every row of a statement, read whole (or its first maxRows rows when maxRows >= 0). Throws
// EngineError when the database rejects it.
ReportDataset ReadReportDataset(TDatabase& db, const QString& sql, const QString& name, int maxRows = -1);

} // namespace qv
