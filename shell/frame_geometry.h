#pragma once
// Where the frame goes when it is not maximised: its designed size, centred in the room the
// desktop leaves (the screen less panels and docks), its border and title bar inside that room.
#include <QMargins>
#include <QRect>
#include <QSize>

namespace pagivox::shell {

// The client geometry of a normal frame window of `designed` client size with `frame` around it
// (the window manager's border and title bar; none without one), centred in `available` and
// made smaller where the room is smaller. Positions round halves away from zero.
QRect NormalFrameGeometry(QSize designed, const QRect& available, const QMargins& frame);

// Whether a frame whose outer rectangle is `frameRect` stands wholly in `available`.
bool FrameFits(const QRect& frameRect, const QRect& available);

}  // namespace pagivox::shell
