#pragma once
// Takes the test program's OpenGL context away for a scope: what is read in
// it must not need one.
#include <QOpenGLContext>

struct NoContext {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    QSurface* surface = context ? context->surface() : nullptr;
    NoContext()
    {
        if (context)
            context->doneCurrent();
    }
    ~NoContext()
    {
        if (context)
            context->makeCurrent(surface);
    }
    NoContext(const NoContext&) = delete;
    NoContext& operator=(const NoContext&) = delete;
};
