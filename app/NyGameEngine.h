#pragma once
// The OpenGL view in which the whole simulation lives: it owns the scene, the
// display settings the keyboard changes, the simulated clock and the frame cycle.
//
// It is a QWindow with its own QOpenGLContext (compatibility profile), embedded in
// the main window's frame through a window container. Owning the context lets the
// engine decide when to swap, so loading screens show in the middle of loadWorld.
//
// The frame itself (advanceFrame, then renderFrame) only needs a current context:
// tests and tools run it in an offscreen surface with a chosen dt.
#include "app/FrameStatistics.h"
#include "app/HeadsUpDisplay.h"
#include "scene/FrameContext.h"
#include "support/GLFont.h"
#include "system/NySolarSystem.h"

#include <QElapsedTimer>
#include <QSize>
#include <QWindow>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include <functional>

class C3DCamera;
class C3DObject;
class QOpenGLContext;
class Starfield;

class NyGameEngine : public QWindow {
    Q_OBJECT
public:
    explicit NyGameEngine(QWindow* parent = nullptr);
    ~NyGameEngine() override;

    // The frame cycle, with the context current.
    virtual void initializeGL();
    virtual void resizeGL(int w, int h);
    virtual void paintGL();
    virtual void loadWorld();
    void advanceFrame(int dt);
    void renderFrame(int dt);
    void setProjection();
    void updateCameraFrustum();
    // The frame context of the current pass: the settings the world reads, the
    // eye offset, and the hooks back into the engine (frustum, near range,
    // loading screen). refreshFrameContext hands it to the camera.
    FrameContext frameContext();
    void refreshFrameContext();

    // Engine keys (Escape, display settings, clock, projection, capture). Returns
    // false for keys that belong to the steering target.
    bool handleEngineKey(int key, bool shift);
    // The object that keys and drags steer: the camera in look-around mode, else
    // the camera's parent (the player).
    C3DObject* steeringTarget() const;
    // F2: in the window the frame is saved once it is drawn and before it is
    // swapped (after a swap the back buffer's content is undefined on
    // page-flipping drivers); without a window the current frame is saved now.
    void requestCapture();
    // Saves what the current draw buffer holds as the next numbered picture,
    // numbered after the frames already in the working directory, and says on
    // the heads-up display which file was written.
    void captureFrame();
    // The highest number of a "frameNNN.jpg" or "frameNNN.jps" file in the
    // working directory, 0 if there is none.
    static int lastSavedFrameNumber();

    // The body whose ground the jet flies over: the one it rides with, else
    // the nearest; null in an empty system.
    C3DBase* groundBody();
    // Key N: wings level and the nose on the horizon, heading kept.
    void levelPlayer();
    // Keys + and -: the player a tenth of its height above the ground nearer
    // (or the same step back). False when the keys steer something else (the
    // camera in look-around mode) or there is no ground.
    bool zoomOverGround(bool in);

    // Shows what has been drawn so far (loading screens). Only the window's own
    // context has a screen to swap to; offscreen callers get a no-op.
    void swapBuffers();

    static const std::array<const char*, 6> qualityNames;

    // Settings and state (see the key table for what changes them).
    bool worldLoaded = false;
    // True while loadWorld runs: frames and a second load wait for it.
    bool loading = false;
    // Escape pressed while loading: the rest of the world is not built.
    bool quitWhileLoading = false;
    QElapsedTimer frameTimer;
    double julianDate = 2451545.0;
    double timeSpeedup = 100.0;
    double fieldOfView = 45.0;
    int viewWidth = 0;
    int viewHeight = 0;
    int currentEye = 0;
    int farProjection = 1;
    float starfieldAlpha = 1.0f;
    bool wireframe = false;
    bool groundCollision = true;
    bool fogEnabled = true;
    float fogDistance = 40000.0f;
    bool spotlight = false;
    bool texturing = true;
    bool backfaceCulling = true;
    bool bodyUpdates = true;
    bool qualityLocked = false;
    bool showInfo = true;
    // The colour of empty space behind everything (tests look for holes in another).
    float clearColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool lookAround = false;
    bool showModel = false;
    bool frustumCulling = true;
    bool showHelp = false;
    bool stereo = false;
    double eyeSeparation = 0.1;
    double screenDistance = 4.0;
    int markLevel = 0;
    int currentQuality = 0;
    int minQuality = 0;
    int captureCount = 0;

    GLFont font;
    NySolarSystem system;
    std::unique_ptr<Starfield> starfield;
    std::unique_ptr<C3DCamera> camera;
    std::unique_ptr<C3DObject> player;

    int mouseX = 0;
    int mouseY = 0;

    // The world's main configuration (--world names another).
    QString worldFile = QStringLiteral("Data/xml/config.xml");
    // Called after each drawn scene frame, before the swap, with the context
    // current (the --screenshot run reads the picture there).
    std::function<void()> frameDrawn;

    // Shown when the player's model cannot be read; a modal message box by
    // default (tests replace it).
    std::function<void()> reportInvalidModel;

    // Pixel size of the drawing surface (the window, or an offscreen target).
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    // Desktop size shown on the heads-up display; the real screen's unless set.
    std::optional<QSize> desktopSizeOverride;
    // Frames drawn and whether the slow heads-up lines were due in the last one.
    FrameStatistics statistics;
    bool slowLinesDue = false;
    // A capture waiting for the end of the frame being drawn.
    bool capturePending = false;
    // How long the last capture notice has been shown.
    QElapsedTimer noticeClock;
    // The heads-up lines, kept between frames.
    HeadsUpDisplay hud;

public slots:
    void animate();

protected:
    bool event(QEvent* e) override;
    void exposeEvent(QExposeEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void renderNow();
    // Lets the window answer (repaint requests, Escape) in the middle of loading.
    void pumpEventsWhileLoading();
    void runPass(int pass, int dt);
    QSize desktopSize() const;

    QOpenGLContext* context = nullptr;
    bool glInitialized = false;
    bool glUnavailable = false; // no context could be made: the program is ending
    bool autoSwap = true;
};
