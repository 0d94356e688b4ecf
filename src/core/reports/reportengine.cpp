/*
 * Turns a template and its datasets into finished pages and draws them. Layouter compiles the
 * bands once, then walks the data rows, opening and closing groups, and places each band at a
 * running height, starting pages as needed. What comes out is positioned items with their final
 * text, which PaintReportPage scales to a target, be it a printer, a PDF or an image.
 * ReadReportDataset fills a dataset from a statement beforehand.
 */
#include "core/reports/reportengine.h"

#include "core/common/display.h"
#include "core/datastore/database.h"
#include "core/datastore/engineerror.h"
#include "core/datastore/serverdialect.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <optional>
#include <memory>

namespace qv {

namespace {

// PreparedItem rectangles are in mm but advances are in these units, so layout and painting must
// use the same value: 28 mm is 2800.
constexpr double Units = 100.0; // painting units per mm
// Stands in a text for the number of pages, which is known only after the last band; run() then
// puts the count in.
const QString PagesPlaceholder = QStringLiteral("\u0001#Pages\u0001");

// A band made ready for repeated use. The vectors run parallel to the band's objects, a null fill
// means no fill expression, and a null band means the template has no band of that kind. It points
// into the template, which must outlive the layout.
struct BandPlan {
    const ReportBand* band = nullptr;
    std::vector<int> styles;          // style index per object
    std::vector<ReportText> texts;    // per object
    std::vector<std::unique_ptr<ReportExpression>> fills;
    bool usesPages = false;
};

// Lays out one report, once: run() moves the result out. m_ctx is the state shared with the
// expressions; its row, range, line and page have to be right before a band is placed, because
// placing expands the texts against it.
class Layouter {
public:
    Layouter(const ReportTemplate& t, const QList<const ReportDataset*>& datasets, const QDateTime& now)
        : m_t(t), m_sets(datasets) {
        m_out.title = t.title;
        m_out.pageSize = ReportPageSizeMm(t.page);
        m_ctx.now = now;
        m_ctx.pagesText = PagesPlaceholder;
        for (const ReportDataset* d : datasets)
            if (d) m_ctx.datasets.insert(d->name.toLower(), d);
        for (const ReportBand& b : t.bands) {
            BandPlan plan = compile(b);
            switch (b.type) {
            // The first band of such a type wins and later ones are ignored. Group headers and
            // footers are collected instead, the first header being level 0, the outermost.
            case BandType::ReportTitle: if (!m_title.band) m_title = std::move(plan); break;
            case BandType::PageHeader: if (!m_pageHeader.band) m_pageHeader = std::move(plan); break;
            case BandType::PageFooter: if (!m_pageFooter.band) m_pageFooter = std::move(plan); break;
            case BandType::Summary: if (!m_summary.band) m_summary = std::move(plan); break;
            case BandType::MasterData: if (!m_master.band) m_master = std::move(plan); break;
            case BandType::GroupHeader: {
                m_groupKeys.push_back(std::make_unique<ReportExpression>(b.condition));
                m_headers.push_back(std::move(plan));
                break;
            }
            case BandType::GroupFooter: m_footers.push_back(std::move(plan)); break;
            }
        }
        const QSizeF s = m_out.pageSize;
        m_left = t.page.left;
        m_top = t.page.top;
        m_width = s.width() - t.page.left - t.page.right;
        // The lowest point the data may reach; the page footer gets the space below. A 297 mm
        // sheet with a 10 mm margin and an 8 mm footer leaves 279.
        m_bottom = s.height() - t.page.bottom - (m_pageFooter.band ? m_pageFooter.band->height : 0);
        if (m_width <= 1 || m_bottom - m_top <= 1)
            throw ReportTemplateError(QStringLiteral("The page margins leave no room for the report."));
    }

