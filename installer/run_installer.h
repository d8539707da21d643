#pragma once
// Installation mode of the frame window: the frame becomes a backdrop with the setup banner and
// the installer window runs modally on it.
#include "installer/core/installer.h"

class QWidget;

namespace pagivox::installer {

// Shows the setup banner (a QLabel named "infoCopy" among `backdrop`'s children, made when
// there is none) 512 pixels wide across `backdrop`, gives `backdrop` the banner's colour,
// resets the cursor and runs the installer window modally, owned by `backdrop`'s window.
// Answers whether the book was installed; the program ends after it either way.
bool RunInstaller(QWidget* backdrop, const InstallSource& source);

}  // namespace pagivox::installer
