#include "scene/C3DBase.h"

#include <algorithm>
#include <cmath>

C3DBase::~C3DBase() = default;

void C3DBase::handleInput(QEvent*)
{
}

void C3DBase::update(C3DCamera*)
{
}

void C3DBase::draw(C3DCamera*)
{
}

double C3DBase::distanceTo(C3DBase* other)
{
    return (worldPosition() - other->worldPosition()).length() - other->boundingRadius - boundingRadius;
}

const C3DBase* C3DBase::commonAncestor(const C3DBase* a, const C3DBase* b)
{
    if (!a || !b)
        return nullptr;
    std::vector<const C3DBase*> chainA;
    std::vector<const C3DBase*> chainB;
    for (const C3DBase* o = a; o; o = o->parent)
        chainA.push_back(o);
    for (const C3DBase* o = b; o; o = o->parent)
        chainB.push_back(o);
    // Walk down from the roots; the last entry both chains share is the answer.
    const C3DBase* common = nullptr;
    auto ia = chainA.rbegin();
    auto ib = chainB.rbegin();
    for (; ia != chainA.rend() && ib != chainB.rend() && *ia == *ib; ++ia, ++ib)
        common = *ia;
    return common;
}

Vector3d C3DBase::toAncestor(const Vector3d& p, const C3DBase* A) const
{
    Vector3d q = p;
    for (const C3DBase* o = this; o != A; o = o->parent) {
        q = o->orientation.rotate(q) + o->position;
        if (!o->parent)
            break;
    }
    return q;
}

CDoubleQuaternion C3DBase::orientationIn(const C3DBase* A) const
{
    if (this == A)
        return CDoubleQuaternion::identity();
    if (parent == A || !parent)
        return orientation;
    return CDoubleQuaternion::multiply(parent->orientationIn(A), orientation);
}

Matrix4d C3DBase::relativeMatrix(const C3DBase* other) const
{
    const C3DBase* L = commonAncestor(this, other);
    Matrix4d M = rotationIn(L);
    M.setTranslation(positionIn(L) - other->positionIn(L));
    return M;
}

Matrix4d C3DBase::placementMatrix(const C3DBase* observer) const
{
    // The far depth range ends at kFarDistance, but bodies can be light-hours
    // away. Beyond kCompressionStart an object is moved closer along its true
    // direction and shrunk by the same factor, so it keeps its apparent size.
    // Up to distance T that is exact; beyond T the object stops shrinking, so a
    // body never looks smaller than 1/1000 radian in radius once T exceeds the
    // far distance. Compressed distances grow with the true ones below T, which
    // keeps the depth order of compressed objects.
    Matrix4d M = relativeMatrix(observer);
    const Vector3d d = M.translation();
    const double r = d.length();
    if (r <= kCompressionStart)
        return M;

    const double T = std::max(kFarDistance, 1000.0 * boundingRadius);
    const Vector3d n = d / r;
    double compressed;
    double f;
    if (r < T) {
        compressed = kCompressionStart * (2.0 - std::exp((kCompressionStart - r) / T));
        f = compressed / r;
    } else {
        compressed = kFarDistance;
        f = kFarDistance / T;
    }
    M.setTranslation(n * compressed);
    M.scaleRotation(f);
    return M;
}
