#pragma once
// The program's window as main() builds it: the form, the engine view inside its
// frame and the 10 ms timer that drives the frames. Shared by main() and the
// end-to-end tests, which drive the same window with real X events.
class NyGameEngine;
class NyVelmora;
class QTimer;

struct ProgramWindow {
    NyVelmora* window = nullptr;  // owns everything below
    NyGameEngine* view = nullptr;
    QTimer* timer = nullptr;
};

// Needs a QApplication. Sets the global pointers; the caller shows the window.
ProgramWindow createProgramWindow();