    // Evaluates all group keys first, because a header is placed before its rows and needs the
    // last row of its group for its range. Then each row closes the groups that ended, opens the
    // new ones and places the data band. Without a data band or rows, only the title, page bands
    // and summary can appear.
    PreparedReport run() {
        const ReportDataset* set = m_master.band ? datasetFor(*m_master.band) : nullptr;
        const int n = set ? int(set->rows.size()) : 0;
        m_ctx.master = set;
        m_ctx.rangeFirst = 0;
        m_ctx.rangeLast = n - 1;
        startPage(true);

        const int levels = int(m_headers.size());
        std::vector<std::vector<QString>> keys(static_cast<size_t>(levels));
        for (auto& k : keys) k.resize(size_t(n));
        for (int r = 0; r < n; ++r) {
            m_ctx.row = r;
            for (int l = 0; l < levels; ++l) keys[size_t(l)][size_t(r)] = ReportValueText(m_groupKeys[size_t(l)]->evaluate(m_ctx));
        }
        auto sameGroup = [&](int level, int a, int b) {
            for (int l = 0; l <= level; ++l)
                if (keys[size_t(l)][size_t(a)] != keys[size_t(l)][size_t(b)]) return false;
            return true;
        };
        std::vector<int> groupStart(size_t(levels), 0);
        auto groupEnd = [&](int level, int from) {
            int e = from;
            while (e + 1 < n && sameGroup(level, from, e + 1)) ++e;
            return e;
        };
        // Places footers from the innermost level out, the template's first footer belonging to
        // the innermost group. With two levels, level 1 takes footer 0 and level 0 takes footer 1.
        // The range is set to the rows of the group being closed.
        auto closeGroups = [&](int downTo, int lastRow) {
            for (int l = levels - 1; l >= downTo; --l) {
                const int footer = levels - 1 - l;
                if (footer < int(m_footers.size())) {
                    m_ctx.row = lastRow;
                    m_ctx.rangeFirst = groupStart[size_t(l)];
                    m_ctx.rangeLast = lastRow;
                    place(m_footers[size_t(footer)], lastRow);
                }
            }
        };
        for (int r = 0; r < n; ++r) {
            int open = levels;
            if (r == 0) {
                open = 0;
            } else {
                // The outermost changed level decides: going from (A, x) to (B, x) gives open = 0,
                // so both groups are closed and opened again though x stayed.
                for (int l = 0; l < levels; ++l)
                    if (keys[size_t(l)][size_t(r)] != keys[size_t(l)][size_t(r - 1)]) {
                        open = l;
                        break;
                    }
                // Must come before the loop below overwrites groupStart, which still holds where
                // the ending groups began.
                if (open < levels) closeGroups(open, r - 1);
            }
            for (int l = open; l < levels; ++l) {
                groupStart[size_t(l)] = r;
                const BandPlan& h = m_headers[size_t(l)];
                if (h.band->newPage && r > 0 && !m_freshPage) {
                    finishPage();
                    startPage();
                }
                m_ctx.row = r;
                m_ctx.rangeFirst = r;
                m_ctx.rangeLast = groupEnd(l, r);
                place(h, r);
            }
            if (m_master.band) {
                m_ctx.row = r;
                const int inner = levels ? groupStart[size_t(levels - 1)] : 0;
                m_ctx.line = r - inner + 1;
                m_ctx.rangeFirst = inner;
                m_ctx.rangeLast = levels ? groupEnd(levels - 1, inner) : n - 1;
                place(m_master, r);
            }
        }
        if (n > 0) closeGroups(0, n - 1);
        if (m_summary.band) {
            m_ctx.row = qMax(0, n - 1);
            m_ctx.rangeFirst = 0;
            m_ctx.rangeLast = n - 1;
            place(m_summary, m_ctx.row);
        }
        finishPage();

        const QString count = QString::number(m_out.pageCount());
        for (const auto& [page, index] : m_pageCountItems) {
            PreparedItem& item = m_out.pages[size_t(page)].items[size_t(index)];
            item.text.replace(PagesPlaceholder, count);
            // The measured width was the placeholder's, so it is discarded; -1 makes paintItems()
            // leave the alignment to Qt.
            item.advance = -1;
        }
        return std::move(m_out);
    }

private:
    const ReportDataset* datasetFor(const ReportBand& band) const {
        if (const ReportDataset* d = m_ctx.datasets.value(band.dataset.toLower())) return d;
        // A band that asks for ReportDataset1 gets the first dataset of the list when none has
        // that name; other unknown names throw.
        if (band.dataset.compare(QLatin1String(ReportDataset1), Qt::CaseInsensitive) == 0 && !m_sets.isEmpty())
            return m_sets.first();
        throw ReportTemplateError(
            QStringLiteral("The data band reads the dataset \"%1\", which this report does not have.").arg(band.dataset));
    }

    BandPlan compile(const ReportBand& b) {
        BandPlan plan;
        plan.band = &b;
        for (const ReportObject& o : b.objects) {
            plan.styles.push_back(int(m_out.styles.size()));
            m_out.styles.push_back(o);
            m_out.styles.back().text.clear();
            plan.texts.emplace_back(o.text);
            plan.usesPages = plan.usesPages || plan.texts.back().usesPageCount();
            plan.fills.push_back(o.fillExpression.trimmed().isEmpty()
                                     ? nullptr
                                     : std::make_unique<ReportExpression>(o.fillExpression));
        }
        return plan;
    }

