#pragma once
// The two process-wide pointers of the application: the main window (for the
// tool row and the window position) and the engine (settings, clock, camera,
// font). Set once at start-up. Only app/ reads them: the world below gets what
// it needs from the frame context the engine hangs on the camera.
class NyVelmora;
class NyGameEngine;

extern NyVelmora* mainWindow;
extern NyGameEngine* engine;
