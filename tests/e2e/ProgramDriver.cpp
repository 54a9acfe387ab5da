/*
 * Runs the program's window inside the test process and drives it with real X input through
 * xdotool. The constructor loads the world with the source tree as working directory, then
 * switches to the temporary directory so saved frames land there; the destructor deletes the
 * window and restores the earlier directory. Each input step pumps the event loop afterwards, so
 * frames and the engine's reactions happen before a test checks state.
 */
#include "ProgramDriver.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "common/TestPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QProcess>
#include <QThread>
#include <QWidget>

ProgramDriver::ProgramDriver(int width, int height)
{
    previousDir = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(sourcePath("")));
    program = createProgramWindow();
    program.window->move(0, 0);
    program.window->resize(width, height);
    program.window->show();
    QElapsedTimer clock;
    clock.start();
    // Waits up to two minutes for the world, pumping in 50 ms slices; a timeout leaves worldLoaded
    // false for loaded() to report instead of failing here.
    while (!program.view->worldLoaded && clock.elapsed() < 120000)
        pump(50);
    worldLoaded = program.view->worldLoaded;
    QDir::setCurrent(temp.path());
    pump(300);
}

ProgramDriver::~ProgramDriver()
{
    delete program.window;
    QDir::setCurrent(previousDir);
}

void ProgramDriver::pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // Each processEvents call handles events for at most 10 ms, and the short sleep keeps the loop
    // from spinning.
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

void ProgramDriver::xdo(const QStringList& args)
{
    QProcess p;
    p.start("xdotool", args);
    // Keep frames and input flowing while xdotool works.
    while (!p.waitForFinished(10))
        QCoreApplication::processEvents();
    pump(100);
}

void ProgramDriver::click(const QWidget* widget)
{
    // xdotool's mousemove takes screen coordinates, hence mapToGlobal.
    const QPoint centre = widget->mapToGlobal(widget->rect().center());
    xdo({"mousemove", QString::number(centre.x()), QString::number(centre.y())});
    xdo({"click", "1"});
    pump(200);
}

void ProgramDriver::clickView()
{
    click(program.window->glframe);
}

void ProgramDriver::focusWindow()
{
    xdo({"windowfocus", "--sync", QString::number(program.window->winId())});
    pump(200);
}

void ProgramDriver::key(const QString& keys)
{
    // The keys are split on spaces into separate xdotool arguments typed 60 ms apart, so "5 Up"
    // presses 5, then Up.
    xdo(QStringList{"key", "--delay", "60"} + keys.split(' '));
    pump(150);
}

double meanBrightness(const QImage& image, const QRect& region)
{
    double sum = 0;
    int n = 0;
    // Samples every second pixel in each direction, so a 4 by 4 region reads 4 pixels; an empty
    // region gives 0.
    for (int y = region.top(); y <= region.bottom(); y += 2)
        for (int x = region.left(); x <= region.right(); x += 2) {
            sum += qGray(image.pixel(x, y)) / 255.0;
            ++n;
        }
    return n ? sum / n : 0.0;
}