    // Cached per style, since a band is measured again for each row. Entries of a std::map stay in
    // place as others are added, so the returned reference holds.
    const QFontMetricsF& metrics(int style) {
        auto it = m_metrics.find(style);
        if (it == m_metrics.end())
            it = m_metrics.emplace(style, QFontMetricsF(ReportObjectFont(m_out.styles[size_t(style)]))).first;
        return it->second;
    }

    // A text as it will be drawn: its width on one line, or whether it needs more lines.
    struct Laid {
        QString text;
        double advance = -1;
        bool wrap = false;
    };
    Laid lay(int style, QString text) {
        const ReportObject& o = m_out.styles[size_t(style)];
        Laid l;
        l.text = std::move(text);
        if (l.text.isEmpty()) return l;
        if (!l.text.contains(QLatin1Char('\n'))) l.advance = metrics(style).horizontalAdvance(l.text);
        l.wrap = o.wordWrap && (l.advance < 0 || l.advance > (o.rect.width() - 2 * o.padding) * Units);
        return l;
    }
    double textHeight(int style, const Laid& l) {
        const ReportObject& o = m_out.styles[size_t(style)];
        const QFontMetricsF& fm = metrics(style);
        double h = fm.height();
        if (l.wrap || l.advance < 0) {
            const double inner = qMax(1.0, (o.rect.width() - 2 * o.padding) * Units);
            h = fm.boundingRect(QRectF(0, 0, inner, 1e9),
                                int(Qt::AlignLeft | Qt::AlignTop) | (l.wrap ? Qt::TextWordWrap : 0), l.text)
                    .height();
        }
        return h / Units + 2 * o.padding;
    }

    // A new page with its header; the first page has the report title above that.
    void startPage(bool first = false) {
        m_out.pages.emplace_back();
        m_ctx.page = int(m_out.pages.size());
        m_y = m_top;
        // Passing true skips the fit check in place(), which could otherwise call startPage()
        // again from within.
        if (first && m_title.band) place(m_title, 0, true);
        if (m_pageHeader.band) place(m_pageHeader, m_ctx.row, true);
        m_freshPage = true;
    }

    // Draws the footer into the reserved strip of the last page, so it has to run before
    // startPage() adds another. The current height is restored because emitTexts() moves it.
    void finishPage() {
        if (!m_pageFooter.band) return;
        const double saved = m_y;
        m_y = m_bottom;
        layFooter(m_pageFooter, m_pageFooter.band->height);
        m_y = saved;
    }

    // Lays a band out at the current position, starting a new page first when it does not fit.
    void place(const BandPlan& plan, int row, bool header = false) {
        const ReportBand& b = *plan.band;
        std::vector<Laid> texts(plan.texts.size());
        // The band grows to its tallest stretching object: 6 mm high with an object at 1 mm whose
        // text needs 12 gives 13.
        double height = b.height;
        for (size_t i = 0; i < texts.size(); ++i) {
            texts[i] = lay(plan.styles[i], plan.texts[i].expand(m_ctx));
            const ReportObject& o = b.objects[int(i)];
            if (o.stretch) height = qMax(height, o.rect.top() + textHeight(plan.styles[i], texts[i]));
        }
        // A band higher than the page is still placed when the page is fresh, as a further page
        // would offer no more room. The tiny allowance keeps rounding from pushing out a band that
        // fits exactly.
        if (!header && m_y + height > m_bottom + 1e-6 && !m_freshPage) {
            finishPage();
            startPage();
        }
        Q_UNUSED(row);
        emitTexts(plan, height, std::move(texts));
        if (!header) m_freshPage = false;
    }

    void layFooter(const BandPlan& plan, double height) {
        std::vector<Laid> texts(plan.texts.size());
        for (size_t i = 0; i < texts.size(); ++i) texts[i] = lay(plan.styles[i], plan.texts[i].expand(m_ctx));
        emitTexts(plan, height, std::move(texts));
    }

