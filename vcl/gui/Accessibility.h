#pragma once
// What assistive technology reads from the layer's controls where Qt's own
// reading does not fit: a status line as a status line, a combo box by its name.

namespace vcl {

// Installs the readings for the controls built after it; each new application
// object starts with Qt's own alone, so every such control calls it.
void InstallAccessibleInterfaces();

}  // namespace vcl
