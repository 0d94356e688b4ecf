#pragma once

#include <QColor>
#include <QtGlobal>

class QWindow;

// Display helpers: text contrast and colours in the stored form (Windows BGR, 0x00BBGGRR, with
// system colours as 0x80000000 | index).
namespace qv {

// A stored colour as RGB; system colours resolve to the classic Windows defaults so that the
// result does not depend on the desktop theme.
QColor ColorFromBgr(quint32 bgr);
quint32 BgrFromColor(const QColor& color);
// White when red and green are both 128 or less, or when red + green + blue is 637 or 509;
// black otherwise.
QColor ContrastTextColor(const QColor& background);
quint32 ContrastTextColor(quint32 backgroundBgr); // 0xFFFFFF or 0

// The glass frame has no counterpart on this desktop: these report "not available" and
// ExtendGlassFrame does nothing, so callers keep their plain layout.
bool IsVistaOrLater();
bool CompositionEnabled();
void ExtendGlassFrame(QWindow* window, int left, int top, int right, int bottom);

} // namespace qv
