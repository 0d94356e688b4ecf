#pragma once

namespace qv {

// Hands memory the program no longer uses back to the system.
void trimWorkingSet();
// Deletes the temporary HTML schedules ("_TC*.html" in the temporary folder).
void deleteTemporaryHtmlFiles();

} // namespace qv
