#include "bodies/NyRing.h"
#include "bodies/RingDescription.h"


#include "objects/NyStaticObject.h"
#include "objects/SurfaceKindReader.h"
#include "scene/C3DCamera.h"
#include "support/XmlFile.h"
#include "scene/Modelview.h"
#include "support/CImage.h"
#include "support/GLExtensions.h"
#include "support/GLState.h"
#include "terrain/NyQuadtree.h"
#include "support/MathConstants.h"

#include <QDomElement>
#include <QString>
#include <QtGlobal>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

void bindUnit(int unit, GLuint texture)
{
    glx::activeTexture(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Both faces of the band show. The ring is lit, and drawn in whatever fog its
// planet (drawn before it) set up.
GLState ringState(bool texturing)
{
    GLState s;
    s.fog = GLState::applied().fog;
    s.textures = {texturing, texturing, texturing};
    return s;
}

float smoothstep(double t)
{
    return static_cast<float>(t * t * (3.0 - 2.0 * t));
}

// One texel as RGBA 0 … 1, whatever the picture's channels: a picture without
// alpha is opaque, a grey one grey.
RGBA texel(const CImage& image, int column, int row)
{
    const int channels = imageChannels(image.format);
    const unsigned char* p = image.pixels + (std::size_t(row) * image.width + column) * channels;
    auto c = [&](int n) { return p[n] / 255.0f; };
    switch (channels) {
    case 1:
        return {c(0), c(0), c(0), image.format == GL_ALPHA ? c(0) : 1.0f};
    case 2:
        return {c(0), c(0), c(0), c(1)};
    case 3:
        return {c(0), c(1), c(2), 1.0f};
    default:
        return {c(0), c(1), c(2), c(3)};
    }
}

} // namespace

NyRing::NyRing()
{
    drawCount = 0;
    nearPass = false;
    layout = Layout::RingBand;
    noise.initNoise(3, 4321);
}

NyRing::~NyRing()
{
    builds.cancel();
    // The roots ask their owner while they go; the pictures outlive them.
    for (auto& root : segmentRoots)
        root.reset();
    ringImage.reset();
    ringFineImage.reset();
    blackImage.reset();
}

bool NyRing::readRequired(const QDomElement& element, const std::string& ringName, double& inner, double& outer,
                          double& height)
{
    const char* keys[3] = {"RMIN", "RMAX", "HEIGHT"};
    double* values[3] = {&inner, &outer, &height};
    const std::string at = XmlFile::where(element);
    for (int n = 0; n < 3; ++n) {
        const QString key = QString::fromLatin1(keys[n]);
        bool ok = element.hasAttribute(key);
        if (ok)
            *values[n] = element.attribute(key).toDouble(&ok);
        if (!ok || !std::isfinite(*values[n])) {
            qWarning("%s: Ring %s skipped: %s is missing or not a number", at.c_str(), ringName.c_str(), keys[n]);
            return false;
        }
    }
    // A negative inner radius folds the ring through its centre, and a ring
    // without thickness has no relief scale to build its patches from.
    if (inner < 0.0) {
        qWarning("%s: Ring %s skipped: RMIN (%f) must not be negative", at.c_str(), ringName.c_str(), inner);
        return false;
    }
    if (!(height > 0.0)) {
        qWarning("%s: Ring %s skipped: HEIGHT (%f) must be greater than 0", at.c_str(), ringName.c_str(), height);
        return false;
    }
    if (outer > XmlFile::maxLength || height > XmlFile::maxLength) {
        qWarning("%s: Ring %s skipped: RMAX and HEIGHT must be at most 1e15 metres", at.c_str(), ringName.c_str());
        return false;
    }
    if (!(outer > inner)) {
        qWarning("%s: Ring %s skipped: RMAX (%f) must be greater than RMIN (%f)", at.c_str(), ringName.c_str(), outer,
                 inner);
        return false;
    }
    return true;
}

void NyRing::readConfig(const QDomElement& element)
{
    // The keys first, without GL (with their warnings); then the build.
    const RingDescription d = describeRing(element, name);
    if (d.name)
        name = *d.name;
    dayDuration = d.dayDuration;
    valid = d.valid;
    if (!valid)
        return;
    setRingShape(d.innerRadius, d.outerRadius, d.reliefHeight, d.axisAngle);
    setPosition(Vector3d(0.0, 0.0, 0.0));

    loadRingTextures(d.ringTexture, d.fineTexture);
    buildSegmentRoots();

    for (const SurfaceKindDescription& kind : d.kinds)
        surfaceObjects.push_back(makeSurfaceKind(kind).release());

    centerName = d.centre;
}

void NyRing::setRingShape(double inner, double outer, double height, double axisAngleDegrees)
{
    axisAngle = axisAngleDegrees * 0.017453292519943334;
    innerRadius = inner;
    outerRadius = outer;
    boundingRadius = 1.05 * outer;

    shape = RingShape::make(inner, outer, height, patchSize);
    segmentCount = shape.segmentCount;
    faceResolution = shape.faceResolution;
    reliefHeight = height;
    cellSize = shape.cellSize;
    reliefLevel = shape.reliefLevel;
}

void NyRing::loadRingTextures(const std::string& ringPath, const std::string& finePath)
{
    ringImage = SharedImage::make();
    if (ringPath.empty() || !ringImage->load(ringPath, true)) {
        ringImage->release();
        ringImage->clear();
        ringImage->makeFractal(256, 32, GL_RGBA);
    }
    ringImage->keepPixels = true;
    ringImage->upload(5);

    heightfieldWidth = ringImage->width;
    heightfieldHeight = ringImage->height;
    const int sizeLog = log2Floor(std::max(ringImage->height, 0));
    heightfieldSize = sizeLog >= 0 ? (1 << sizeLog) : 0;
    heightfieldLevel = log2Floor(patchSize) + log2Floor(faceResolution) - sizeLog;

    ringFineImage = SharedImage::make();
    if (finePath.empty() || !ringFineImage->load(finePath, true)) {
        ringFineImage->release();
        ringFineImage->clear();
        ringFineImage->makeFractal(256, 256, GL_LUMINANCE);
    }
    ringFineImage->keepPixels = true;
    ringFineImage->upload(4);

    // Without the file the texture stays empty; the reader has said why.
    blackImage = SharedImage::make();
    blackImage->load("Data/black.bmp", true);
    blackImage->upload(4);
}

PatchLook NyRing::patchLook(std::int32_t) const
{
    const auto name = [](const SharedImage& image) { return image ? image->textureId : 0u; };
    PatchLook look;
    look.fine = {name(ringFineImage), name(ringFineImage), name(blackImage)};
    look.coarse = {name(ringImage), name(ringFineImage), name(ringFineImage)};
    look.fade = PatchLook::Fade::Ring;
    return look;
}

std::optional<placement::RingSurface> NyRing::ringSurface() const
{
    placement::RingSurface s;
    s.innerRadius = innerRadius;
    s.outerRadius = outerRadius;
    s.image = ringImage.get();
    return s;
}

void NyRing::buildSegmentRoots()
{
    const std::int32_t F = faceResolution;
    const std::int32_t L = log2Floor(F);
    builds.cancel();
    for (auto& root : segmentRoots)
        root.reset();
    faceAxis1 = Vector3i(F, 0, 0);
    faceAxis2 = Vector3i(0, F, 0);
    for (std::int32_t s = 0; s < segmentCount; ++s) {
        auto root = std::make_unique<NyQuadtree>(s, F / 2, F / 2, L, this);
        root->initRoot(Vector3i(0, 0, 0), faceAxis1, faceAxis2);
        segmentRoots[s] = std::move(root);
    }
    faceAxis1 = Vector3i(faceAxis1.x / F, faceAxis1.y / F, faceAxis1.z / F);
    faceAxis2 = Vector3i(faceAxis2.x / F, faceAxis2.y / F, faceAxis2.z / F);
}

SurfaceCell NyRing::positionToCell(double x, double y, double z) const
{
    const RingShape::Place p = shape.locate(x, y, z);
    SurfaceCell c;
    c.cell = p.cell;
    c.face = p.segment;
    c.altitude = p.distance;
    return c;
}

Vector3d NyRing::cellToPosition(std::int32_t i, std::int32_t j, std::int32_t, std::int32_t face, double height) const
{
    return shape.position(i, j, face, height);
}

Vector3d NyRing::cellNormal(std::int32_t i, std::int32_t, std::int32_t, std::int32_t face) const
{
    return shape.normal(i, face);
}

double NyRing::cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level, double) const
{
    if (level >= reliefLevel)
        return 0.0;
    return noise.noiseAt(i, j, k) * std::min(reliefHeight, std::ldexp(1.0, level));
}

