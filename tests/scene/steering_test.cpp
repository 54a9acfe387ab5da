// Steering: move modes, key presses and the engine's mouse-move events.
#include "scene/C3DObject.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;

void expectNear(const Vector3d& actual, const Vector3d& expected, double tol = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// Same rotation: q and −q are the same orientation.
void expectSameRotation(const CDoubleQuaternion& a, const CDoubleQuaternion& b, double tol = 1e-12)
{
    // For unit quaternions the absolute dot product is 1 exactly when they are equal or opposite.
    const double d = std::abs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    EXPECT_NEAR(d, 1.0, tol) << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
                             << b.y << ", " << b.z << ", " << b.w << ")";
}

CDoubleQuaternion turn(Vector3d axis, double angle)
{
    return CDoubleQuaternion::fromAxisAngle(axis.normalized(), angle);
}

void press(C3DObject& o, int key, QEvent::Type type = QEvent::KeyPress)
{
    // Builds an event of the given type, a key press unless told otherwise, with no modifiers, and
    // hands it over by address.
    QKeyEvent event(type, key, Qt::NoModifier);
    o.handleInput(&event);
}

void drag(C3DObject& o, double dx, double dy, Qt::MouseButtons buttons)
{
    // Uses the same event factory that the engine uses for steering, so the test covers its fields
    // as well as handleInput.
    QMouseEvent event = C3DObject::steeringMouseEvent(dx, dy, buttons);
    o.handleInput(&event);
}

} // namespace

