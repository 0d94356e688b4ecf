/*
 * Hands a URL to the desktop and turns a refusal into an error box plus a false result.
 */
#include "launch.h"

#include "common/prompter.h"

#include <QDesktopServices>

namespace qv {

bool LaunchUrl(const QUrl& url) {
    if (QDesktopServices::openUrl(url)) return true;
    const QString target = url.isLocalFile() ? url.toLocalFile() : url.toString();
    CaptionBox(QStringLiteral("Launch Error"), QStringLiteral("Could not launch ") + target, MsgIcon::Error);
    return false;
}

} // namespace qv