RGBA NyRing::cellColour(double, std::int32_t i, std::int32_t j, std::int32_t) const
{
    if (!ringImage || !ringImage->pixels || ringImage->width <= 0 || ringImage->height <= 0 ||
        imageChannels(ringImage->format) == 0)
        return {1.0f, 1.0f, 1.0f, 1.0f};
    const int W = ringImage->width;
    const int H = ringImage->height;
    const double F = faceResolution;
    const double half = double(faceResolution / 2);
    // Every segment shows the whole picture: angle along its width, radius along its height.
    const double u = (i + half) / F * W;
    const double v = (j + half) / F * H;
    const double uFloor = std::floor(u);
    const double vFloor = std::floor(v);
    const float fu = smoothstep(u - uFloor);
    const float fv = smoothstep(v - vFloor);
    auto wrap = [](double n, int size) {
        const long long m = static_cast<long long>(n) % size;
        return static_cast<int>(m < 0 ? m + size : m);
    };
    const int x0 = wrap(uFloor, W), x1 = wrap(uFloor + 1.0, W);
    const int y0 = wrap(vFloor, H), y1 = wrap(vFloor + 1.0, H);
    const RGBA a = texel(*ringImage, x0, y0), b = texel(*ringImage, x1, y0);
    const RGBA c = texel(*ringImage, x0, y1), d = texel(*ringImage, x1, y1);
    RGBA out;
    for (std::size_t n = 0; n < 4; ++n) {
        const float bottom = a[n] + (b[n] - a[n]) * fu;
        const float top = c[n] + (d[n] - c[n]) * fu;
        out[n] = bottom + (top - bottom) * fv;
    }
    return out;
}

