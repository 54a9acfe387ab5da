#pragma once
// Starts the program's window in this process on the X server, waits for the
// world to load, and sends real input with xdotool.
#include "app/Startup.h"

#include <QDir>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QWidget;

class ProgramDriver {
public:
    // Loads the demo world from the source tree. Afterwards the working directory
    // is a temporary one, so saved frames land there.
    explicit ProgramDriver(int width = 800, int height = 560);
    ~ProgramDriver();

    bool loaded() const { return worldLoaded; }
    NyGameEngine& engine() const { return *program.view; }
    NyVelmora& window() const { return *program.window; }
    QString workDir() const { return temp.path(); }

    void pump(int ms); // runs the event loop (frames, input)
    void xdo(const QStringList& args); // one xdotool command, waited for
    void click(const QWidget* widget); // a left click in a widget's middle
    void clickView(); // a click into the 3-D view (gives it the keyboard)
    void focusWindow(); // the keyboard to the main window, as a window manager gives it
    void key(const QString& keys); // key presses, e.g. "Up" or "shift+z"

private:
    ProgramWindow program;
    QTemporaryDir temp;
    QString previousDir;
    bool worldLoaded = false;
};

// Mean brightness (0..1) of a picture region.
double meanBrightness(const QImage& image, const QRect& region);
