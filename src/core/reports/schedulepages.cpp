/*
 * Lays the timetable out as an HTML page or as PDF pages. ScheduleHeading builds the heading from
 * the filter, and HtmlHeading or PrintHeading adapts it to the medium. A SchedulePdfWriter is used
 * in the order open, addPage for each timetable, commit. It stacks a painter on a PDF writer on a
 * save file, which have to be taken down in the reverse order, and the target is replaced only by
 * commit.
 */
#include "core/reports/schedulepages.h"

#include "core/common/files.h"
#include "core/scheduling/plannerhtml.h"
#include "core/scheduling/schedule.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

namespace qv {

QString ScheduleHeading(const TSchedule& schedule) {
    QString h = schedule.Description();
    // With the description "All" and the term "F1" this gives "All Term: F1". A DateFilterType
    // other than 0 or 1 adds nothing.
    if (schedule.DateFilterType == 0 && !schedule.TermFilter.isEmpty())
        h += QStringLiteral(" Term: ") + schedule.TermFilter;
    if (schedule.DateFilterType == 1 && !schedule.DateFilter.isEmpty())
        h += QStringLiteral(" Week of: ") + schedule.DateFilter;
    return h;
}

QString HtmlHeading(const QString& heading) {
    return heading.isEmpty() ? QString() : QStringLiteral(" for ") + heading;
}

QString PrintHeading(const QString& heading) {
    return QStringLiteral(" for ") + heading;
}

bool WriteScheduleHtml(const PlannerModel& model, const QString& heading, const QString& timeFormat,
                       const QString& file, QString* error) {
    return WriteFileAtomically(file, plannerHtml(model, heading, timeFormat).toUtf8(), error);
}

void PaintSchedulePage(QPainter& painter, const QRectF& page, const PlannerModel& model,
                       const QString& heading, const PlannerRenderer& renderer) {
    QFont font = renderer.style().font;
    // A font sized in pixels reports a point size of -1 and is left as it is.
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
    // Measured for the painter's device: at the PDF's 300 dpi a line is far more units high than
    // on a screen.
    const QFontMetricsF fm(font, painter.device());
    // A line height of 50 gives a strip of 80, and the timetable starts below it.
    const qreal headingHeight = std::ceil(fm.height() * 1.6);
    // Keeps the heading's font and pen from carrying over into paintAll.
    painter.save();
    painter.setFont(font);
    painter.setPen(renderer.style().headerText);
    painter.drawText(QRectF(page.left(), page.top(), page.width(), headingHeight),
                     Qt::AlignLeft | Qt::AlignTop, fm.elidedText(heading, Qt::ElideRight, page.width()));
    painter.restore();
    renderer.paintAll(painter, model, page.adjusted(0, headingHeight, 0, 0));
}

SchedulePdfWriter::SchedulePdfWriter(const PlannerStyle& style) : m_renderer(style) {}

SchedulePdfWriter::~SchedulePdfWriter() {
    // The painter ends before the writer, and the file is dropped unless committed.
    m_painter.reset();
    m_writer.reset();
    // Null after commit() or a failed open(), so only an uncommitted file is dropped.
    if (m_file) m_file->cancelWriting();
}

bool SchedulePdfWriter::open(const QString& file, const QString& title, QString* error) {
    m_file = std::make_unique<QSaveFile>(file);
    if (!m_file->open(QIODevice::WriteOnly)) {
        if (error) *error = m_file->errorString();
        m_file.reset();
        return false;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("Quorvin"));
    m_writer->setResolution(300);
    // Fixed before a painter starts, because addPage takes its page size from it: 277 by 190 mm
    // inside the margins, about 3270 by 2244 units.
    m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                        QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    return true;
}

void SchedulePdfWriter::addPage(const PlannerModel& model, const QString& heading) {
    if (!m_writer) return;
    // Starting the painter begins the first page, so newPage() is needed only from the second on;
    // calling it earlier would leave a blank page in front.
    if (!m_painter)
        m_painter = std::make_unique<QPainter>(m_writer.get());
    else
        m_writer->newPage();
    const QRectF page(QPointF(0, 0), QSizeF(m_writer->width(), m_writer->height()));
    PaintSchedulePage(*m_painter, page, model, heading, m_renderer);
    ++m_pages;
}

bool SchedulePdfWriter::commit(QString* error) {
    if (!m_file) {
        if (error) *error = QStringLiteral("the PDF file is not open");
        return false;
    }
    if (!m_painter) m_painter = std::make_unique<QPainter>(m_writer.get());
    // Ending the painter completes the PDF data, so it must come before the file's commit.
    const bool painted = m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (!painted || m_file->error() != QFileDevice::NoError || !m_file->commit()) {
        if (error)
            *error = m_file->errorString().isEmpty() ? QStringLiteral("the PDF could not be written")
                                                     : m_file->errorString();
        // Discards the temporary file; a further commit() then reports that no file is open.
        m_file.reset();
        return false;
    }
    m_file.reset();
    return true;
}

} // namespace qv
