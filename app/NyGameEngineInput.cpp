// Keyboard and mouse in the engine view: display settings, the clock and the
// projection are the engine's; everything else steers the player (or the camera
// in look-around mode).
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "app/NyVelmora.h"
#include "scene/C3DCamera.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>

#include <GL/gl.h>
#include <algorithm>

C3DObject* NyGameEngine::steeringTarget() const
{
    if (lookAround)
        return camera.get();
    if (camera && camera->parent)
        return static_cast<C3DObject*>(camera->parent);
    return nullptr;
}

bool NyGameEngine::handleEngineKey(int key, bool shift)
{
    switch (key) {
    case Qt::Key_Escape:
        QApplication::exit(0);
        break;
    case Qt::Key_B:
        backfaceCulling = !backfaceCulling;
        break;
    case Qt::Key_C:
        lookAround = !lookAround;
        break;
    case Qt::Key_D:
        screenDistance += shift ? -0.1 : 0.1;
        if (screenDistance > 10.0)
            screenDistance = 10.0;
        if (screenDistance < 0.1)
            screenDistance = 0.1;
        break;
    case Qt::Key_E:
        eyeSeparation += shift ? -0.01 : 0.01;
        if (eyeSeparation > 1.0)
            eyeSeparation = 1.0;
        if (eyeSeparation < 0.02)
            eyeSeparation = 0.02;
        break;
    case Qt::Key_F:
        if (!fogEnabled) {
            fogEnabled = true;
            fogDistance = 625.0f;
        } else if (fogDistance > 80000.0f) {
            fogEnabled = false;
        } else {
            fogDistance *= 2.0f;
        }
        break;
    case Qt::Key_G:
        markLevel = (markLevel + 1) % 24;
        break;
    case Qt::Key_H:
    case Qt::Key_F1:
        showHelp = !showHelp;
        break;
    case Qt::Key_I:
        showInfo = !showInfo;
        break;
    case Qt::Key_L:
        spotlight = !spotlight;
        break;
    case Qt::Key_M:
        showModel = !showModel;
        break;
    case Qt::Key_N:
        levelPlayer();
        break;
    case Qt::Key_P:
        qualityLocked = !qualityLocked;
        break;
    case Qt::Key_Q:
        minQuality = std::clamp(minQuality + (shift ? -1 : 1), 0, 5);
        break;
    case Qt::Key_R:
        if (camera) {
            camera->orientation = CDoubleQuaternion();
            camera->position = Vector3d(0.0, 0.0, 2.0 * (player ? player->boundingRadius : 1.0));
            camera->speed = 0.0;
        }
        break;
    case Qt::Key_S:
        stereo = !stereo;
        break;
    case Qt::Key_T:
        texturing = !texturing;
        break;
    case Qt::Key_U:
        bodyUpdates = !bodyUpdates;
        break;
    case Qt::Key_V:
        frustumCulling = !frustumCulling;
        break;
    case Qt::Key_W:
        wireframe = !wireframe;
        if (context)
            context->makeCurrent(this);
        if (QOpenGLContext::currentContext())
            glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
        break;
    case Qt::Key_Z:
        timeSpeedup *= shift ? 0.1 : 10.0;
        if (timeSpeedup > 1000000.0)
            timeSpeedup = 1000000.0;
        if (timeSpeedup < 0.01)
            timeSpeedup = 0.01;
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        fieldOfView += key == Qt::Key_PageUp ? -5.0 : 5.0;
        if (fieldOfView < 10.0)
            fieldOfView = 10.0;
        if (fieldOfView > 90.0)
            fieldOfView = 90.0;
        break;
    case Qt::Key_F2:
        requestCapture();
        break;
    case Qt::Key_F11:
        // The whole main window: in stereo each eye then gets half the screen.
        if (mainWindow)
            mainWindow->toggleFullScreen();
        break;
    default:
        return false;
    }
    return true;
}

bool NyGameEngine::zoomOverGround(bool in)
{
    C3DBase* ground = groundBody();
    if (!player || !ground || steeringTarget() != player.get())
        return false;
    // A tenth of the height per press towards the ground, the inverse step
    // away from it: a fixed share of the distance to the centre would be
    // tens of kilometres near a planet and dig into the ground from low up.
    const double height = std::max(ground->distanceTo(player.get()), 1.0);
    const double step = in ? -0.1 * height : height / 9.0;
    const Vector3d outward = (player->worldPosition() - ground->worldPosition()).normalized();
    const Vector3d inParent =
        player->parent ? player->parent->orientationIn(nullptr).inverse().rotate(outward) : outward;
    player->position += inParent * step;
    return true;
}

void NyGameEngine::keyPressEvent(QKeyEvent* e)
{
    // Half a world has no player to steer; only Escape counts while loading.
    if (loading) {
        if (e->key() == Qt::Key_Escape) {
            quitWhileLoading = true;
            QApplication::exit(0);
        }
        return;
    }
    if (handleEngineKey(e->key(), e->modifiers().testFlag(Qt::ShiftModifier)))
        return;
    if (showHelp)
        return;
    if ((e->key() == Qt::Key_Plus || e->key() == Qt::Key_Minus) && zoomOverGround(e->key() == Qt::Key_Plus))
        return;
    if (C3DObject* target = steeringTarget())
        target->handleInput(e);
}

void NyGameEngine::mousePressEvent(QMouseEvent* e)
{
    mouseX = int(e->position().x());
    mouseY = int(e->position().y());
}

void NyGameEngine::mouseReleaseEvent(QMouseEvent*)
{
}

void NyGameEngine::mouseMoveEvent(QMouseEvent* e)
{
    if (loading)
        return;
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    // Steering reads the movement, not the position: previous minus current.
    const QPointF movement(mouseX - x, mouseY - y);
    QMouseEvent moved(QEvent::MouseMove, movement, movement, Qt::NoButton, e->buttons(), e->modifiers());
    mouseX = x;
    mouseY = y;
    if (showHelp)
        return;
    if (C3DObject* target = steeringTarget())
        target->handleInput(&moved);
}