    void emitTexts(const BandPlan& plan, double height, std::vector<Laid> texts) {
        const ReportBand& b = *plan.band;
        PreparedPage& page = m_out.pages.back();
        for (size_t i = 0; i < texts.size(); ++i) {
            const ReportObject& o = b.objects[int(i)];
            PreparedItem item;
            item.rect = QRectF(m_left + o.rect.left(), m_y + o.rect.top(), o.rect.width(),
                               o.stretch ? qMax(o.rect.height(), height - o.rect.top()) : o.rect.height());
            item.style = plan.styles[i];
            item.fill = o.fill;
            if (plan.fills[i]) {
                const QVariant v = plan.fills[i]->evaluate(m_ctx);
                bool ok = false;
                const qint64 bgr = v.toLongLong(&ok);
                // Only a value that converts to a number from 0 to FFFFFF hex, read as blue,
                // green, red, replaces the object's own fill; anything else leaves it.
                if (ok && bgr >= 0 && bgr <= 0xFFFFFF) item.fill = ColorFromBgr(quint32(bgr));
            }
            item.text = std::move(texts[i].text);
            item.wrap = texts[i].wrap;
            item.advance = texts[i].advance;
            // Noted before the item is added, so the list size is the index it will get. A text
            // with the placeholder is not empty, so the skip below does not hit it.
            if (plan.usesPages && item.text.contains(PagesPlaceholder))
                m_pageCountItems.emplace_back(int(m_out.pages.size()) - 1, int(page.items.size()));
            if (item.text.isEmpty() && !item.fill.isValid() && !o.frame) continue;
            page.items.push_back(std::move(item));
        }
        m_y += height;
    }

    const ReportTemplate& m_t;
    QList<const ReportDataset*> m_sets;
    PreparedReport m_out;
    ReportContext m_ctx;
    BandPlan m_title, m_pageHeader, m_pageFooter, m_summary, m_master;
    std::vector<BandPlan> m_headers, m_footers;
    std::vector<std::unique_ptr<ReportExpression>> m_groupKeys;
    std::map<int, QFontMetricsF> m_metrics;
    std::vector<std::pair<int, int>> m_pageCountItems;
    double m_left = 0, m_top = 0, m_width = 0, m_bottom = 0, m_y = 0;
    // True while the current page holds nothing but the title and page header.
    bool m_freshPage = true;
};

void paintItems(QPainter& p, const PreparedReport& report, const PreparedPage& page) {
    std::vector<QFont> fonts(report.styles.size());
    std::vector<std::optional<QFontMetricsF>> metrics(report.styles.size());
    std::vector<bool> made(report.styles.size(), false);
    int current = -1;
    for (const PreparedItem& item : page.items) {
        const ReportObject& o = report.styles[size_t(item.style)];
        const QRectF r(item.rect.left() * Units, item.rect.top() * Units, item.rect.width() * Units,
                       item.rect.height() * Units);
        if (item.fill.isValid()) p.fillRect(r, item.fill);
        if (!item.text.isEmpty()) {
            if (current != item.style) {
                if (!made[size_t(item.style)]) {
                    fonts[size_t(item.style)] = ReportObjectFont(o);
                    metrics[size_t(item.style)].emplace(fonts[size_t(item.style)]);
                    made[size_t(item.style)] = true;
                }
                p.setFont(fonts[size_t(item.style)]);
                current = item.style;
            }
            p.setPen(o.color);
            const double pad = o.padding * Units;
            const QRectF inner = r.adjusted(pad, pad, -pad, -pad);
            if (!item.wrap && item.advance >= 0) {
                // One line: placed by hand, which is much faster than laying the text out again.
                const QFontMetricsF& fm = *metrics[size_t(item.style)];
                // The text is drawn from its left end and its baseline, hence the ascent added to
                // y. Centring 400 units of text in a box from 200 to 3000 puts x at 1600 - 200 =
                // 1400.
                double x = inner.left();
                if (o.align & Qt::AlignHCenter) x = inner.center().x() - item.advance / 2;
                else if (o.align & Qt::AlignRight) x = inner.right() - item.advance;
                double y = inner.top() + fm.ascent();
                if (o.align & Qt::AlignVCenter) y = inner.center().y() - fm.height() / 2 + fm.ascent();
                else if (o.align & Qt::AlignBottom) y = inner.bottom() - fm.descent();
                p.drawText(QPointF(x, y), item.text);
            } else {
                p.drawText(inner, int(o.align) | (item.wrap ? Qt::TextWordWrap : 0), item.text);
            }
        }
        if (o.frame) {
            // At least one unit, 0.01 mm, since a QPen of width 0 would be one pixel at any scale.
            // Square caps carry each line past its ends by half its width, which closes the
            // corners.
            QPen pen(o.frameColor, qMax(1.0, o.frameWidth * Units));
            pen.setCapStyle(Qt::SquareCap);
            p.setPen(pen);
            if (o.frame & int(FrameSide::Left)) p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame & int(FrameSide::Top)) p.drawLine(r.topLeft(), r.topRight());
            if (o.frame & int(FrameSide::Right)) p.drawLine(r.topRight(), r.bottomRight());
            if (o.frame & int(FrameSide::Bottom)) p.drawLine(r.bottomLeft(), r.bottomRight());
        }
    }
}

} // namespace