TEST(Move, ModesFromTheIdentity)
{
    struct Case {
        const char* what;
        int mode;
        double amount;
        Vector3d position; // expected
        // backward() is used as the viewing direction; it starts as (0, 0, −1) at the identity
        // orientation.
        Vector3d viewing; // expected backward()
        Vector3d up; // expected axisY()
    };
    const Vector3d start(10, 0, 0);
    // Mode 1 moves along the viewing direction, 2 yaws about y, 3 pitches about x, 4 scales the
    // position, and 5 rolls about −z. Any other mode changes nothing. For example, zoom 0.99 takes
    // (10, 0, 0) to (9.9, 0, 0), and the zoom-out factor is 1/0.99.
    const Case cases[] = {
        {"translate forward", 1, 5.0, {10, 0, -5}, {0, 0, -1}, {0, 1, 0}},
        {"translate backward", 1, -2.0, {10, 0, 2}, {0, 0, -1}, {0, 1, 0}},
        {"yaw left", 2, pi / 2, start, {-1, 0, 0}, {0, 1, 0}},
        {"pitch up", 3, pi / 2, start, {0, 1, 0}, {0, 0, 1}},
        {"zoom in", 4, 0.99, {9.9, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"zoom out", 4, 1.0101010101010102, {10.101010101010102, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"roll", 5, pi / 2, start, {0, 0, -1}, {1, 0, 0}},
        {"mode 0", 0, 1.0, start, {0, 0, -1}, {0, 1, 0}},
        {"mode 6", 6, 1.0, start, {0, 0, -1}, {0, 1, 0}},
        {"negative mode", -1, 1.0, start, {0, 0, -1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DObject o;
        o.position = start;
        o.move(c.mode, c.amount);
        expectNear(o.position, c.position);
        expectNear(o.orientation.backward(), c.viewing);
        expectNear(o.orientation.axisY(), c.up);
    }
}

TEST(Move, ZoomAtTheParentOriginChangesNothing)
{
    C3DObject o;
    // Scaling the zero vector leaves it zero, whatever the factor.
    o.move(4, 0.99);
    EXPECT_EQ(o.position, Vector3d());
    o.move(4, 1.0101010101010102);
    EXPECT_EQ(o.position, Vector3d());
}

TEST(Move, TurnsAreAboutTheObjectsOwnAxes)
{
    // From an arbitrary orientation, each turn equals a right-multiplied rotation
    // about the corresponding local axis.
    const CDoubleQuaternion start = turn({0.3, -1, 0.6}, 1.3);
    struct Case {
        int mode;
        Vector3d localAxis;
    };
    const Case cases[] = {{2, {0, 1, 0}}, {3, {1, 0, 0}}, {5, {0, 0, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        C3DObject o;
        o.orientation = start;
        o.move(c.mode, 0.4);
        // A right-multiplied turn rotates about the object's own axis, not the parent's axis.
        expectSameRotation(o.orientation, start * turn(c.localAxis, 0.4));
    }
    // Translation follows the current viewing direction.
    C3DObject o;
    o.orientation = start;
    o.move(1, 7.0);
    // The translation follows start.backward(), not the parent's −z.
    expectNear(o.position, start.backward() * 7.0);
}

TEST(Move, EveryCallRenormalisesTheOrientation)
{
    // Mode 9 is included too, so even an unknown mode renormalises. Starting from squared norm 4,
    // every call must bring it back to 1.
    for (int mode : {1, 2, 3, 4, 5, 9}) {
        SCOPED_TRACE(mode);
        C3DObject o;
        o.orientation = {0.0, 0.0, 0.0, 2.0};
        o.move(mode, 0.0);
        EXPECT_NEAR(o.orientation.normSquared(), 1.0, 1e-15);
    }
    C3DObject o;
    // 10000 turns cycling through modes 2 to 5 must not let rounding drift the norm.
    for (int i = 0; i < 10000; ++i)
        o.move(2 + i % 4, 0.0123);
    EXPECT_NEAR(o.orientation.normSquared(), 1.0, 1e-14);
}

TEST(HandleInput, DigitsChooseTheAccelerationStep)
{
    struct Case {
        int key;
        double acceleration;
    };
    // Keys 1 to 9 set the step to 0.1 times successive powers of ten, from 0.1 up to 1e7, and 0
    // sets 3e8. None of them touch the speed.
    const Case cases[] = {
        {Qt::Key_1, 0.1},        {Qt::Key_2, 1.0},         {Qt::Key_3, 10.0},     {Qt::Key_4, 100.0},
        {Qt::Key_5, 1000.0},     {Qt::Key_6, 10000.0},     {Qt::Key_7, 100000.0}, {Qt::Key_8, 1000000.0},
        {Qt::Key_9, 10000000.0}, {Qt::Key_0, 300000000.0},
    };
    for (const Case& c : cases) {
        C3DObject o;
        o.speed = 42.0;
        press(o, c.key);
        EXPECT_EQ(o.acceleration, c.acceleration) << "key " << c.key;
        EXPECT_EQ(o.speed, 42.0);
    }
}

TEST(HandleInput, SpeedSequences)
{
    struct Case {
        const char* what;
        double speed;
        double acceleration;
        std::vector<int> keys;
        std::vector<double> speeds; // after each key
    };
    // Down halves a positive speed, but at zero or below it subtracts the step. Up always adds the
    // step and Space sets the speed to zero. In the digit case, 3 sets a step of 10, Up twice
    // gives 20, 0 sets a step of 3e8, and a further Up gives 300000020.
    const Case cases[] = {
        {"Down halves a forward speed",
         8,
         10,
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
         {4, 2, 1, 0.5}},
        {"Down from standstill backs up", 0, 10, {Qt::Key_Down, Qt::Key_Down}, {-10, -20}},
        {"Up adds the step", -20, 10, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, {-10, 0, 10}},
        {"digit then Up", 0, 0, {Qt::Key_3, Qt::Key_Up, Qt::Key_Up, Qt::Key_0, Qt::Key_Up}, {0, 10, 20, 20, 300000020}},
        {"Space stops", 1234.5, 10, {Qt::Key_Space, Qt::Key_Down}, {0, -10}},
        {"other keys do nothing", 5, 10, {Qt::Key_A, Qt::Key_Left, Qt::Key_Escape}, {5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DObject o;
        o.speed = c.speed;
        o.acceleration = c.acceleration;
        for (size_t i = 0; i < c.keys.size(); ++i) {
            press(o, c.keys[i]);
            EXPECT_DOUBLE_EQ(o.speed, c.speeds[i]) << "after key " << i;
        }
    }
}

TEST(HandleInput, PlusAndMinusZoom)
{
    C3DObject o;
    o.position = {100, 0, -50};
    press(o, Qt::Key_Plus);
    // Plus scales the position by 0.99, giving (99, 0, −49.5). Minus divides by 0.99, so one Minus
    // restores the original and a second one moves it farther out.
    expectNear(o.position, {99, 0, -49.5});
    press(o, Qt::Key_Minus);
    expectNear(o.position, {100, 0, -50});
    press(o, Qt::Key_Minus);
    expectNear(o.position, {100 / 0.99, 0, -50 / 0.99});
}

TEST(HandleInput, OnlyKeyPressesAndMouseMovesSteer)
{
    C3DObject o;
    o.speed = 3.0;
    o.acceleration = 1.0;
    press(o, Qt::Key_Up, QEvent::KeyRelease);
    press(o, Qt::Key_Space, QEvent::ShortcutOverride);
    // A null event must be accepted and ignored.
    o.handleInput(nullptr);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    o.handleInput(&click);
    // A key release, a shortcut override, a null event and a button press must all leave both
    // speed and orientation unchanged.
    EXPECT_EQ(o.speed, 3.0);
    EXPECT_EQ(o.orientation, CDoubleQuaternion());
}

TEST(HandleInput, MouseDrags)
{
    const double dx = 12.0;
    const double dy = -7.0;
    struct Case {
        const char* what;
        Qt::MouseButtons buttons;
        CDoubleQuaternion expected;
    };
    // Turns are 0.01 rad per unit of movement. When both left and right are held, left takes
    // precedence. Right rolls about −z by −dx·0.01, and other buttons do nothing.
    const Case cases[] = {
        // Yaw by dx · 0.01 first, then pitch by dy · 0.01 about the turned x axis.
        {"left: yaw then pitch", Qt::LeftButton, turn({0, 1, 0}, dx * 0.01) * turn({1, 0, 0}, dy * 0.01)},
        {"left wins over right", Qt::LeftButton | Qt::RightButton,
         turn({0, 1, 0}, dx * 0.01) * turn({1, 0, 0}, dy * 0.01)},
        {"right: roll", Qt::RightButton, turn({0, 0, -1}, -dx * 0.01)},
        {"no button: nothing", Qt::NoButton, CDoubleQuaternion()},
        {"middle button: nothing", Qt::MiddleButton, CDoubleQuaternion()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C3DObject o;
        o.position = {1, 2, 3};
        drag(o, dx, dy, c.buttons);
        expectSameRotation(o.orientation, c.expected);
        // Dragging turns the object but never moves it.
        EXPECT_EQ(o.position, Vector3d(1, 2, 3));
    }
}

TEST(HandleInput, SteeringMouseEventCarriesMovementAndButtons)
{
    // The movement is carried as the event position. button() is NoButton because a move has no
    // triggering button, while buttons() carries what is held.
    const QMouseEvent e = C3DObject::steeringMouseEvent(-3.0, 4.0, Qt::RightButton);
    EXPECT_EQ(e.type(), QEvent::MouseMove);
    EXPECT_EQ(e.position(), QPointF(-3.0, 4.0));
    EXPECT_EQ(e.buttons(), Qt::MouseButtons(Qt::RightButton));
    EXPECT_EQ(e.button(), Qt::NoButton);
}
