#pragma once
// What assistive technology reads from the layer's controls where Qt's own
// reading does not fit: a status line as a status line, a combo box by its name.

namespace vcl {

// Installs the readings for the controls built after it; the application object
// calls it once it is built, as each new one starts with Qt's own alone.
void InstallAccessibleInterfaces();

}  // namespace vcl
