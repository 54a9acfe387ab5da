#pragma once
// The program's window as main() builds it: the form, the engine view inside its
// frame and the 10 ms timer that drives the frames. Shared by main() and the
// end-to-end tests, which drive the same window with real X events.
class NyGameEngine;
class NyVelmora;
class QString;
class QTimer;
struct LaunchOptions;
struct UserSettings;

struct ProgramWindow {
    NyVelmora* window = nullptr; // owns everything below
    NyGameEngine* view = nullptr;
    QTimer* timer = nullptr;
};

// Needs a QApplication. Sets the global pointers; the caller shows the window.
ProgramWindow createProgramWindow();

// Brings back the window and the display settings of the last run, and offers
// its position once the world is loaded. The command line wins over them; a
// saved full screen is passed on through LaunchOptions::fullScreen.
void applyUserSettings(const ProgramWindow& program, const UserSettings& saved, const LaunchOptions& options);

// Applies what the command line asks for (world, quality, view size, full
// screen, screenshot run) and shows the window.
void applyLaunchOptions(const ProgramWindow& program, const LaunchOptions& options);

// After `frames` drawn scene frames, saves the view as `file` and ends the event
// loop: status 0, or 1 when the picture could not be written.
void saveScreenshotAfter(const ProgramWindow& program, const QString& file, int frames);
