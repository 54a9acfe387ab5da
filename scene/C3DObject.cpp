/*
 * Steers a flyable object. move applies one translation, turn or zoom to the position or
 * orientation. handleInput maps key presses onto speed and acceleration, and maps engine-built
 * mouse moves onto move calls. steeringMouseEvent builds the mouse event that handleInput reads,
 * carrying the movement in its position.
 */
#include "scene/C3DObject.h"

#include <QKeyEvent>
#include <QMouseEvent>

void C3DObject::move(int mode, double amount)
{
    // Rotating about the already-rotated axis and multiplying on the left is the
    // same as rotating about the object's own axis.
    auto turn = [this](const Vector3d& axis, double angle) {
        orientation = CDoubleQuaternion::multiply(CDoubleQuaternion::fromAxisAngle(axis, angle), orientation);
    };
    switch (mode) {
    case Translate:
        // backward() is the own −z in the parent's axes, so a positive amount moves the object the
        // way it looks.
        position += orientation.backward() * amount;
        break;
    case Yaw:
        turn(orientation.axisY(), amount);
        break;
    case Pitch:
        turn(orientation.axisX(), amount);
        break;
    case Zoom:
        // Scales about the parent's origin: position (0, 0, 100) with 0.99 becomes (0, 0, 99).
        position *= amount;
        break;
    case Roll:
        turn(orientation.backward(), amount);
        break;
    default:
        break;
    }
    // Runs for every mode, including Translate and Zoom, which leave the orientation as it was.
    orientation.normalize();
}

void C3DObject::handleInput(QEvent* event)
{
    if (!event)
        return;

    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // position() holds the movement, not a pointer location.
        const double dx = mouse->position().x();
        const double dy = mouse->position().y();
        if (mouse->buttons() & Qt::LeftButton) {
            // Two separate calls: the pitch axis is read after the yaw, so pitch turns about the
            // already-yawed x axis.
            move(Yaw, dx * 0.01);
            move(Pitch, dy * 0.01);
        } else if (mouse->buttons() & Qt::RightButton) {
            move(Roll, -dx * 0.01);
        }
        return;
    }

    if (event->type() != QEvent::KeyPress)
        return;

    // One step per press, auto-repeat included: there is no continuous thrust.
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Space:
        speed = 0.0;
        break;
    case Qt::Key_Plus:
        move(Zoom, 0.99);
        break;
    case Qt::Key_Minus:
        // One press of + and one of − return to the same distance up to rounding, since 0.99 ×
        // 1/0.99 = 1.
        move(Zoom, 1.0101010101010102);
        break; // 1 / 0.99
    case Qt::Key_1:
        acceleration = 0.1;
        break;
    case Qt::Key_2:
        acceleration = 1.0;
        break;
    case Qt::Key_3:
        acceleration = 10.0;
        break;
    case Qt::Key_4:
        acceleration = 100.0;
        break;
    case Qt::Key_5:
        acceleration = 1000.0;
        break;
    case Qt::Key_6:
        acceleration = 10000.0;
        break;
    case Qt::Key_7:
        acceleration = 100000.0;
        break;
    case Qt::Key_8:
        acceleration = 1000000.0;
        break;
    case Qt::Key_9:
        acceleration = 10000000.0;
        break;
    case Qt::Key_0:
        acceleration = 300000000.0;
        break; // the speed of light
    case Qt::Key_Up:
        speed += acceleration;
        break;
    case Qt::Key_Down:
        // Braking halves a forward speed; from standstill or reversing it backs up.
        if (speed > 0.0)
            speed *= 0.5;
        else
            speed -= acceleration;
        break;
    default:
        break;
    }
}

QMouseEvent C3DObject::steeringMouseEvent(double dx, double dy, Qt::MouseButtons buttons)
{
    // The movement is passed as both the local and the global position. No single button triggered
    // the event, only the held ones count.
    const QPointF movement(dx, dy);
    return QMouseEvent(QEvent::MouseMove, movement, movement, Qt::NoButton, buttons, Qt::NoModifier);
}
