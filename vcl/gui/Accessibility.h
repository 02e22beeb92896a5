#pragma once
// What assistive technology reads from the layer's controls where Qt's own
// reading does not fit: a status line as a status line, a combo box by its name,
// a caption label tied to the control it captions, a radio button by its whole
// box, a menu item with its long hint as description, a dialog form as a dialog,
// and the application by its title.

#include <functional>
#include <string>

namespace vcl {

// Installs the readings for the controls built after it; the application object
// calls it once it is built, as each new one starts with Qt's own alone, and
// tells by what title the application reads.
void InstallAccessibleInterfaces(std::function<std::string()> applicationTitle);

}  // namespace vcl
