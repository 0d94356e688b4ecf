#include "ui/common/programfont.h"

#include "core/common/display.h"
#include "core/config/config.h"

#include <QWidget>

namespace qv {

void ApplyProgramFont(QWidget* window) {
    if (!hasConfig() || !window) return;
    const TConfig& c = config();
    QFont f = window->font();
    if (!c.Font.Name.isEmpty()) f.setFamily(c.Font.Name);
    if (c.Font.Size > 0) f.setPointSize(c.Font.Size);
    window->setFont(f);
    // A system colour (high bit set) leaves the desktop's text colour alone.
    if ((quint32(c.Font.Color) & 0x80000000u) == 0) {
        QPalette p = window->palette();
        p.setColor(QPalette::WindowText, ColorFromBgr(quint32(c.Font.Color)));
        window->setPalette(p);
    }
}

} // namespace qv
