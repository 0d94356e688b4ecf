#pragma once

// What every headless export of a data folder's timetable starts from: the folder checked, its
// database connected and its timetable settings read.
//
//   qv::ExportSource source;
//   if (const QString why = qv::OpenExportSource(folder, source); !why.isEmpty()) return fail(why);
//   ... source.db, source.settings ...

#include "core/datastore/database.h"
#include "core/scheduling/timetablebuilder.h"

#include <QString>

namespace qv {

struct ExportSource {
    TDatabase db;
    TimetableSettings settings;
};

// Empty when `source` is ready; otherwise the one-line reason (not a data folder, data in use,
// no days of the week set up, a connection error). Never throws.
QString OpenExportSource(const QString& folder, ExportSource& source);

// `text` on one line: line breaks as blanks, trimmed (messages for stderr and status lines).
QString OneLineMessage(QString text);

} // namespace qv
