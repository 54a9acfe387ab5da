#pragma once
// An OpenGL compatibility context on an offscreen surface, drawing into a
// framebuffer object of a fixed size: the engine's frame without a window.
#include <QImage>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class QOpenGLFramebufferObject;

class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // False when no context or framebuffer could be made (no display, no GL).
    bool valid() const { return fbo != nullptr; }
    // The drawn picture, top row first, without alpha.
    QImage grab();

private:
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
    std::unique_ptr<QOpenGLFramebufferObject> fbo;
};
