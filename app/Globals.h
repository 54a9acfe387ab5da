#pragma once
// The two process-wide pointers every part of the program reads: the main
// window (for the tool row and the window position) and the engine (settings,
// clock, camera, font). Set once at start-up.
class NyVelmora;
class NyGameEngine;

extern NyVelmora* mainWindow;
extern NyGameEngine* engine;
