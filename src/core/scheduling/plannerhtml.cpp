/*
 * Turns a PlannerModel into an HTML page that is built up in one string. For each day dayGrid puts
 * the shown blocks into lanes by whole rows, so that no two of them claim the same cell, and notes
 * which break covers each row. plannerHtml makes all grids before it writes the table, because the
 * caption row needs their lane counts. It then goes through rows, days and lanes and at each step
 * writes one cell or leaves it to a span from above.
 */
#include "core/scheduling/plannerhtml.h"

#include "core/common/display.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

QString cellText(QString text) {
    // The pairs must go first: replacing single returns first would turn each \r\n into two line
    // breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    // Escaping comes before the break elements go in; the other way round they would be escaped
    // too and show up as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

// Which block holds each row of each side-by-side column of one day; -1 for none.
struct DayGrid {
    std::vector<std::vector<int>> lanes; // lanes[lane][row]
    std::vector<int> breakAt;            // break block covering a row, or -1
};

// Lanes are taken by rows, not by minutes: with a row from 8:00 to 9:00, blocks at 8:00-8:30 and
// 8:30-9:00 both need that row and so get two lanes.
DayGrid dayGrid(const PlannerModel& model, int day) {
    const int rows = model.rowCount();
    DayGrid g;
    g.breakAt.assign(size_t(rows), -1);
    std::vector<int> blocks;
    for (int i = 0; i < model.itemCount(); ++i) {
        const PlannerItem& it = model.item(i);
        // isShown also rules out a model without rows, so beginRow and endRow give valid indexes
        // below.
        if (it.day != day || !model.isShown(it)) continue;
        if (!it.background) {
            blocks.push_back(i);
            continue;
        }
        // Where breaks share a row, the one with the lower index keeps it.
        for (int r = model.beginRow(it.begin); r <= model.endRow(it.begin, it.end); ++r)
            if (g.breakAt[size_t(r)] < 0) g.breakAt[size_t(r)] = i;
    }
    std::stable_sort(blocks.begin(), blocks.end(), [&](int a, int b) {
        return model.beginRow(model.item(a).begin) < model.beginRow(model.item(b).begin);
    });
    // First fit: a block takes the leftmost lane that is free in all its rows, and a new lane is
    // opened when there is none.
    for (int i : blocks) {
        const PlannerItem& it = model.item(i);
        const int first = model.beginRow(it.begin), last = model.endRow(it.begin, it.end);
        auto fits = [&](const std::vector<int>& lane) {
            return std::all_of(lane.begin() + first, lane.begin() + last + 1, [](int x) { return x < 0; });
        };
        auto lane = std::find_if(g.lanes.begin(), g.lanes.end(), fits);
        if (lane == g.lanes.end()) lane = g.lanes.insert(g.lanes.end(), std::vector<int>(size_t(rows), -1));
        std::fill(lane->begin() + first, lane->begin() + last + 1, i);
    }
    // A day without blocks still needs one lane, for its colspan and for the cells that breaks
    // colour.
    if (g.lanes.empty()) g.lanes.emplace_back(size_t(rows), -1);
    return g;
}

} // namespace

QString plannerHtml(const PlannerModel& model, const QString& heading, const QString& timeFormat) {
    QString h;
    h += QLatin1String(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>Schedule</title>\n"
        "<style>table{border-collapse:collapse;font-family:sans-serif;font-size:10pt}"
        "th,td{border:1px solid #a0a0a0;padding:2px 4px;vertical-align:top;"
        "font-weight:normal;font-style:normal;text-decoration:none}"
        "td{min-width:5em}th{background:#eeeeee}th.time{text-align:right;white-space:nowrap}</style>\n"
        "</head><body>\n");
    if (!heading.isEmpty()) h += QLatin1String("<p>") + heading.toHtmlEscaped() + QLatin1String("</p>\n");

    std::vector<DayGrid> grids;
    for (int d = 0; d < model.dayCount(); ++d)
        grids.push_back(dayGrid(model, d));

    h += QLatin1String("<table>\n<tr><th></th>");
    for (int d = 0; d < model.dayCount(); ++d) {
        const PlannerDay& day = model.days()[d];
        h += QStringLiteral("<th colspan=\"%1\"").arg(grids[size_t(d)].lanes.size());
        if (day.today) h += QLatin1String(" style=\"color:#ff0000\"");
        h += QLatin1Char('>') + day.caption.toHtmlEscaped() + QLatin1String("</th>");
    }
    h += QLatin1String("</tr>\n");

    for (int r = 0; r < model.rowCount(); ++r) {
        h += QLatin1String("<tr><th class=\"time\">") +
             model.rowTimes()[r].toString(timeFormat).toHtmlEscaped() + QLatin1String("</th>");
        for (const DayGrid& g : grids) {
            for (size_t lane = 0; lane < g.lanes.size(); ++lane) {
                const int i = g.lanes[lane][size_t(r)];
                if (i >= 0) {
                    if (r > 0 && g.lanes[lane][size_t(r) - 1] == i) continue; // spanned from above
                    const PlannerItem& it = model.item(i);
                    // A block in rows 2 to 4 is written at row 2 with a span of 3; rows 3 and 4
                    // then write no cell for it.
                    int span = 1;
                    while (r + span < model.rowCount() && g.lanes[lane][size_t(r + span)] == i)
                        ++span;
                    const QColor fill = it.color.isValid() ? it.color : QColor(255, 255, 255);
                    const QColor ink = it.textColor.isValid() ? it.textColor
                                       : it.color.isValid()   ? ContrastTextColor(it.color)
                                                              : QColor(0, 0, 0);
                    // The text is appended after the arg calls, so a %1 inside it is not taken for
                    // a placeholder.
                    h += QStringLiteral("<td rowspan=\"%1\" style=\"background:%2;color:%3\">")
                             .arg(span)
                             .arg(fill.name(), ink.name()) +
                         cellText(it.text) + QLatin1String("</td>");
                    continue;
                }
                const int brk = g.breakAt[size_t(r)];
                if (brk < 0) {
                    h += QLatin1String("<td></td>");
                    continue;
                }
                // The break's text goes into its first row's first free cell.
                const PlannerItem& b = model.item(brk);
                // This stops at the current lane at the latest, because that lane is free in this
                // row.
                size_t firstFree = 0;
                while (g.lanes[firstFree][size_t(r)] >= 0)
                    ++firstFree;
                const bool label = lane == firstFree && model.beginRow(b.begin) == r;
                const QColor fill = b.color.isValid() ? b.color : QColor(192, 192, 192);
                h += QStringLiteral("<td style=\"background:%1\">").arg(fill.name()) +
                     (label ? cellText(b.text) : QString()) + QLatin1String("</td>");
            }
        }
        h += QLatin1String("</tr>\n");
    }
    h += QLatin1String("</table>\n</body></html>\n");
    return h;
}

} // namespace qv