Vector3d NyRing::observerInRing(const C3DBase* observer) const
{
    const C3DBase* common = C3DBase::commonAncestor(observer, this);
    const Vector3d offset = observer->positionIn(common) - positionIn(common);
    return inverseRotationIn(common).transformVector(offset);
}

double NyRing::distanceTo(C3DBase* observer)
{
    if (!observer || !valid)
        return 0.0;
    const Vector3d p = observerInRing(observer);
    return shape.locate(p.x, p.y, p.z).distance;
}

NyRing::SegmentTarget NyRing::segmentTarget(std::int32_t s, std::int32_t segment, const Vector3i& cell,
                                            std::int32_t level) const
{
    // Seen from segment s's grid the observer stands `ahead` whole segments
    // further along the angle, counted the short way round.
    std::int64_t ahead = (std::int64_t(segment) - s) % segmentCount;
    if (ahead < 0)
        ahead += segmentCount;
    if (2 * ahead > segmentCount)
        ahead -= segmentCount;
    // The grid measures distance along the arc; beyond the neighbours the ring
    // bends away and the straight line across is shorter. Those segments are
    // refined by that shorter distance, or their rim keeps chords too long for
    // how near it is. Neighbours keep the exact offset their shared edges need
    // (only there can the fine relief meet); the far segments' edges are
    // straight radial lines of flat patches, which meet at any level.
    double offset = double(ahead) * faceResolution;
    if (std::llabs(ahead) > 1) {
        const double halfAngle = math::pi * double(ahead) / segmentCount;
        offset *= std::sin(halfAngle) / halfAngle;
    }
    // Far round a wide ring the sum leaves 32 bits; that far nothing refines.
    const double i = std::clamp(double(cell.x) + offset, double(INT32_MIN / 2), double(INT32_MAX / 2));
    return {Vector3i(static_cast<std::int32_t>(i), cell.y, cell.z), level};
}

