// Drawing and per-frame level of detail of a planet: its terrain faces, the sea
// with its caustics, the cloud layer, the atmosphere halo and the fog.
#include "bodies/NyPlanet.h"

#include "objects/NyStaticObject.h"
#include "scene/C3DCamera.h"
#include "scene/Modelview.h"
#include "support/CImage.h"
#include "support/GLExtensions.h"
#include "terrain/NyQuadtree.h"
#include "terrain/TerrainArea.h"
#include "support/MathConstants.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kNearLevel = LODObject::nearLevel;

// The state a body's own surface is drawn in: lit, depth-tested, culled as
// the display switch says. Terrain patches and GLU spheres are wound
// counter-clockwise seen from outside.
GLState surfaceState(const FrameContext& settings, bool fog)
{
    GLState s;
    s.cullFace = settings.backfaceCulling;
    s.frontFace = GL_CCW;
    s.fog = fog;
    return s;
}

GLState textured(GLState s, bool on)
{
    s.textures = {on, on, on};
    return s;
}

GLuint textureOf(const CImage* image)
{
    return image ? image->textureId : 0;
}

void bindUnit(int unit, GLuint texture)
{
    glx::activeTexture(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

void solidSphere(double radius, int slices, int stacks)
{
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricNormals(quadric, GLU_SMOOTH);
    gluSphere(quadric, radius, slices, stacks);
    gluDeleteQuadric(quadric);
}

// A cloud layer takes every colour, alpha included, from its picture (or from
// pictures of its areas); without one every vertex and texel has alpha 0, so
// the layer cannot show and is neither refined nor drawn.
bool cloudsCanShow(const NyPlanet& clouds)
{
    const CImage* picture = clouds.colourImage.get();
    if (picture && picture->pixels && picture->width > 0 && picture->height > 0)
        return true;
    return std::any_of(clouds.areas.begin(), clouds.areas.end(),
                       [](const auto& area) { return area && area->picture && area->picture->pixels; });
}

} // namespace

Vector3d NyPlanet::observerInBody(const C3DBase* observer) const
{
    const C3DBase* common = C3DBase::commonAncestor(observer, this);
    const Vector3d offset = observer->positionIn(common) - positionIn(common);
    return inverseRotationIn(common).transformVector(offset);
}

double NyPlanet::distanceTo(C3DBase* observer)
{
    if (!observer)
        return 0.0;
    const Vector3d p = observerInBody(observer);
    const SurfaceCell where = positionToCell(p.x, p.y, p.z);
    const auto f = static_cast<std::size_t>(std::clamp(where.face, 0, 5));
    if (!faceRoots[f])
        return where.altitude;
    return where.altitude - faceRoots[f]->heightAt(where.cell);
}

void NyPlanet::update(C3DCamera* observer)
{
    if (!observer)
        return;
    const Vector3d p = observerInBody(observer);
    const Vector3i cell = positionToCell(p.x, p.y, p.z).cell;
    const std::int64_t moved = cellDistance(cell, observerCell);
    observerCell = cell;
    const int crossed = log2Floor(moved);

    // An observer that crossed more cells since the last frame than a patch of
    // the wanted level holds would only see half-built detail rush past: the
    // terrain stays as coarse as the movement.
    auto chooseLevel = [&](NyPlanet& body) {
        body.targetLevel = body.lodMin(observer);
        body.levelExcess = crossed - body.targetLevel;
        if (body.levelExcess > 0)
            body.targetLevel = std::min(crossed, log2Floor(body.faceResolution));
    };
    chooseLevel(*this);
    if (type == Clouds)
        targetLevel = std::max(targetLevel, kNearLevel);
    auto refine = [&](NyPlanet& body) {
        std::vector<PatchBuilds::Target> targets;
        for (auto& root : body.faceRoots)
            if (root)
                targets.push_back({root.get(), observerCell, body.targetLevel});
        body.builds.update(observer, targets);
    };
    refine(*this);

    if (hasWater && waterLayer) {
        chooseLevel(*waterLayer);
        refine(*waterLayer);
    }

    if (hasClouds && cloudLayer && cloudsCanShow(*cloudLayer)) {
        const double D = cloudLayer->dayDuration;
        const double period = std::fabs(D);
        if (period > 0.0) {
            const double hours = frameOf(observer).julianDate * 24.0;
            double f = hours - period * std::trunc(hours / period);
            if (f < 0.0)
                f += period;
            cloudLayer->orientation = CDoubleQuaternion::fromAxisAngle(Vector3d(0.0, 1.0, 0.0), math::twoPi * f / D);
        } else {
            cloudLayer->orientation = CDoubleQuaternion();
        }
        cloudLayer->update(observer);
    }
}

void NyPlanet::draw(C3DCamera* observer)
{
    drawCount = 0;
    if (!observer)
        return;
    const FrameContext& settings = frameOf(observer);
    const double d = (observer->worldPosition() - worldPosition()).length();
    const double altitude = d - radius;
    if (d > 10000.0 * boundingRadius)
        return;
    if (!observer->isVisible(this))
        return;
    if (d > 400.0 * boundingRadius) {
        // Far away a planet is a few pixels: a coarse sphere in its mean
        // colour, in whatever fog the bodies before it left.
        surfaceState(settings, GLState::applied().fog).apply();
        glPushMatrix();
        glLoadMatrixd(modelviewFor(*this, *observer).data());
        const RGBA c = cellColour(0.0, 0, 0, 0);
        glColor4f(c[0], c[1], c[2], c[3]);
        solidSphere(radius, 8, 4);
        glPopMatrix();
        drawCount = 64;
        return;
    }

    fogOn = false;
    const bool halo = !nearPass && !settings.wireframe;
    if (hasAtmosphere) {
        if (altitude <= 0.0) {
            if (halo)
                drawAtmosphere(observer);
            setupFog(observer);
        } else {
            setupFog(observer);
            if (halo)
                drawAtmosphere(observer);
        }
    }

    useSurfaceMaterial();

    drawSurface(observer, surfaceState(settings, fogOn));

    NyPlanet* clouds = hasClouds && cloudLayer && cloudsCanShow(*cloudLayer) ? cloudLayer.get() : nullptr;
    if (clouds) {
        clouds->drawCount = 0;
        clouds->nearPass = nearPass;
        if (clouds->radius - radius >= altitude) {
            // Below the clouds their inside faces the observer.
            GLState below = surfaceState(settings, fogOn);
            below.frontFace = GL_CW;
            clouds->drawSurface(observer, below);
        }
    }

    if (nearPass) {
        const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        glMaterialfv(GL_FRONT, GL_SPECULAR, black);
        if (!surfaceObjects.empty())
            drawSurfaceObjects(observer);
        if (hasWater && waterLayer) {
            waterLayer->fogOn = fogOn;
            waterLayer->drawSea(observer);
        }
    }

    // Seen from above, the clouds lie over everything the planet drew and are
    // not fogged; the fog shell, which would cover them, is left out then.
    bool shell = fogOn && (nearPass || kNearLevel < targetLevel);
    // Above water the near pass's shell only writes depth, for what is drawn
    // after the body beyond the fog; when nothing later reaches that far
    // (well inside the shell's flat facets), no pixel can tell it was drawn.
    if (shell && nearPass && !(hasWater && altitude < 0.0) && settings.laterDrawReach < 0.9 * fogScale)
        shell = false;
    if (clouds) {
        if (clouds->radius - radius < altitude) {
            GLState above = surfaceState(settings, false);
            above.depthTest = false;
            clouds->drawSurface(observer, above);
            shell = false;
        }
        drawCount += clouds->drawCount;
    }

    if (shell)
        drawFogShell(observer);
}

void NyPlanet::drawSurface(C3DCamera* observer, GLState pass)
{
    const FrameContext& settings = frameOf(observer);
    glPushMatrix();
    glLoadMatrixd(modelviewFor(*this, *observer).data());
    pass.lighting = type != Sun;
    // A cloud layer's alpha comes from its picture: it blends over the ground.
    if (type == Clouds)
        pass.blend = true;
    // Ground with relief is drawn from both sides while the observer flies low
    // over it (the frames with a near pass). The body is closed, so a ray that
    // slips between two triangles then meets the inside of its surface instead
    // of space: where a ridge is seen edge-on, the fill convention can give a
    // pixel centre lying exactly on the crest line to no front face, and with
    // the back faces culled space showed through as single pixels on the near
    // ground and just under the skyline. Elsewhere the depth test hides the
    // back faces; from higher up the views are steep and culling stays.
    if ((type == Earth || type == Moon || type == Mars) && (nearPass || targetLevel <= kNearLevel))
        pass.cullFace = false;
    textured(pass, settings.texturing).apply();

    if (observer->isVisible(this)) {
        for (std::size_t f = 0; f < 6; ++f) {
            if (settings.texturing) {
                const PatchLook look = patchLook(static_cast<std::int32_t>(f));
                for (int unit = 0; unit < 3; ++unit)
                    bindUnit(unit, look.coarse[static_cast<std::size_t>(unit)]);
                glx::activeTexture(GL_TEXTURE0_ARB);
            }
            if (faceRoots[f] && faceRoots[f]->ready)
                faceRoots[f]->draw(observer);
        }
    }
    glPopMatrix();
}

PatchLook NyPlanet::patchLook(std::int32_t face) const
{
    PatchLook look;
    const GLuint picture = face >= 0 && face < 6 ? textureOf(cubeImages[static_cast<std::size_t>(face)]) : 0;
    std::array<GLuint, 3> fine{textureOf(fineTextures[0]), textureOf(fineTextures[1]), textureOf(fineTextures[2])};
    switch (type) {
    case Sun:
        // One colour, whatever the pictures say.
        look.plainColour = uniformSurfaceColour();
        return look;
    case Gas:
        // Bands without detail.
        look.coarse = {picture, 0, 0};
        return look;
    case Clouds:
        // The picture and one soft detail; its colours fade where they meet.
        fine = {fine[0], 0, 0};
        look.fade = PatchLook::Fade::Clouds;
        break;
    default:
        break;
    }
    look.fine = fine;
    look.coarse = {picture, fine[0], fine[1]};
    return look;
}

double NyPlanet::cameraAltitude(C3DCamera* camera)
{
    if (!camera)
        return 0.0;
    return (camera->worldPosition() - worldPosition()).length() - radius;
}

void NyPlanet::drawSea(C3DCamera* observer)
{
    const FrameContext& settings = frameOf(observer);
    drawCount = 0;
    glPushMatrix();
    glLoadMatrixd(modelviewFor(*this, *observer).data());
    // Both faces of the water show, and it blends over the sea floor.
    GLState sea = surfaceState(settings, fogOn);
    sea.cullFace = false;
    sea.blend = true;
    textured(sea, settings.texturing).apply();
    // The caustics follow the clock, not the frame count: at 3 or at 100
    // frames per second the water moves equally fast.
    static const auto started = std::chrono::steady_clock::now();
    causticFrame = causticFrameAt(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());

    if (observer->isVisible(this)) {
        for (std::size_t f = 0; f < 6; ++f) {
            if (settings.texturing) {
                bindUnit(0, textureOf(fineTextures[0]));
                bindUnit(1, textureOf(fineTextures[1]));
                bindUnit(2, causticTextures[causticFrame]);
                glx::activeTexture(GL_TEXTURE0_ARB);
            }
            if (faceRoots[f] && faceRoots[f]->ready)
                faceRoots[f]->drawSea(observer);
        }
    }
    glPopMatrix();
    if (parent)
        parent->drawCount += drawCount;
}

void NyPlanet::drawSurfaceObjects(C3DCamera* observer)
{
    const FrameContext& settings = frameOf(observer);
    glPushMatrix();
    glLoadMatrixd(modelviewFor(*this, *observer).data());
    // Each kind binds its own picture on unit 0 and draws in this state with
    // its own changes; the other units stay empty.
    GLState objects = surfaceState(settings, fogOn);
    objects.cullFace = false;
    NyStaticObject::passState = textured(objects, settings.texturing);
    NyStaticObject::passState.apply();
    if (observer->isVisible(this)) {
        for (std::size_t f = 0; f < 6; ++f) {
            if (settings.texturing) {
                for (int unit = 2; unit >= 0; --unit)
                    bindUnit(unit, 0);
            }
            if (faceRoots[f] && faceRoots[f]->ready)
                faceRoots[f]->drawObjects(observer);
        }
    }
    glPopMatrix();
}

int NyPlanet::causticFrameAt(double seconds)
{
    if (!(seconds > 0.0))
        return 0;
    return static_cast<int>(std::fmod(std::floor(seconds * causticFramesPerSecond), 32.0));
}

double NyPlanet::atmosphereDayWeight(double sunCosine)
{
    // Blending by the bare cosine made most of the limb seen from a noon
    // position (whose sun stands 10 to 30 degrees high there) orange; dusk
    // colours belong to the last dozen degrees around the terminator.
    constexpr double duskBand = 0.2; // sin(11.5 degrees)
    return std::clamp(std::fabs(sunCosine) / duskBand, 0.0, 1.0);
}

void NyPlanet::drawAtmosphere(C3DCamera* observer)
{
    const Vector3d toObserver = observer->worldPosition() - worldPosition();
    const double d = toObserver.length();
    const double range = atmosphereRange > 0.0f ? atmosphereRange : 1.0;
    const double t = std::clamp(1.0 - (d - radius) / range, 0.0, 1.0);
    const Vector3d u = toObserver.normalized();
    const Vector3d s = type == Sun ? u : (-worldPosition()).normalized();
    const double daylight = std::clamp((s.dot(u) + 1.0) * t, 0.0, 1.0);

    const Vector3d p = observerInBody(observer);
    const double distance = p.length();
    if (distance > 50.0 * radius || distance <= 0.0)
        return;
    const Vector3d e = p / distance;
    const Vector3d A = std::fabs(e.y) < 0.7 ? Vector3d(0.0, 1.0, 0.0) : Vector3d(1.0, 0.0, 0.0);
    const Vector3d T1 = A.cross(e);
    const Vector3d T2 = T1.cross(e);

    const double rIn = radius - 2.0 * reliefHeight;
    const double rBase = radius + std::min(reliefHeight, range / 2.0);
    const double rOut = radius + range;

    // The horizon seen from the observer: a circle on the sphere.
    const double q = std::clamp(radius / distance, 0.0001, 0.9999);
    const double alpha = std::asin(q);
    const double h = std::sin(alpha) * std::cos(alpha) * distance;
    const Vector3d c = e * (std::sin(alpha) * radius);

    // Sky tint: a sphere around the eye, added to whatever lies behind it,
    // in the fog already set up when the observer is above the ground.
    GLState sky;
    sky.lighting = false;
    sky.depthTest = false;
    sky.depthWrite = false;
    sky.blend = true;
    sky.blendDestination = GL_ONE;
    sky.frontFace = GL_CCW;
    sky.fog = fogOn;
    sky.apply();
    glPushMatrix();
    glLoadIdentity();
    // Outside the air or on the night side the tint is zero, and so is the
    // alpha that weighs what it adds, fogged or not: the sphere, which covers
    // the whole picture, would add nothing.
    if (daylight > 0.0) {
        glColor4f(static_cast<float>(daylight * dayColour[0]), static_cast<float>(daylight * dayColour[1]),
                  static_cast<float>(daylight * dayColour[2]), static_cast<float>(daylight));
        solidSphere(10000.0, 20, 16);
    }

    // The limb halo blends over what lies behind it, whatever its depth.
    GLState limb = sky;
    limb.depthWrite = true;
    limb.blendDestination = GL_ONE_MINUS_SRC_ALPHA;
    limb.apply();

    // The limb halo: bands around the horizon circle, lit from the sun side.
    glLoadMatrixd(modelviewFor(*this, *observer).data());
    Vector3d sigma = e;
    if (type != Sun)
        sigma = inverseRotationIn(nullptr).transformVector(-worldPosition()).normalized();

    struct Shade {
        float r, g, b, a;
    };
    auto baseShade = [&](const Vector3d& n) {
        const double w = n.dot(sigma);
        const double m = atmosphereDayWeight(w);
        Shade out;
        out.r = static_cast<float>((1.0 - m) * duskColour[0] + m * dayColour[0]);
        out.g = static_cast<float>((1.0 - m) * duskColour[1] + m * dayColour[1]);
        out.b = static_cast<float>((1.0 - m) * duskColour[2] + m * dayColour[2]);
        out.a = static_cast<float>(std::clamp(w + 1.0, 0.0, 0.8));
        return out;
    };
    auto vertex = [](const Vector3d& n, double r, const Shade& shade) {
        glColor4f(shade.r, shade.g, shade.b, shade.a);
        glVertex3d(n.x * r, n.y * r, n.z * r);
    };
    const Shade outerShade{static_cast<float>(daylight * dayColour[0]), static_cast<float>(daylight * dayColour[1]),
                           static_cast<float>(daylight * dayColour[2]), 0.0f};
    constexpr double step = 0.04908738521234063; // 2π / 128
    glBegin(GL_QUADS);
    for (int k = 0; k < 128; ++k) {
        const double th0 = k * step;
        const double th1 = (k + 1) * step;
        const Vector3d n0 = (c + T2 * (h * std::cos(th0)) + T1 * (h * std::sin(th0))).normalized();
        const Vector3d n1 = (c + T2 * (h * std::cos(th1)) + T1 * (h * std::sin(th1))).normalized();
        const Shade s0 = baseShade(n0);
        const Shade s1 = baseShade(n1);
        vertex(n0, rBase, s0);
        vertex(n1, rBase, s1);
        vertex(n1, rOut, outerShade);
        vertex(n0, rOut, outerShade);

        vertex(n0, rBase, s0);
        vertex(n1, rBase, s1);
        vertex(n1, rIn, s1);
        vertex(n0, rIn, s0);
    }
    glEnd();
    drawCount += 256;
    glPopMatrix();
}

void NyPlanet::setupFog(C3DCamera* observer)
{
    const FrameContext& settings = frameOf(observer);
    const double ground = distanceTo(observer);
    const Vector3d toObserver = observer->worldPosition() - worldPosition();
    const double altitude = toObserver.length() - radius;
    fogOn = false;
    if (!(altitude < atmosphereRange && settings.fogEnabled))
        return;
    const double t = std::clamp(1.0 - altitude / atmosphereRange, 0.0, 1.0);
    const Vector3d u = toObserver.normalized();
    const Vector3d s = type == Sun ? u : (-worldPosition()).normalized();
    const double daylight = std::clamp((u.dot(s) + 1.0) * t, 0.0, 1.0);
    const RGBA base = cellColour(0.0, 0, 0, 0);

    double depth = reliefHeight > 0.0 ? std::clamp(altitude * 3.0 / reliefHeight + 1.0, 0.05, 1.0) : 1.0;
    if (settings.spotlight)
        depth = std::clamp(depth + 0.2, 0.1, 1.0);

    glFogi(GL_FOG_MODE, GL_LINEAR);
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogf(GL_FOG_START, 0.0f);

    double colour[3];
    double end;
    const bool underWater = altitude < 0.0 && hasWater;
    if (underWater) {
        for (std::size_t i = 0; i < 3; ++i)
            colour[i] = depth * std::min(0.5 * base[i], daylight * waterColour[i]);
        end = 5000.0 * depth;
    } else {
        const double I = std::fabs(u.dot(s));
        for (std::size_t i = 0; i < 3; ++i)
            colour[i] = (1.0 - I) * duskColour[i] + I * dayColour[i];
        const double G = std::min(altitude, ground);
        const double J = (G - 100.0) * 0.025 * (altitude * 0.025) + 10.0 * G;
        const double E = settings.fogDistance;
        end = J < E ? E : std::min(J, 4000000.0);
        if (type == Earth && end > 1.0) {
            // Seen from high up the air between the observer and the ground is
            // long: earth-like skies haze towards white.
            const double N = std::clamp(std::log(1000.0) / std::log(end) - 0.25, 0.0, 1.0);
            const double M = N * daylight;
            for (double& ch : colour)
                ch = ch * (1.0 - M) + M;
        }
        for (double& ch : colour)
            ch *= daylight;
    }
    fogScale = static_cast<float>(end);
    if (type == Sun) {
        const RGBA star = cellColour(reliefHeight, 0, 0, 0);
        for (std::size_t i = 0; i < 3; ++i)
            colour[i] = star[i];
    }
    const GLfloat fogColour[4] = {static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                                  static_cast<float>(colour[2]), 0.5f};
    glFogfv(GL_FOG_COLOR, fogColour);
    glFogf(GL_FOG_END, fogScale);
    fogOn = hasAtmosphere || underWater;
}

void NyPlanet::drawFogShell(C3DCamera* observer)
{
    const FrameContext& settings = frameOf(observer);
    const double altitude = (observer->worldPosition() - worldPosition()).length() - radius;
    const bool underWater = hasWater && altitude < 0.0;
    // Under water the shell is black in the fog; elsewhere it only writes depth.
    GLState shell = surfaceState(settings, true);
    shell.lighting = false;
    shell.cullFace = false;
    shell.colourWrite = underWater;
    shell.apply();
    glPushMatrix();
    glLoadIdentity();
    if (underWater)
        glColor3f(0.0f, 0.0f, 0.0f);
    // Everything drawn after this meets the fog distance in the depth buffer.
    solidSphere(fogScale, 20, 16);
    glPopMatrix();
    // glClear honours the write mask: whoever clears next must find it on.
    shell.colourWrite = true;
    shell.apply();
}
