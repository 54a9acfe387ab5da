#include "app/NyGameEngine.h"
#include "app/Attitude.h"
#include "app/Globals.h"
#include "app/HelpPage.h"
#include "app/LoadingScreen.h"
#include "app/NyVelmora.h"
#include "app/Flight.h"
#include "app/Projection.h"
#include "app/StarFading.h"
#include "bodies/NyPlanet.h"
#include "scene/C3DCamera.h"
#include "system/Starfield.h"
#include "support/CImage.h"
#include "support/CalendarDate.h"
#include "support/GLExtensions.h"
#include "support/GLState.h"

#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QExposeEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

const std::array<const char*, 6> NyGameEngine::qualityNames = {"low",       "medium",     "high",
                                                               "very high", "super high", "perfect"};

NyGameEngine::NyGameEngine(QWindow* parent)
    : QWindow(parent)
{
    engine = this;
    setSurfaceType(QWindow::OpenGLSurface);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(2, 1);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(format);
    frameTimer.start();
}

NyGameEngine::~NyGameEngine()
{
    if (context)
        context->makeCurrent(this);
    camera.reset();
    player.reset();
    starfield.reset();
    // The bodies free textures and lists: they go while the context is current.
    for (C3DBase* body : system.children)
        delete body;
    system.children.clear();
    font.destroy();
    if (context)
        context->doneCurrent();
    if (engine == this)
        engine = nullptr;
}

void NyGameEngine::animate()
{
    renderNow();
}

bool NyGameEngine::event(QEvent* e)
{
    if (e->type() == QEvent::UpdateRequest) {
        renderNow();
        return true;
    }
    return QWindow::event(e);
}

void NyGameEngine::exposeEvent(QExposeEvent*)
{
    if (isExposed())
        renderNow();
}

void NyGameEngine::resizeEvent(QResizeEvent*)
{
    if (!glInitialized || !context)
        return;
    context->makeCurrent(this);
    const qreal ratio = devicePixelRatio();
    resizeGL(int(width() * ratio), int(height() * ratio));
}

void NyGameEngine::renderNow()
{
    // While the world loads, the loading screens are the only frames.
    if (!isExposed() || loading || glUnavailable)
        return;
    if (!context) {
        context = new QOpenGLContext(this);
        context->setFormat(requestedFormat());
        if (!context->create()) {
            qWarning("Could not create an OpenGL context");
            delete context;
            context = nullptr;
            // Nothing can be drawn without one, and trying again at every frame
            // only repeats the warning (a screenshot run would wait for its
            // frames forever): the program ends with status 1. Queued, as the
            // first try may come before the event loop runs.
            glUnavailable = true;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
            return;
        }
    }
    if (!context->makeCurrent(this))
        return;
    if (!glInitialized) {
        initializeGL();
        glInitialized = true;
        const qreal ratio = devicePixelRatio();
        resizeGL(int(width() * ratio), int(height() * ratio));
    }
    paintGL();
    if (capturePending) {
        capturePending = false;
        captureFrame();
    }
    if (autoSwap)
        context->swapBuffers(this);
}

void NyGameEngine::swapBuffers()
{
    if (context && QOpenGLContext::currentContext() == context) {
        context->swapBuffers(this);
        if (loading) {
            pumpEventsWhileLoading();
            context->makeCurrent(this);
        }
    }
}

void NyGameEngine::initializeGL()
{
    // The result is not needed: the entry points fall back to the core functions.
    loadMultitexture();
    fieldOfView = 45.0;

    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
    glClearDepth(1.0);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glShadeModel(GL_SMOOTH);
    // The raster state is named by each pass; this is only where it starts.
    GLState::forget();
    GLState start;
    start.cullFace = backfaceCulling;
    start.apply();

    const GLfloat globalAmbient[] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, globalAmbient);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);

    // The camera's spotlight; GL_LIGHT0 belongs to the star.
    const GLfloat ambient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat diffuse[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat specular[] = {0.5f, 0.5f, 0.5f, 1.0f};
    const GLfloat direction[] = {0.0f, -0.2f, -1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_SPECULAR, specular);
    glLightf(GL_LIGHT1, GL_CONSTANT_ATTENUATION, 0.5f);
    glLightf(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 1e-6f);
    glLightf(GL_LIGHT1, GL_SPOT_CUTOFF, 30.0f);
    glLightf(GL_LIGHT1, GL_SPOT_EXPONENT, 2.0f);
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
}

