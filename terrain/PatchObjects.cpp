/*
 * Works out which surface objects stand on a newly attached child patch, and draws the objects
 * standing on a patch. placeObjects packs the child's heights, colours and cells, the parent's
 * occupancy and the body's settings into one input and stores the result on the child.
 * drawPatchObjects later reads those per-vertex arrays, placing each object with one upright frame
 * per patch.
 */
#include "terrain/PatchObjects.h"

#include "objects/NyStaticObject.h"
#include "objects/Placement.h"
#include "scene/C3DCamera.h"
#include "terrain/NyQuadtree.h"

#include <GL/gl.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

int gridDistance(const Vector3i& a, const Vector3i& b)
{
    // Clamped before narrowing, so a distance above the int range becomes the int maximum instead
    // of wrapping to a negative number.
    return static_cast<int>(std::min<std::int64_t>(cellDistance(a, b), std::numeric_limits<int>::max()));
}

} // namespace

void placeObjects(NyQuadtree& parent, int quadrant)
{
    // A quadrant outside 0 to 3, or one with no child yet, leaves everything unchanged.
    if (quadrant < 0 || quadrant > 3 || !parent.children[quadrant])
        return;
    NyQuadtree& child = *parent.children[quadrant];
    const TerrainBody* body = child.owner;
    // A body without kinds places nothing, and a child only inherits what
    // stands on its parent: with neither there is nothing to work out.
    if (!body || (body->surfaceObjects.empty() && !parent.vertexObjects && !parent.vertexObjectValues))
        return;
    // Kept in a local so the pointer handed over in the input stays valid for the whole placement
    // call.
    const std::optional<placement::RingSurface> ring = body->ringSurface();

    placement::PatchInput in;
    in.level = child.level;
    in.minHeight = child.minHeight;
    in.maxHeight = child.maxHeight;
    in.boundingRadius = child.boundingRadius;
    in.heights = child.heights.data();
    in.colours = child.colours.data();
    in.cells = child.cells.data();
    in.quadrant = quadrant;
    in.parentObjects = parent.vertexObjects.get();
    in.parentValues = parent.vertexObjectValues.get();
    in.kinds = body->surfaceObjects;
    in.emptyObject = body->emptyObject;
    in.faceResolution = body->faceResolution;
    in.settlementSpacing = body->settlementSpacing;
    in.ring = ring ? &*ring : nullptr;
    in.heightfieldSize = body->heightfieldSize;

    const placement::PatchOccupancy out = placement::placeObjects(in);
    // A child with nothing placed gets no arrays, so drawPatchObjects returns at once for it.
    if (!out.any())
        return;
    child.vertexObjects = std::make_unique<NyStaticObject*[]>(placement::kVertices);
    child.vertexObjectValues = std::make_unique<std::int32_t[]>(placement::kVertices);
    std::copy(out.objects.begin(), out.objects.end(), child.vertexObjects.get());
    std::copy(out.values.begin(), out.values.end(), child.vertexObjectValues.get());
}

void drawPatchObjects(NyQuadtree& patch, C3DCamera* camera)
{
    // Needs a camera because every instance is tested against its visibility.
    if (!patch.vertexObjects || !patch.owner || !camera)
        return;
    TerrainBody* body = patch.owner;
    std::optional<std::array<double, 16>> frame;
    // Ring patches lie flat in the ring plane; the relief is the height.
    const bool band = body->layout == TerrainBody::Layout::RingBand;

    // The bounds stop one short, so the last row and the last column of vertices never draw an
    // object.
    for (int i = 0; i < placement::kSide - 1; ++i) {
        for (int j = 0; j < placement::kSide - 1; ++j) {
            const auto k = static_cast<std::size_t>(i * placement::kSide + j);
            NyStaticObject* kind = patch.vertexObjects[k];
            if (!kind || kind == body->emptyObject)
                continue;
            // Worked out once, and only when the patch has something to draw.
            if (!frame)
                frame = placement::uprightFrame(patch.cells[0]);

            Vector3d p = patch.positions[k];
            if (band)
                p.y += patch.heights[k];
            const int g = gridDistance(body->observerCell, patch.cells[k]);

            glPushMatrix();
            glTranslated(p.x, p.y, p.z);
            glMultMatrixd(frame->data());
            const float* c = &patch.colours[4 * k];
            glColor3f(c[0], c[1], c[2]);
            // The kind's bounding sphere stands in for this instance.
            kind->position = p + patch.localOrigin;
            kind->parent = body;
            if (camera->isVisible(kind))
                body->drawCount += kind->drawInstance(g);
            glPopMatrix();
        }
    }
}
