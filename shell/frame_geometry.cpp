/*
 * Turns a designed client size into a centred place on the desktop, shrinking it where needed, and
 * tests whether an outer rectangle fits.
 */
#include "shell/frame_geometry.h"

#include <algorithm>
#include <cmath>

namespace pagivox::shell {

namespace {

int CentredStart(int start, int room, int size) { return start + static_cast<int>(std::lround((room - size) / 2.0)); }

}  // namespace

QRect NormalFrameGeometry(QSize designed, const QRect& available, const QMargins& frame) {
    const int aroundX = frame.left() + frame.right();
    const int aroundY = frame.top() + frame.bottom();
    // The border comes out of the room first: 1000 pixels less 4 on each side leave 992, so a
    // designed 1200 becomes 992. At least 1 remains when the border fills the room.
    const int width = std::max(1, std::min(designed.width(), available.width() - aroundX));
    const int height = std::max(1, std::min(designed.height(), available.height() - aroundY));
    const int outerLeft = CentredStart(available.x(), available.width(), width + aroundX);
    const int outerTop = CentredStart(available.y(), available.height(), height + aroundY);
    return QRect(outerLeft + frame.left(), outerTop + frame.top(), width, height);
}

bool FrameFits(const QRect& frameRect, const QRect& available) { return available.contains(frameRect); }

}  // namespace pagivox::shell
