#pragma once
// A scene object that can be flown: a forward speed, the step that Up adds to
// it, and keyboard and mouse steering.
#include "scene/C3DBase.h"

#include <Qt>

class QMouseEvent;

class C3DObject : public C3DBase {
public:
    // Metres per second along the viewing direction (negative: backwards).
    double speed = 0.0;
    // Metres per second added to speed by one press of Up.
    double acceleration = 0.0;

    // Steering modes for move().
    enum MoveMode {
        Translate = 1, // position += viewing direction · amount (metres)
        Yaw = 2, // turn about the own y axis (radians)
        Pitch = 3, // turn about the own x axis (radians)
        Zoom = 4, // position *= amount: towards or away from the parent's origin
        Roll = 5, // turn about the viewing axis (radians)
    };

    // Moves or turns the object in its own frame; unknown modes change nothing.
    // The orientation is renormalised after every call.
    void move(int mode, double amount);

    // Two kinds of event steer the object:
    //  - a key press (QEvent::KeyPress, a QKeyEvent): Space stops, 1 … 9 and 0 pick
    //    the acceleration step, Up adds it to speed, Down halves a forward speed
    //    or else subtracts the step, + and − zoom by 0.99 and 1/0.99;
    //  - a mouse move made by the engine (QEvent::MouseMove, a QMouseEvent), NOT
    //    the one the toolkit delivered: its position() carries the pointer
    //    movement (dx, dy) = previous − current position in pixels, and its
    //    buttons() the buttons held. Left button: yaw by dx · 0.01, then pitch by
    //    dy · 0.01; otherwise right button: roll by −dx · 0.01; no button: nothing.
    //    steeringMouseEvent() builds such an event.
    // Anything else, and a null event, is ignored.
    void handleInput(QEvent* event) override;

    // The mouse-move event handleInput expects, carrying the movement (dx, dy)
    // and the button state.
    static QMouseEvent steeringMouseEvent(double dx, double dy, Qt::MouseButtons buttons);
};
