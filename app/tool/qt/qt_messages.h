#pragma once
// What the tool's Qt parts share before they make a Qt application: the offscreen platform when
// there is no display, and Qt's messages without its start-up noise.

namespace pagivox::tool {

// Chooses the offscreen platform unless a display (or a platform) is given, and installs a
// message handler that leaves out the two harmless notes of the offscreen platform; every other
// message goes to stderr.
void PrepareQtApplication();

}  // namespace pagivox::tool
