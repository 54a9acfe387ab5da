// Feeds arbitrary worlds to the real loader: the input is the main configuration,
// the player file and the planet list, separated by NUL bytes, written into a
// private Data/xml/ beside links to the program's generated data (run from the
// source tree, as `./velmora fuzz` does). Each input loads a fresh engine in an
// offscreen GL context and flies two frames. Needs an X server (or EGL).
//
// Building a body costs a noticeable fraction of a second (its six cube
// pictures), so this target runs far fewer inputs per second than the readers.
#include "app/NyGameEngine.h"
#include "app/OffscreenGL.h"
#include "bodies/NyPlanet.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}

struct World {
    std::unique_ptr<QGuiApplication> app;
    std::unique_ptr<OffscreenGL> gl;
    QTemporaryDir dir;
    // Keeps the textures all planets share (and the caustics) from being made
    // again for every input: the first planet of a run makes them.
    std::unique_ptr<NyPlanet> warmUp;
};

World* world = nullptr;

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(silence);
    world = new World;
    world->app = std::make_unique<QGuiApplication>(*argc, *argv);
    world->gl = std::make_unique<OffscreenGL>(64, 64);
    if (!world->gl->valid() || !world->dir.isValid())
        qFatal("the world fuzzer needs an OpenGL context (run it under X) and a temporary folder");
    const QString source = QDir::currentPath() + "/Data/";
    QDir data(world->dir.path());
    data.mkpath("Data/xml");
    for (const char* item : {"Water", "blend", "Models", "Textures", "font.bmp", "black.bmp"})
        QFile::link(source + item, world->dir.filePath(QString("Data/") + item));
    const QString started = QDir::currentPath();
    QDir::setCurrent(world->dir.path());
    world->gl->makeCurrent();
    world->warmUp = std::make_unique<NyPlanet>();
    QDir::setCurrent(started);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libFuzzer names its corpus and artifacts relative to where it was started:
    // only the loading itself runs in the private folder.
    const QString started = QDir::currentPath();
    QDir::setCurrent(world->dir.path());
    const char* const names[3] = {"Data/xml/config.xml", "Data/xml/player.xml", "Data/xml/planets.xml"};
    const uint8_t* part = data;
    const uint8_t* end = data + size;
    for (int n = 0; n < 3; ++n) {
        const uint8_t* stop = part;
        while (stop < end && *stop != 0)
            ++stop;
        writeFile(names[n], part, size_t(stop - part));
        part = stop < end ? stop + 1 : end;
    }
    // Cache pictures of earlier inputs' bodies would only pile up.
    QDir(QStringLiteral("Data/cubemaps")).removeRecursively();
    QDir().mkpath(QStringLiteral("Data/cubemaps"));

    world->gl->makeCurrent();
    {
        NyGameEngine engine;
        engine.reportInvalidModel = [] {};
        engine.loadWorld();
        engine.initializeGL();
        engine.resizeGL(64, 64);
        for (int frame = 0; frame < 2; ++frame) {
            engine.advanceFrame(10);
            engine.renderFrame(10);
        }
    }
    QDir::setCurrent(started);
    return 0;
}
