#pragma once

// The timetable as a document: the HTML page, the printed page and the PDF page share the
// heading rules and the page layout here.
//
//   const QString h = qv::ScheduleHeading(qv::schedule());
//   qv::WriteScheduleHtml(model, qv::HtmlHeading(h), style.timeFormat, file, &error);
//
//   qv::SchedulePdfWriter pdf(style);
//   if (pdf.open(file, &error)) { pdf.addPage(model, qv::PrintHeading(h)); pdf.commit(&error); }

#include "core/scheduling/plannermodel.h"
#include "core/scheduling/plannerrenderer.h"

#include <QString>
#include <memory>

class QPainter;
class QPdfWriter;
class QSaveFile;

namespace qv {

class TSchedule;

// The filter's description, then " Term: " and the term (by term, a term set) or " Week of: "
// and the stored date (by date, a date set).
QString ScheduleHeading(const TSchedule& schedule);
// The HTML page's heading: " for " and the heading, or nothing when the heading is empty.
QString HtmlHeading(const QString& heading);
// The printed page's heading line: " for " and the heading, also when it is empty.
QString PrintHeading(const QString& heading);

// Writes the page of plannerHtml to `file`, replacing it only once the whole page is written.
// On failure *error gets the reason and the file stays as it was.
bool WriteScheduleHtml(const PlannerModel& model, const QString& heading, const QString& timeFormat,
                       const QString& file, QString* error = nullptr);

// One page: the heading line at the top, the whole timetable fitted into the rest.
void PaintSchedulePage(QPainter& painter, const QRectF& page, const PlannerModel& model,
                       const QString& heading, const PlannerRenderer& renderer);

// A PDF of timetables, one landscape page each, written aside and put in place by commit().
// Dropping the writer without commit() leaves an existing file as it was. Needs a
// QGuiApplication (fonts).
class SchedulePdfWriter {
public:
    explicit SchedulePdfWriter(const PlannerStyle& style);
    ~SchedulePdfWriter();
    SchedulePdfWriter(const SchedulePdfWriter&) = delete;
    SchedulePdfWriter& operator=(const SchedulePdfWriter&) = delete;

    bool open(const QString& file, const QString& title, QString* error = nullptr);
    void addPage(const PlannerModel& model, const QString& heading);
    int pageCount() const { return m_pages; }
    // A document without pages gets one empty page, so the file is a valid PDF.
    bool commit(QString* error = nullptr);

private:
    PlannerRenderer m_renderer;
    std::unique_ptr<QSaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

} // namespace qv
