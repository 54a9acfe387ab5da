#pragma once
// An OpenGL compatibility context on an offscreen surface with a framebuffer
// object to draw into: the engine's frame runs in it without a window, so the
// tour tool and the tests render exact frames and read the pixels back. Needs a
// QGuiApplication and an X server (or EGL).
#include <QImage>
#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

class OffscreenGL {
public:
    OffscreenGL(int width, int height);
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    bool valid() const { return fbo != nullptr; }
    void makeCurrent();
    QImage grab(); // the colour pixels (no alpha), top row first
    int width() const { return w; }
    int height() const { return h; }

private:
    int w, h;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};
