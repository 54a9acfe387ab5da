#pragma once
// Kernels that build bodies need a current OpenGL context (a planet makes its
// textures while it is built), even though the measured code never draws.
// Made once per process (offscreen platform without a display) and kept.
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <cstdlib>

inline bool benchContextCurrent()
{
    static bool current = [] {
        if (!QCoreApplication::instance()) {
            if (!std::getenv("DISPLAY"))
                setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char name[] = "velmora_bench";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);
        }
        // Never destroyed: Qt's per-thread state is gone by the time exit
        // handlers would run a context's destructor.
        auto* surface = new QOffscreenSurface;
        surface->create();
        auto* context = new QOpenGLContext;
        return context->create() && context->makeCurrent(surface);
    }();
    return current;
}
