#pragma once
// A planetary ring: a flat annulus between an inner and an outer radius in its
// own XZ plane, drawn with the same level-of-detail terrain as the planets.
// Instead of six cube faces it is cut into angular segments, each the root of a
// terrain quadtree over a square grid (angle × radius). A little procedural
// relief lifts the asteroids that float in it; its colour comes from one
// picture repeated in every segment, whose alpha also says where asteroids may be.
//
// The solar system makes one per RING element, usually hung on a planet
// through CENTER; the ring has no orbit of its own.
#include "bodies/LODObject.h"
#include "bodies/RingShape.h"
#include "support/CImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CImage;
class NyQuadtree;
class QDomElement;

class NyRing : public LODObject {
public:
    static constexpr std::int32_t maxSegments = RingShape::maxSegments;

    // Number of angular segments, 4 … 128.
    std::int32_t segmentCount = 0;
    // One terrain root per segment; only the first segmentCount are used.
    std::array<std::unique_ptr<NyQuadtree>, maxSegments> segmentRoots;
    // The unit axes of every segment grid, once the roots are built.
    Vector3i faceAxis1;
    Vector3i faceAxis2;
    // Colour picture of one segment (pixels kept: the colour query and the
    // asteroid placement read it), detail texture, and the black picture the
    // terrain fades the finest ring patches into.
    SharedImage ringImage;
    SharedImage ringFineImage;
    SharedImage blackImage;
    double innerRadius = 0.0;
    double outerRadius = 0.0;

    NyRing();
    ~NyRing() override;

    // Slot 5: one RING element. A ring without usable RMIN, RMAX and HEIGHT, or
    // with RMAX not above RMIN, is left unbuilt with a warning: see isValid.
    void readConfig(const QDomElement& element) override;
    // False when the configuration was refused; such a ring has no surface and
    // must not join a solar system.
    bool isValid() const { return valid; }

    // Grid from the radii (metres), relief scale (metres) and axis tilt (degrees).
    void setRingShape(double inner, double outer, double height, double axisAngleDegrees);
    // Colour and detail pictures, with procedural pictures where a path is
    // empty or unreadable, and "Data/black.bmp".
    void loadRingTextures(const std::string& ringPath, const std::string& finePath);
    // One quadtree root per segment.
    void buildSegmentRoots();

    // Slots 6 … 10. Cells: i along the angle, j along the radius, k = 0; the
    // face number is the segment.
    SurfaceCell positionToCell(double x, double y, double z) const override;
    Vector3d cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face,
                            double height) const override;
    Vector3d cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face) const override;
    double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level,
                      double baseHeight) const override;
    RGBA cellColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const override;

    // The land pass of every segment: the ring picture fading into its
    // detail, and the detail into black at the finest patches.
    PatchLook patchLook(std::int32_t segment) const override;
    // The radii and the picture whose alpha says where asteroids float.
    std::optional<placement::RingSurface> ringSurface() const override;

    // Slots 2 … 4.
    void update(C3DCamera* observer) override;
    void draw(C3DCamera* observer) override;
    // The observer's distance from the ring band.
    double distanceTo(C3DBase* observer) override;

    // Cell and minimum level each segment root is refined with for an observer
    // in `segment` at `cell`: every segment at `level`, with the observer's cell
    // as that segment's grid sees it, whole segments along the angle the short
    // way round. Each segment then refines by its own distance, so the band's
    // edge keeps its chords short wherever it is seen from.
    struct SegmentTarget {
        Vector3i cell;
        std::int32_t level = 0;
    };
    SegmentTarget segmentTarget(std::int32_t s, std::int32_t segment, const Vector3i& cell, std::int32_t level) const;

    // Reads the required numbers of a RING element. False, after a warning
    // naming the ring, when one is missing or not a number or RMAX ≤ RMIN.
    static bool readRequired(const QDomElement& element, const std::string& ringName, double& inner, double& outer,
                             double& height);

private:
    RingShape shape;
    bool valid = false;

    Vector3d observerInRing(const C3DBase* observer) const;
    void drawSurface(C3DCamera* observer);
    void drawAsteroids(C3DCamera* observer);
};
