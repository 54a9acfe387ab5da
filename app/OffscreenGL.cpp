/*
 * Makes a hidden OpenGL 2.1 compatibility context on an offscreen surface and renders into a
 * framebuffer object of the given size, so frames can be drawn and read back without a window. The
 * constructor leaves the context current with the framebuffer bound, makeCurrent restores both
 * before drawing, and grab reads the picture back.
 */
#include "app/OffscreenGL.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>

#include <GL/gl.h>

OffscreenGL::OffscreenGL(int width, int height)
    : w(width)
    , h(height)
{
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
    // On failure fbo stays null and no framebuffer is bound.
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

OffscreenGL::~OffscreenGL()
{
    // The framebuffer is released with its own context current.
    if (context && surface)
        context->makeCurrent(surface.get());
    fbo.reset();
    if (context)
        context->doneCurrent();
}

void OffscreenGL::makeCurrent()
{
    context->makeCurrent(surface.get());
    if (fbo)
        fbo->bind();
}

QImage OffscreenGL::grab()
{
    makeCurrent();
    // The frame leaves arbitrary alpha behind (the fog shell writes it); read
    // the colour channels alone so nothing treats them as premultiplied.
    QImage image(w, h, QImage::Format_RGB888);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL rows run bottom-up, so with h=480 image row 0 reads GL row 479.
    for (int y = 0; y < h; ++y)
        glReadPixels(0, h - 1 - y, w, 1, GL_RGB, GL_UNSIGNED_BYTE, image.scanLine(y));
    return image;
}