// The result holds copies of the styles and texts, so the template and datasets are needed only
// during the call. Throws ReportTemplateError when the margins leave no room or the data band
// names an unknown dataset.
PreparedReport PrepareReport(const ReportTemplate& t, const QList<const ReportDataset*>& datasets,
                             const QDateTime& now) {
    Layouter layouter(t, datasets, now);
    return layouter.run();
}

void PaintReportPage(QPainter& painter, const PreparedReport& report, int index, const QRectF& target) {
    if (index < 0 || index >= report.pageCount() || report.pageSize.isEmpty()) return;
    painter.save();
    painter.translate(target.topLeft());
    // Maps painting units to the target: a 210 mm page on 2100 pixels gives 2100 / 21000 = 0.1.
    // Each axis has its own scale, so a target of other proportions stretches the page.
    painter.scale(target.width() / (report.pageSize.width() * Units),
                  target.height() / (report.pageSize.height() * Units));
    paintItems(painter, report, report.pages[size_t(index)]);
    painter.restore();
}

void PaintReportPages(QPainter& painter, QPagedPaintDevice& device, const PreparedReport& report, int from,
                      int to) {
    from = qMax(0, from);
    to = qMin(to, report.pageCount() - 1);
    for (int i = from; i <= to; ++i) {
        if (i > from) device.newPage();
        const int dpi = device.logicalDpiX();
        const QRectF paper = device.pageLayout().fullRectPixels(dpi);
        const QRectF paint = device.pageLayout().paintRectPixels(dpi);
        // The device paints from its margin corner; the report is laid out on the whole sheet.
        PaintReportPage(painter, report, i, paper.translated(-paint.topLeft()));
    }
}

bool WriteReportPdf(const PreparedReport& report, const QString& file, QString* error) {
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure
    // before that leaves an existing file as it was.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    {
        QPdfWriter pdf(&out);
        pdf.setTitle(report.title);
        pdf.setCreator(QStringLiteral("Quorvin"));
        pdf.setResolution(600);
        pdf.setPageLayout(QPageLayout(QPageSize(report.pageSize, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            out.cancelWriting();
            if (error) *error = QStringLiteral("the PDF could not be started");
            return false;
        }
        if (report.pageCount() == 0) {
            painter.end();
        } else {
            PaintReportPages(painter, pdf, report, 0, report.pageCount() - 1);
            painter.end();
        }
    }
    if (!out.commit()) {
        if (error) *error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(file), out.errorString());
        return false;
    }
    return true;
}

QImage RenderReportPage(const PreparedReport& report, int index, double dpi) {
    // 25.4 mm to the inch: 210 mm at 96 dpi gives 794 pixels. An index out of range leaves the
    // image white.
    const QSize size(qMax(1, qRound(report.pageSize.width() / 25.4 * dpi)),
                     qMax(1, qRound(report.pageSize.height() / 25.4 * dpi)));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintReportPage(p, report, index, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

ReportDataset ReadReportDataset(TDatabase& db, const QString& sql, const QString& name, int maxRows) {
    db.requireConnected();
    ReportDataset set;
    set.name = name;
    QSqlQuery q(db.sqlDatabase());
    q.setForwardOnly(true);
    if (!q.exec(FormsOf(db.dialect()).statementText(sql)))
        throw EngineError(EngineCode::SqlError, q.lastError().text());
    const QSqlRecord rec = q.record();
    const int columns = rec.count();
    for (int i = 0; i < columns; ++i) set.columns << rec.fieldName(i);
    // The count is tested before next(), so a limit of 0 reads the columns alone and no row is
    // fetched beyond the limit; a negative one reads them all.
    while ((maxRows < 0 || int(set.rows.size()) < maxRows) && q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) row << q.value(i);
        set.rows.push_back(std::move(row));
    }
    // next() returns false at the end and on an error alike; without this check a broken read
    // would pass as a shorter dataset.
    if (q.lastError().type() != QSqlError::NoError) throw EngineError(EngineCode::SqlError, q.lastError().text());
    return set;
}

} // namespace qv