void NyGameEngine::resizeGL(int w, int h)
{
    surfaceWidth = w;
    surfaceHeight = h;
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void NyGameEngine::paintGL()
{
    if (!worldLoaded) {
        // The loading screens swap by themselves; this frame shows no scene.
        autoSwap = false;
        loadWorld();
        autoSwap = true;
        frameTimer.restart();
        return;
    }
    const int dt = int(frameTimer.restart());
    if (showHelp) {
        // Frozen: the time spent on the help page is not made up later.
        HelpPage::draw(font, *this);
        return;
    }
    advanceFrame(dt);
    renderFrame(dt);
    if (frameDrawn)
        frameDrawn();
}

void NyGameEngine::advanceFrame(int dt)
{
    julianDate = advanceJulianDate(julianDate, double(dt), timeSpeedup);
    if (player)
        player->move(1, double(dt) * player->speed * 0.001);
    if (lookAround && camera)
        camera->move(1, double(dt) * camera->speed * 0.001);
    if (!camera || !player)
        return;
    refreshFrameContext();
    system.update(camera.get());

    C3DBase* nearest = system.nearestBody(camera.get());
    if (!nearest)
        return; // an empty system: nothing to ride with, no ground
    // The player rides with the body the camera is near, so its coordinates stay small.
    const double d = std::abs(nearest->distanceTo(camera.get()));
    if (d < influenceDistance(*nearest)) {
        if (player->parent != nearest)
            capturePlayer(*player, *nearest);
    } else if (player->parent) {
        releasePlayer(*player);
    }
    if (groundCollision && dynamic_cast<NyPlanet*>(nearest)) {
        pushOutOfGround(*player, *nearest);
        pushOutOfGround(*camera, *nearest);
    }
}

QSize NyGameEngine::desktopSize() const
{
    if (desktopSizeOverride)
        return *desktopSizeOverride;
    if (const QScreen* s = screen())
        return s->size();
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->size();
    return {surfaceWidth, surfaceHeight};
}

void NyGameEngine::renderFrame(int dt)
{
    glViewport(0, 0, surfaceWidth, surfaceHeight);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const QSize desktop = desktopSize();
    // Where the view sits on the screen, for the heads-up display.
    QPoint framePosition;
    if (mainWindow && mainWindow->glframe)
        framePosition = mainWindow->pos() + mainWindow->glframe->pos();
    // Each eye gets half of the surface it draws on, whatever the desktop: the
    // split must not depend on the screen (nor mix logical screen pixels with
    // the surface's device pixels).
    viewWidth = stereo ? surfaceWidth / 2 : surfaceWidth;
    viewHeight = surfaceHeight;
    font.setScreenSize(viewWidth, viewHeight);
    hud.setScreenLine(desktop.width(), desktop.height(), framePosition.x(), framePosition.y(), surfaceWidth,
                      surfaceHeight);
    hud.setStereoLine(eyeSeparation, screenDistance);
    if (!hud.notice.empty() && noticeClock.isValid() && noticeClock.elapsed() > 6000)
        hud.notice.clear();

    const int passes = stereo ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass)
        runPass(pass, dt);
}

