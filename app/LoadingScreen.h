#pragma once
// The screen shown while the world is being built: the planet's picture (if
// any) stretched over the view, one line of text, shown at once. Loading runs
// inside one long frame, so without it the window would stay frozen.
#include <string>

struct CImage;

// The last loading message shown.
extern std::string loadingMessage;

// Clears the view, draws `picture` (may be null) over it and the text at
// (10, 300) of the virtual text screen, warns the text on the debug output and
// swaps the engine's buffers. Without an engine only the message is kept and
// warned. Needs a current OpenGL context when there is an engine.
void showLoadingMessage(const std::string& text, const CImage* picture);
