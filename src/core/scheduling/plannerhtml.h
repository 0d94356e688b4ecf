#pragma once

#include "core/scheduling/plannermodel.h"

#include <QString>

namespace qv {

// The timetable as a complete HTML page: the heading (plain text) before one table with a time
// column and one column per day. A block spans its rows; blocks that overlap in a day take
// columns side by side under that day's caption; breaks colour the free cells of their rows.
// Today's caption is red; no text is bold. The page is also well-formed XML.
QString plannerHtml(const PlannerModel& model, const QString& heading, const QString& timeFormat);

} // namespace qv
