/*
 * Converts between stored BGR colours and QColor, and picks white or black text for a background.
 * The window frame functions are fixed answers without effect.
 */
#include "core/common/display.h"

namespace qv {
namespace {

// Classic default RGB values of the Windows system colour indexes 0..30.
constexpr quint32 SystemRgb[] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

} // namespace

QColor ColorFromBgr(quint32 bgr) {
    // The top bit marks a system colour whose index is in the low byte: 0x8000000D is entry 13,
    // 0x3399FF. The table holds RGB, not BGR, and an index beyond it gives black.
    if (bgr & 0x80000000u) {
        const quint32 index = bgr & 0xFFu;
        const quint32 rgb = index < std::size(SystemRgb) ? SystemRgb[index] : 0;
        return QColor(QRgb(rgb));
    }
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 BgrFromColor(const QColor& color) {
    // Converted first because a QColor may hold another model such as HSV. The result never has
    // the top bit set, so a system colour comes back as a plain colour.
    const QColor c = color.toRgb();
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

QColor ContrastTextColor(const QColor& background) {
    const QColor c = background.toRgb();
    const int r = c.red(), g = c.green(), b = c.blue();
    const int sum = r + g + b;
    const bool white = (r <= 128 && g <= 128) || sum == 637 || sum == 509;
    return white ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

quint32 ContrastTextColor(quint32 backgroundBgr) {
    return ContrastTextColor(ColorFromBgr(backgroundBgr)) == QColor(255, 255, 255) ? 0xFFFFFFu : 0u;
}

bool IsVistaOrLater() {
    return false;
}

bool CompositionEnabled() {
    return false;
}

void ExtendGlassFrame(QWindow*, int, int, int, int) {}

} // namespace qv
