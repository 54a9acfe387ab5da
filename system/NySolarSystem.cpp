#include "system/NySolarSystem.h"

#include "bodies/LODObject.h"
#include "bodies/LoadingAnswer.h"
#include "bodies/NyPlanet.h"
#include "bodies/NyRing.h"
#include "scene/C3DCamera.h"
#include "scene/Modelview.h"
#include "system/NyStar.h"
#include "support/GLState.h"
#include "support/XmlFile.h"
#include "support/MathConstants.h"
#include "support/DebugLog.h"

#include <QDomElement>
#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Terrain at this patch level and finer is drawn only in the near pass.
constexpr std::int32_t kNearLevel = LODObject::nearLevel;
// A body at least this far away is never the nearest.
constexpr double kFarThreshold = 1e80;

// Turns `orientation` about one of its own current axes (given in the parent's
// frame) by `angle`: the rotation is multiplied on from the left.
void rotateAbout(CDoubleQuaternion& orientation, const Vector3d& axis, double angle)
{
    orientation = CDoubleQuaternion::fromAxisAngle(axis, angle) * orientation;
}

// t folded into [0, period) for a positive period.
double foldPhase(double t, double period)
{
    double p = t - std::trunc(t / period) * period;
    if (p < 0.0)
        p += period;
    return p;
}

} // namespace

NySolarSystem::NySolarSystem()
{
    name.clear();
    boundingRadius = 1.0;
}

NySolarSystem::~NySolarSystem()
{
    for (C3DBase* body : children)
        delete body;
    children.clear();
}

namespace {

void warnAboutNames(NySolarSystem& system, const std::vector<std::pair<LODObject*, QDomElement>>& made)
{
    // Bodies are found by name (centres, the player's parent, the destination
    // list): a name given twice hides the later body, and a centre that names
    // no body, or the body itself, would otherwise go unnoticed.
    for (std::size_t i = 0; i < made.size(); ++i) {
        LODObject* body = made[i].first;
        const QDomElement& element = made[i].second;
        for (std::size_t k = 0; k < i; ++k) {
            if (made[k].first->name == body->name) {
                XmlFile::warnValue(element, "NAME",
                                   ("a body of this name came before (line " +
                                    std::to_string(made[k].second.lineNumber()) + "); only that one is found by name")
                                       .c_str());
                break;
            }
        }
        if (body->centerName == "none")
            continue;
        const C3DBase* centre = system.findBody(body->centerName);
        if (centre == body) {
            XmlFile::warnValue(element, "CENTER", "a body cannot orbit itself; it orbits the star");
            body->centerName = "none";
        } else if (!centre) {
            XmlFile::warnValue(element, "CENTER", "no body of that name; it orbits the star");
        }
    }
}

} // namespace

std::optional<SolarSystemDescription> NySolarSystem::describe(const QDomElement& element)
{
    if (element.tagName() != QLatin1String("SOLARSYSTEM"))
        return std::nullopt;
    SolarSystemDescription d;
    if (element.hasAttribute(QStringLiteral("NAME")))
        d.name = element.attribute(QStringLiteral("NAME")).toStdString();
    XmlFile::warnLowerCaseNames(element);

    const auto makesBody = [](const QString& tag) {
        return tag == QLatin1String("PLANET") || tag == QLatin1String("STAR") || tag == QLatin1String("RING");
    };
    // Said before building: the first 64 bodies take a while, and the user
    // should not wait for them to learn that the rest will be missing.
    int listed = 0;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        listed += makesBody(child.tagName()) ? 1 : 0;
    if (listed > maxBodies)
        qWarning("%s: more than %d bodies; the last %d are left out", XmlFile::where(element).c_str(), maxBodies,
                 listed - maxBodies);

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (!makesBody(tag)) {
            // Lower-case names were reported above.
            if (tag == tag.toUpper())
                qWarning("%s: unknown element ignored (PLANET, STAR and RING make bodies)",
                         XmlFile::where(child).c_str());
            continue;
        }
        if (static_cast<int>(d.bodies.size()) >= maxBodies)
            break;
        SolarSystemDescription::Body body{SolarSystemDescription::Kind::Planet, child};
        if (tag == QLatin1String("STAR"))
            body.kind = SolarSystemDescription::Kind::Star;
        else if (tag == QLatin1String("RING"))
            body.kind = SolarSystemDescription::Kind::Ring;
        XmlFile::warnLowerCaseNames(child);
        d.bodies.push_back(body);
    }
    return d;
}

