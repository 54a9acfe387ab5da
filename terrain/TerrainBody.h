#pragma once
// What the terrain quadtree needs of the body that owns it.
//
// A patch asks its surface through the const queries of TerrainSource; to
// refine, draw and furnish itself it further reads the few settings below,
// which the body fixes when it is configured or renews each frame, and two
// plain descriptions the body answers on demand: the textures and colours of
// the land pass (patchLook) and the rules for the objects standing on it
// (ringSurface, settlementSpacing, the kinds). The bodies derive from this
// class; the tree never learns which kind of body it covers beyond `layout`.
#include "objects/Placement.h"
#include "scene/C3DBase.h"
#include "terrain/TerrainSource.h"
#include "scene/Vector3i.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class C3DCamera;
class NyStaticObject;

// The textures and colours the land pass draws one tree of a body with, as
// texture names (0: the unit stays empty). A body leaves out what its kind
// does not show (a star shows no picture, a gas giant no detail), so nothing
// has to hide names while it draws.
struct PatchLook {
    // Units 0 … 2 while the patches finer than the height picture's level
    // draw: the detail textures.
    std::array<GLuint, 3> fine{};
    // Units 0 … 2 around them: the picture the coarse patches show (and fade
    // out over the detail where they hand over), then the first detail ones.
    std::array<GLuint, 3> coarse{};
    // Set: every patch is drawn in this one colour, without normals (a star).
    std::optional<RGBA> plainColour;
    // How the vertex colours of a see-through layer fade under its picture
    // where the picture hands over to the detail textures.
    enum class Fade { None, Clouds, Ring };
    Fade fade = Fade::None;
};

class TerrainBody : public C3DBase, public TerrainSource {
public:
    // Which grid the patches cover: the six faces of a cube blown up onto a
    // sphere (planets with their sea and cloud layers, stars), the flat
    // segments of a ring's band (patches lie flat, the relief only lifts what
    // stands on them), or a grid of the body's own with neither rule.
    enum class Layout { Own, CubeFaces, RingBand };
    Layout layout = Layout::Own;

    // Surface cell under the observer at the previous frame.
    Vector3i observerCell;
    // Texture size that goes with the global height image, and the patch
    // level from which that image, not the procedural relief, gives heights.
    std::int32_t heightfieldSize = 0;
    std::int32_t heightfieldLevel = 0;
    // Set by the solar system while it draws this body in the near depth range.
    bool nearPass = false;
    // Relief scale, metres.
    double reliefHeight = 0.0;
    // Cells along one side of a surface face (a power of two).
    std::int32_t faceResolution = 0;
    // Kinds of surface object declared for this body, in document order;
    // owned, deleted with the body.
    std::vector<NyStaticObject*> surfaceObjects;
    // Stands for a vertex taken by an instance of a coarser patch in the
    // quadtree's per-vertex object assignment; owned, never configured.
    NyStaticObject* emptyObject = nullptr;
    // Grid spacing of house settlements (0: none; 10 on earth-like planets).
    std::int32_t settlementSpacing = 0;

    // 16 arrays of 81 RGBA quadruples, one per patch vertex (row × 9 + column),
    // selected by the 4-bit mask of a patch's split neighbours; the alpha
    // weights the blend between texture levels. Filled while bodies live.
    static std::array<std::vector<float>, 16> blendColours;
    // For mask m and quadrants q, entry 16 × m + q: the patch's triangles whose
    // blend weights are not all zero, the only ones the picture pass over the
    // fine textures changes. Filled with blendColours.
    static std::array<std::vector<std::uint8_t>, 256> blendTriangles;

    TerrainBody();
    ~TerrainBody() override;
    TerrainBody(const TerrainBody&) = delete;
    TerrainBody& operator=(const TerrainBody&) = delete;

    // The land pass's textures and colours for the tree of `face`.
    virtual PatchLook patchLook(std::int32_t face) const;
    // The camera's height above the body's reference surface, as the sea
    // pass and the culling under the sea read it: the body's distance to the
    // camera unless the body knows better.
    virtual double cameraAltitude(C3DCamera* camera);
    // What the asteroid rules read of a ring band; nothing for other bodies.
    virtual std::optional<placement::RingSurface> ringSurface() const { return std::nullopt; }
};
