#pragma once
// The base of everything in the world: a node in a tree of local frames.
//
// Each object keeps its orientation and position relative to its parent, in
// doubles. Positions of two objects are only ever combined in their lowest
// common frame, so the large coordinates of a solar system cancel before they
// meet the small ones of a camera a few metres above the grass.
//
// Frames: A in the conversions below is an ancestor of this object (the object
// itself counts) or null; null means the root of this object's own chain.
#include "scene/CDoubleQuaternion.h"
#include "scene/Matrix4d.h"
#include "scene/Vector3d.h"

#include <cstdint>
#include <string>
#include <vector>

class C3DCamera;
class QEvent;

class C3DBase {
public:
    // Rotation from this object's frame into its parent's frame.
    CDoubleQuaternion orientation;
    // The frame in which position and orientation are given; null for a root.
    // Not owned. Re-parenting does not convert position or orientation: the
    // caller does that.
    C3DBase* parent = nullptr;
    // Origin of this object in the parent's frame, metres.
    Vector3d position;
    // Surface distance to the camera, cached once per frame by the solar system.
    double lastDistance = 0.0;
    std::string name;
    // Radius of a sphere about the origin that holds the whole object, metres.
    double boundingRadius = 1.0;
    // Primitives issued by the last draw; containers add their children's.
    std::int32_t drawCount = 0;
    // Objects that belong to this one. Not owned: destroying this object frees
    // the list, not the children.
    std::vector<C3DBase*> children;

    C3DBase() = default;
    // Scene objects are identities in a tree that others point into; copying
    // one would silently duplicate a node, so it is not allowed.
    C3DBase(const C3DBase&) = delete;
    C3DBase& operator=(const C3DBase&) = delete;

    // Virtual slots, in this order: destructor, handleInput, update, draw, distanceTo.
    // The observer of update and draw is always the camera the frame is seen with.
    virtual ~C3DBase();
    // Keyboard and mouse steering; does nothing here (see C3DObject).
    virtual void handleInput(QEvent* event);
    // Per-frame work before drawing; nothing here.
    virtual void update(C3DCamera* observer);
    // Draws the object seen by observer; nothing here.
    virtual void draw(C3DCamera* observer);
    // Gap between the bounding spheres of this object and other (negative when
    // they overlap). other must not be null.
    virtual double distanceTo(C3DBase* other);

    void setName(const std::string& n) { name = n; }
    const std::string& getName() const { return name; }
    void setPosition(const Vector3d& p) { position = p; }
    const Vector3d& getPosition() const { return position; }
    void setParent(C3DBase* p) { parent = p; }
    C3DBase* getParent() const { return parent; }

    // The deepest object that is a or one of its ancestors and also b or one of
    // b's; null if either is null or they live in different trees.
    static const C3DBase* commonAncestor(const C3DBase* a, const C3DBase* b);

    // p, given in this object's frame, expressed in A's frame. If A is not met on
    // the way up the result is in the frame of this object's root.
    Vector3d toAncestor(const Vector3d& p, const C3DBase* A) const;
    // This object's origin in A's frame.
    Vector3d positionIn(const C3DBase* A) const { return toAncestor(Vector3d(), A); }
    Vector3d worldPosition() const { return positionIn(nullptr); }
    // Rotation from this object's frame into A's. A must be an ancestor or null;
    // an A that is neither ends at this object's root, as toAncestor does.
    CDoubleQuaternion orientationIn(const C3DBase* A) const;
    // orientationIn(A) as a matrix.
    Matrix4d rotationIn(const C3DBase* A) const { return orientationIn(A).toMatrix(); }
    // The transposed rotation: maps A's axes into this object's axes.
    Matrix4d inverseRotationIn(const C3DBase* A) const { return rotationIn(A).transposedRotation(); }

    // Maps this object's local coordinates into a frame with the axes of the
    // common ancestor L, centred on other. other must not be null.
    Matrix4d relativeMatrix(const C3DBase* other) const;
    // relativeMatrix(observer), with objects beyond 8 000 km pulled closer and
    // shrunk by the same factor so they fit the far depth range (see the .cpp).
    Matrix4d placementMatrix(const C3DBase* observer) const;

    // Far-object compression constants: the end of the far depth range, and the
    // distance from which objects are compressed.
    static constexpr double kFarDistance = 16000000.0;
    static constexpr double kCompressionStart = kFarDistance / 2.0;
};