void NySolarSystem::buildFromConfig(const QDomElement& element, const FrameContext::LoadingHook& showLoading)
{
    const std::optional<SolarSystemDescription> d = describe(element);
    if (!d)
        return;
    qCDebug(velmoraTrace, "Initializing solar system");
    name = d->name;

    int built = 0;
    std::vector<std::pair<LODObject*, QDomElement>> made;
    // The window also answers inside a body, between its long steps; Escape
    // there is counted before the next body.
    const LoadingAnswer answering([this] {
        if (keepLoading)
            keepLoading();
    });
    for (const SolarSystemDescription::Body& entry : d->bodies) {
        if (keepLoading && !keepLoading()) {
            qWarning("Loading stopped after %d bodies", built);
            break;
        }
        LODObject* body = nullptr;
        switch (entry.kind) {
        case SolarSystemDescription::Kind::Planet:
            body = new NyPlanet;
            break;
        case SolarSystemDescription::Kind::Star:
            body = new NyStar;
            break;
        case SolarSystemDescription::Kind::Ring:
            body = new NyRing;
            break;
        }
        ++built;
        body->showLoading = showLoading;
        body->readConfig(entry.element);
        // A ring without usable radii has no surface; it has said why and stays out.
        if (const auto* ring = dynamic_cast<const NyRing*>(body); ring && !ring->isValid()) {
            delete body;
            continue;
        }
        children.push_back(body);
        made.emplace_back(body, entry.element);
    }
    warnAboutNames(*this, made);

    double largest = 1.0;
    for (C3DBase* child : children) {
        if (const auto* body = dynamic_cast<const LODObject*>(child))
            largest = std::max(largest, body->orbitRadius + body->boundingRadius);
    }
    boundingRadius = largest * 1.1;
}


void NySolarSystem::placeBodies(double T)
{
    for (C3DBase* child : children) {
        auto* body = dynamic_cast<LODObject*>(child);
        if (!body)
            continue;
        body->orientation = CDoubleQuaternion::identity();
        body->position = Vector3d(0.0, 0.0, 0.0);

        if (body->axisAngle != 0.0)
            rotateAbout(body->orientation, body->orientation.axisX(), body->axisAngle);

        const double Y = body->yearDuration;
        if (Y != 0.0) {
            // All orbits lie in the world's X–Z plane and start on +Z at T = 0;
            // a negative period runs the other way.
            const double a = foldPhase(T, std::fabs(Y)) * math::twoPi / Y;
            body->position = Vector3d(std::sin(a) * body->orbitRadius, 0.0, std::cos(a) * body->orbitRadius);
            // Without a day of its own the body keeps one face to its centre.
            if (body->dayDuration == 0.0)
                rotateAbout(body->orientation, body->orientation.axisY(), a);
        }

        const double D = body->dayDuration;
        if (D != 0.0) {
            const double q = foldPhase(std::fabs(T * 24.0), std::fabs(D));
            rotateAbout(body->orientation, body->orientation.axisY(), q * math::twoPi / D);
        }
    }

    // Moons orbit wherever their parent is now. Parents are taken as they
    // stand in list order: a moon listed before its parent sees the parent's
    // own orbit position only.
    for (C3DBase* child : children) {
        auto* body = dynamic_cast<LODObject*>(child);
        if (!body || body->centerName == "none")
            continue;
        // A centre that names no body leaves the orbit around the origin.
        if (const C3DBase* centre = findBody(body->centerName))
            body->position = centre->worldPosition() + body->position;
    }
}

void NySolarSystem::update(C3DCamera* camera)
{
    const FrameContext& frame = frameOf(camera);
    placeBodies(frame.julianDate);
    if (frame.refreshFrustum)
        frame.refreshFrustum();
    if (frame.bodyUpdates) {
        for (C3DBase* child : children)
            child->update(camera);
    }
}

C3DBase* NySolarSystem::findBody(const std::string& bodyName) const
{
    for (C3DBase* child : children) {
        if (child->name == bodyName)
            return child;
    }
    return nullptr;
}