void NyGameEngine::runPass(int pass, int dt)
{
    currentEye = stereo ? pass + 1 : 0;
    farProjection = 1;
    glViewport(pass * viewWidth, 0, viewWidth, viewHeight);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    setProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Only the window's own framebuffer has left and right back buffers; an
    // offscreen target keeps its colour attachment.
    if (context && QOpenGLContext::currentContext() == context) {
        const bool rightBuffer = currentEye == 2 && context->format().stereo();
        glDrawBuffer(rightBuffer ? GL_BACK_RIGHT : GL_BACK_LEFT);
    }
    glClear(GL_DEPTH_BUFFER_BIT);

    // Every pass names its raster state; between frames Qt may have drawn
    // with the context, so the shadow of what is set is not trusted. The eye
    // starts unfogged: the bodies set up their fog as they are drawn.
    GLState::forget();
    GLState start;
    start.cullFace = backfaceCulling;
    start.apply();

    const GLfloat eyePoint[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_POSITION, eyePoint);
    glEnable(GL_LIGHT0);
    if (spotlight)
        glEnable(GL_LIGHT1);
    else
        glDisable(GL_LIGHT1);

    starfieldAlpha = 1.0f;
    slowLinesDue = statistics.addPass(dt, currentQuality, minQuality, qualityLocked) || slowLinesDue;
    if (slowLinesDue) {
        hud.rebuildSlowLines(*this);
        slowLinesDue = false;
    }

    if (!camera)
        return;
    C3DBase* nearest = system.nearestBody(camera.get());
    if (nearest) {
        hud.setNearestLine(*nearest, nearest->distanceTo(camera.get()), *camera);
        const auto* planet = dynamic_cast<const NyPlanet*>(nearest);
        if (planet && planet->hasAtmosphere)
            starfieldAlpha =
                starfieldAlphaInAtmosphere(planet->worldPosition(), camera->worldPosition(), planet->radius,
                                           planet->atmosphereRange, planet->type == NyPlanet::Sun);
    }

    refreshFrameContext();
    const Vector3d offset = camera->frame.eyeOffset;
    camera->position += offset;
    if (starfield)
        starfield->draw(camera.get());
    system.draw(camera.get());
    if (player && showModel)
        player->draw(camera.get());
    camera->position -= offset;

    auto* body = dynamic_cast<LODObject*>(nearest);
    hud.setTriangleLine(system.drawCount, body ? body->lodMin(camera.get()) : 0, markLevel);
    hud.setSunLine(*camera, player.get());
    // Rate and speed keep the last second's figures but say at once what a
    // key changed (fog, quality lock, a stop).
    if (!hud.rate.empty())
        hud.rebuildSlowLines(*this);
    hud.attitude.reset();
    if (const C3DBase* ground = groundBody()) {
        const Attitude a = attitudeOf(camera->orientationIn(nullptr), camera->worldPosition() - ground->worldPosition(),
                                      ground->orientationIn(nullptr).axisY());
        hud.attitude = HeadsUpDisplay::AttitudeShown{a.pitch, a.roll, a.heading};
    }
    hud.draw(font, showInfo, stereo);
}

C3DBase* NyGameEngine::groundBody()
{
    if (player && player->parent)
        return groundBodyOf(*player->parent);
    if (camera)
        if (C3DBase* nearest = system.nearestBody(camera.get()))
            return groundBodyOf(*nearest);
    return nullptr;
}

void NyGameEngine::levelPlayer()
{
    const C3DBase* ground = groundBody();
    if (!player || !ground)
        return;
    setWorldOrientation(*player,
                        levelled(player->orientationIn(nullptr), player->worldPosition() - ground->worldPosition()));
}

void NyGameEngine::setProjection()
{
    ProjectionSettings s;
    s.fieldOfView = fieldOfView;
    s.viewWidth = viewWidth > 0 ? viewWidth : 1;
    s.viewHeight = viewHeight > 0 ? viewHeight : 1;
    s.screenDistance = screenDistance;
    s.eyeSeparation = eyeSeparation;
    s.eye = currentEye;
    s.farRange = farProjection == 1;
    if (!s.farRange) {
        GLint bits = 24;
        glGetIntegerv(GL_DEPTH_BITS, &bits);
        s.depthBits = bits;
    }
    const FrustumBounds f = projectionFrustum(s);
    glFrustum(f.left, f.right, f.bottom, f.top, f.zNear, f.zFar);
}

