#pragma once
// The two keys that steer the dialogue, Ctrl+Z to clear and Ctrl+X to quit, by their PC key codes.

#include "DosBios.h"

namespace sigcalc::keys {

// The two control keys are known by the whole key code, scan code included.
inline constexpr KeyCode Clear = 0x2C1A;  // Ctrl+Z
inline constexpr KeyCode Quit = 0x2D18;   // Ctrl+X

}  // namespace sigcalc::keys