C3DBase* NySolarSystem::nearestBody(C3DBase* object)
{
    C3DBase* nearest = nullptr;
    double best = kFarThreshold;
    for (C3DBase* child : children) {
        const double d = child->distanceTo(object);
        child->lastDistance = d;
        if (d < best) {
            best = d;
            nearest = child;
        }
    }
    return nearest;
}

void NySolarSystem::placeBeside(C3DBase* object, C3DBase* system)
{
    object->position = Vector3d(object->boundingRadius + system->boundingRadius, 0.0, 0.0);
    object->parent = system;
}

bool NySolarSystem::lessByDistance(const C3DBase* a, const C3DBase* b)
{
    return a->lastDistance < b->lastDistance;
}

bool NySolarSystem::lessByName(const C3DBase* a, const C3DBase* b)
{
    return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
}

void NySolarSystem::switchToNearProjection(const FrameContext& frame)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (frame.useNearRange)
        frame.useNearRange();
    glMatrixMode(GL_MODELVIEW);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void NySolarSystem::drawNearPass(C3DBase* nearest, C3DCamera* camera, bool close)
{
    // Counts only what this pass draws: without it the far pass's figure would
    // be added a second time.
    bool drawn = false;
    const auto nearPass = [&] {
        if (auto* body = dynamic_cast<LODObject*>(nearest)) {
            body->nearPass = true;
            if (body->targetLevel <= kNearLevel) {
                body->draw(camera);
                drawn = true;
            }
            body->nearPass = false;
        }
    };
    if (close) {
        switchToNearProjection(camera->frame);
        nearPass();
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
        nearPass();
        switchToNearProjection(camera->frame);
    }
    if (drawn)
        drawCount += nearest->drawCount;
}

void NySolarSystem::draw(C3DCamera* camera)
{
    drawCount = 0;
    const Vector3d centre = worldPosition();
    const double d = (centre - camera->worldPosition()).length();

    if (camera->frustumTest) {
        const Vector3d v = centre - camera->frustumApex;
        for (const Vector3d& n : camera->planeNormals) {
            if (v.dot(n) < -boundingRadius)
                return;
        }
    }

    // From outside the whole system is one star-like point.
    if (d > boundingRadius) {
        GLState point;
        point.lighting = false;
        point.apply();
        glPushMatrix();
        glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT);
        const Matrix4d modelview = modelviewFor(*this, *camera);
        glLoadMatrixd(modelview.data());
        glPointSize(2.0f);
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_POINTS);
        glVertex3d(0.0, 0.0, 0.0);
        glEnd();
        glPopAttrib();
        glPopMatrix();
        drawCount = 1;
        return;
    }

    C3DBase* nearest = nearestBody(camera);
    if (!nearest)
        return;
    const float s = static_cast<float>(nearest->lastDistance);
    auto* planet = dynamic_cast<NyPlanet*>(nearest);
    const float r =
        planet ? static_cast<float>((planet->worldPosition() - camera->worldPosition()).length() - planet->radius) : s;

    // Ties keep list order, so the nearest body is the first after sorting.
    std::stable_sort(children.begin(), children.end(), lessByDistance);

    // The nearest planet's ground must never be hidden by depth left from the
    // far bodies drawn around it, so the depth is cleared before it is drawn.
    // A body that may reach in front of the planet (its own ring, flying
    // through the ring plane; a moon passing in front) would then be painted
    // over: such bodies are drawn after the planet, depth-tested against it.
    const Vector3d eye = camera->worldPosition();
    const double planetFront = planet ? (planet->worldPosition() - eye).length() - planet->radius : 0.0;
    const auto mayBeInFront = [&](C3DBase* body) {
        return planet && (body->worldPosition() - eye).length() - body->boundingRadius < planetFront;
    };
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it == nearest || mayBeInFront(*it))
            continue;
        (*it)->draw(camera);
        drawCount += (*it)->drawCount;
    }

    if (planet)
        glClear(GL_DEPTH_BUFFER_BIT);
    nearest->draw(camera);
    drawCount += nearest->drawCount;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (*it == nearest || !mayBeInFront(*it))
            continue;
        (*it)->draw(camera);
        drawCount += (*it)->drawCount;
    }
    glFlush();

    const bool close =
        s < 2000.0f || (planet && planet->hasWater && r < 2000.0f) || (planet && planet->hasClouds && r < 12000.0f);
    drawNearPass(nearest, camera, close);
}