FrameContext NyGameEngine::frameContext()
{
    FrameContext f;
    f.quality = currentQuality;
    f.markLevel = markLevel;
    f.julianDate = julianDate;
    f.texturing = texturing;
    f.backfaceCulling = backfaceCulling;
    f.wireframe = wireframe;
    f.fogEnabled = fogEnabled;
    f.fogDistance = fogDistance;
    f.spotlight = spotlight;
    f.bodyUpdates = bodyUpdates;
    f.starfieldAlpha = starfieldAlpha;
    // The eye sits half the separation left or right along the camera's own x axis.
    if (camera)
        f.eyeOffset = camera->orientation.axisX().normalized() * eyeOffset(currentEye, eyeSeparation);
    // After the scene only the player's model is drawn against its depth:
    // twice its size (four bounding radii) around it holds any model's corners.
    f.laterDrawReach = 0.0;
    if (player && showModel)
        f.laterDrawReach = camera ? (player->worldPosition() - camera->worldPosition()).length() +
                f.eyeOffset.length() + 4.0 * std::fabs(player->boundingRadius)
                                  : std::numeric_limits<double>::infinity();
    f.refreshFrustum = [this] { updateCameraFrustum(); };
    f.useNearRange = [this] {
        farProjection = 0;
        setProjection();
    };
    f.showLoading = showLoadingMessage;
    return f;
}

void NyGameEngine::refreshFrameContext()
{
    if (camera)
        camera->frame = frameContext();
}

void NyGameEngine::updateCameraFrustum()
{
    if (!camera)
        return;
    C3DCamera& c = *camera;
    const double aspect = viewHeight > 0 ? double(viewWidth) / double(viewHeight) : 1.0;
    c.fovY = fieldOfView;
    c.fovX = horizontalFieldOfView(fieldOfView, aspect);
    c.frustumTest = frustumCulling;
    c.frustumApex = c.worldPosition();
    const CDoubleQuaternion q = c.orientationIn(nullptr);
    c.forward = q.backward().normalized();
    c.up = q.axisY().normalized();
    c.right = q.axisX().normalized();
    // Half-angles widened by half a degree, so objects at the edge are not cut early.
    const double h = (c.fovX + 1.0) * std::numbers::pi / 360.0;
    const double v = (c.fovY + 1.0) * std::numbers::pi / 360.0;
    c.planeNormals[0] = c.forward;
    c.planeNormals[1] = (c.forward + c.right / std::tan(h)).normalized();
    c.planeNormals[2] = (c.forward - c.right / std::tan(h)).normalized();
    c.planeNormals[3] = (c.forward - c.up / std::tan(v)).normalized();
    c.planeNormals[4] = (c.forward + c.up / std::tan(v)).normalized();
}


void NyGameEngine::requestCapture()
{
    if (context)
        capturePending = true;
    else
        captureFrame();
}

int NyGameEngine::lastSavedFrameNumber()
{
    int last = 0;
    const QStringList names =
        QDir::current().entryList({"frame[0-9][0-9][0-9].jpg", "frame[0-9][0-9][0-9].jps"}, QDir::Files);
    for (const QString& name : names)
        last = std::max(last, name.mid(5, 3).toInt());
    return last;
}

void NyGameEngine::captureFrame()
{
    // Continue after a previous run's frames instead of overwriting them.
    captureCount = std::max(captureCount, lastSavedFrameNumber());
    ++captureCount;
    noticeClock.start();
    if (captureCount > 999) {
        hud.notice = "No frame saved: frame999 is the last number";
        return;
    }
    char name[32];
    std::snprintf(name, sizeof name, stereo ? "frame%03d.jps" : "frame%03d.jpg", captureCount);
    // Picture sizes in multiples of 8 suit the JPEG blocks and the row alignment.
    const int w = surfaceWidth / 8 * 8;
    const int h = surfaceHeight / 8 * 8;
    CImage picture;
    if (!picture.allocate(w, h, GL_RGB)) {
        hud.notice = std::string("Could not save ") + name;
        return;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, picture.pixels);
    const bool written = picture.writeJPEG(name, 80);
    picture.release();
    hud.notice = (written ? std::string("Saved ") : std::string("Could not save ")) +
        QDir::current().absoluteFilePath(name).toStdString();
}