void NyRing::update(C3DCamera* observer)
{
    if (!observer || !valid)
        return;
    const Vector3d p = observerInRing(observer);
    const RingShape::Place where = shape.locate(p.x, p.y, p.z);
    const std::int64_t moved = cellDistance(where.cell, observerCell);
    observerCell = where.cell;

    // An observer that crossed more cells since the last frame than a patch of
    // the wanted level holds keeps the ring as coarse as its movement.
    targetLevel = lodMin(observer);
    const int crossed = log2Floor(moved);
    levelExcess = crossed - targetLevel;
    if (levelExcess > 0)
        targetLevel = std::min(crossed, log2Floor(faceResolution));

    std::vector<PatchBuilds::Target> targets;
    for (std::int32_t s = 0; s < segmentCount; ++s) {
        if (!segmentRoots[s])
            continue;
        const SegmentTarget t = segmentTarget(s, where.segment, where.cell, targetLevel);
        targets.push_back({segmentRoots[s].get(), t.cell, t.level});
    }
    builds.update(observer, targets);
}

void NyRing::draw(C3DCamera* observer)
{
    drawCount = 0;
    if (!observer || !valid)
        return;
    useSurfaceMaterial();

    drawSurface(observer);
    if (nearPass) {
        // The asteroids float in the band: they are drawn over it.
        glClear(GL_DEPTH_BUFFER_BIT);
        if (!surfaceObjects.empty())
            drawAsteroids(observer);
    }
}

void NyRing::drawSurface(C3DCamera* observer)
{
    const bool texturing = frameOf(observer).texturing;
    glPushMatrix();
    glLoadMatrixd(modelviewFor(*this, *observer).data());
    // The band's transparent gaps blend.
    GLState band = ringState(texturing);
    band.blend = true;
    band.apply();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    if (observer->isVisible(this)) {
        for (std::int32_t s = 0; s < segmentCount; ++s) {
            if (texturing) {
                const PatchLook look = patchLook(s);
                for (int unit = 0; unit < 3; ++unit)
                    bindUnit(unit, look.coarse[static_cast<std::size_t>(unit)]);
                glx::activeTexture(GL_TEXTURE0_ARB);
            }
            if (segmentRoots[s] && segmentRoots[s]->ready)
                segmentRoots[s]->draw(observer);
        }
    }
    glPopMatrix();
}

void NyRing::drawAsteroids(C3DCamera* observer)
{
    const bool texturing = frameOf(observer).texturing;
    glPushMatrix();
    glLoadMatrixd(modelviewFor(*this, *observer).data());
    NyStaticObject::passState = ringState(texturing);
    NyStaticObject::passState.apply();
    if (observer->isVisible(this)) {
        for (std::int32_t s = 0; s < segmentCount; ++s) {
            if (texturing) {
                // Each asteroid binds its own texture; the other units stay empty.
                for (int unit = 2; unit >= 0; --unit)
                    bindUnit(unit, 0);
            }
            if (segmentRoots[s] && segmentRoots[s]->ready)
                segmentRoots[s]->drawObjects(observer);
        }
    }
    glPopMatrix();
}
