#include "app/Startup.h"
#include "app/CommandLine.h"
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "app/UserSettings.h"
#include "support/DataPaths.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QTimer>

#include <GL/gl.h>
#include <memory>

ProgramWindow createProgramWindow()
{
    ProgramWindow p;
    p.window = new NyVelmora();
    p.window->setWindowTitle("Velmora");
    mainWindow = p.window;

    p.view = new NyGameEngine();
    p.view->setObjectName("nygame");
    QWidget* container = QWidget::createWindowContainer(p.view, p.window->glframe);
    container->setObjectName("nygame");
    container->setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QHBoxLayout(p.window->glframe);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setObjectName("flayout");
    layout->addWidget(container, 1);
    // The keyboard steers from the start, not after a first click into the view.
    container->setFocus();

    p.timer = new QTimer(p.view);
    p.timer->setObjectName("movement handler");
    QObject::connect(p.timer, &QTimer::timeout, p.view, &NyGameEngine::animate);
    p.timer->start(10);
    return p;
}

void applyUserSettings(const ProgramWindow& program, const UserSettings& saved, const LaunchOptions& options)
{
    if (!saved.windowGeometry.isEmpty() && !program.window->restoreGeometry(saved.windowGeometry))
        qWarning("Settings file %s: window/geometry is unusable; the window keeps its default size",
                 qPrintable(userSettingsFile()));
    NyGameEngine* view = program.view;
    NyVelmora* window = program.window;
    // The engine sets its own defaults while it starts (field of view): the
    // saved ones come after that, with the world.
    QObject::connect(window, &NyVelmora::worldReady, window, [view, window, saved, options] {
        UserSettings display = saved;
        if (options.quality)
            display.minQuality = *options.quality;
        applyDisplaySettings(display, *view);
        if (saved.last && saved.last->world == view->worldFile)
            window->offerLastPosition(*saved.last);
    });
}

void applyLaunchOptions(const ProgramWindow& program, const LaunchOptions& options)
{
    if (!options.world.isEmpty()) {
        program.view->worldFile = options.world;
        setWorldDataTree(dataTreeOf(findDataFile(options.world)));
    }
    if (options.quality) {
        program.view->minQuality = *options.quality;
        program.view->currentQuality = *options.quality;
    }
    if (options.size) {
        // The size is the view's; the tool row comes on top of it.
        const int toolRow = program.window->toolRow->sizeHint().height();
        program.window->resize(options.size->width(), options.size->height() + toolRow);
    }
    if (!options.screenshot.isEmpty()) {
        saveScreenshotAfter(program, options.screenshot, options.frames);
        // Nobody is there to close a message box: the run would wait for ever.
        program.view->reportInvalidModel = [] { qWarning("No valid ms3d model!!!"); };
    }
    program.window->show();
    if (options.fullScreen)
        program.window->toggleFullScreen();
}

void saveScreenshotAfter(const ProgramWindow& program, const QString& file, int frames)
{
    NyGameEngine* view = program.view;
    auto drawn = std::make_shared<int>(0);
    view->frameDrawn = [view, file, frames, drawn] {
        if (*drawn >= frames || ++*drawn < frames)
            return;
        // Still the back buffer: the frame has not been swapped yet.
        const int w = view->surfaceWidth, h = view->surfaceHeight;
        QImage picture(w, h, QImage::Format_RGBA8888);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, picture.bits());
        // GL rows run bottom to top; the saved picture shows no alpha.
        picture = picture.mirrored().convertToFormat(QImage::Format_RGB888);
        const bool saved = w > 0 && h > 0 && picture.save(file);
        if (!saved)
            qWarning("Could not save the screenshot %s", qPrintable(file));
        QCoreApplication::exit(saved ? 0 : 1);
    };
}
