/*
 * Gives a test an OpenGL 2.1 compatibility context on an offscreen surface, drawing into a
 * framebuffer object of the requested size with combined depth and stencil. The constructor leaves
 * the context current and the framebuffer bound; makeCurrent restores both, and grab reads the
 * framebuffer back as an image.
 */
#include "OffscreenGL.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

OffscreenGL::OffscreenGL(int width, int height) : w(width), h(height) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);

    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(format);
    surface->create();

    context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    // When the context cannot be created or made current, construction stops here with no
    // framebuffer object.
    if (!context->create() || !context->makeCurrent(surface.get()))
        return;

    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fbo = std::make_unique<QOpenGLFramebufferObject>(w, h, fboFormat);
    if (!fbo->isValid()) {
        fbo.reset();
        return;
    }
    fbo->bind();
}

OffscreenGL::~OffscreenGL() {
    // The framebuffer object is released with its own context current, hence makeCurrent before
    // the reset.
    if (context && surface)
        context->makeCurrent(surface.get());
    fbo.reset();
    if (context)
        context->doneCurrent();
}

void OffscreenGL::makeCurrent() {
    context->makeCurrent(surface.get());
    if (fbo)
        fbo->bind();
}

QImage OffscreenGL::grab() {
    makeCurrent();
    return fbo->toImage(true);
}
