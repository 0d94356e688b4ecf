#pragma once

#include <QUrl>

namespace qv {

// Opens a document, folder or link with the desktop's default program. A failure shows
// "Could not launch " + the target in a box captioned "Launch Error" and returns false.
bool LaunchUrl(const QUrl& url);

} // namespace qv
