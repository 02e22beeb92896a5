#pragma once
// The designer's start-up up to its event loop, one path for the program, the
// window tests and the start-up benchmark.

// Once the application object exists: the title, then the main window from
// its stored layout (its creation handler runs), then the About box, hidden.
void StartDesigner();
