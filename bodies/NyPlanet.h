#pragma once
// A planet or moon: a sphere of given radius whose surface is six
// level-of-detail terrain faces (a cube blown up onto the sphere), optionally
// with a sea, an atmosphere and a cloud layer that turns on its own. The sea
// and the cloud layer are planets themselves, of kinds 6 and 7, owned by
// their planet. The star derives from this class.
//
// A planet is made empty and then configured once from its XML element; this
// file also holds the surface queries the terrain asks (slots 6 … 10).
#include "bodies/LODObject.h"
#include "bodies/PlanetDescription.h"
#include "support/CImage.h"
#include "support/GLState.h"

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CellPlace;
struct SurfaceSamples;
struct CImage;
class NyQuadtree;
class QDomElement;
class TerrainArea;

class NyPlanet : public LODObject {
public:
    // Planet kinds (`type`).
    enum Kind : std::int32_t {
        Sun = 1,
        Earth = 2,
        Moon = 3,
        Mars = 4,
        Gas = 5,
        SeaLayer = 6,
        Clouds = 7,
    };

    std::int32_t type = Moon;
    // Terrain quadtree root of each cube face, made by buildSurface.
    std::array<std::unique_ptr<NyQuadtree>, 6> faceRoots;
    // The two unit axes of every cube face.
    std::array<Vector3i, 6> faceAxis1{};
    std::array<Vector3i, 6> faceAxis2{};
    // Global height samples, heightfieldWidth × heightfieldHeight, bottom row
    // first. The sea layer shares its planet's.
    std::shared_ptr<float[]> heightfieldSamples;
    // Surface texture of each cube face; a sea layer shares its planet's.
    std::array<SharedImage, 6> cubeImages{};
    // The three detail textures: the planet's own, or the shared defaults.
    std::array<SharedImage, 3> fineTextures{};
    // The colour map of the whole planet, pixels kept for cellColour; may be null.
    ImagePtr colourImage;
    // Elevation areas, searched in order by the height and colour queries.
    std::vector<std::unique_ptr<TerrainArea>> areas;
    // The areas' named markers on the surface (warp targets), listed among the
    // children; owned here, since children are not.
    std::vector<std::unique_ptr<C3DBase>> areaMarkers;
    // Caustic animation frame the sea shows, 0 … 31.
    std::int32_t causticFrame = 0;
    bool hasWater = false;
    std::array<float, 3> waterColour{0.5f, 0.75f, 1.0f};
    std::unique_ptr<NyPlanet> waterLayer;
    bool hasAtmosphere = false;
    std::array<float, 3> dayColour{0.5f, 0.8f, 1.0f};
    std::array<float, 3> duskColour{1.0f, 0.3f, 0.0f};
    bool hasClouds = false;
    std::unique_ptr<NyPlanet> cloudLayer;
    // Thickness of the atmosphere, metres.
    float atmosphereRange = 10000.0f;
    // Fog end distance of the current frame.
    float fogScale = 0.0f;
    // Whether this frame's passes of the body are fogged: setupFog decides;
    // the planet hands it to its sea layer.
    bool fogOn = false;
    // Sea-level radius, metres.
    double radius = 0.0;

    // Planets alive (stars, seas and cloud layers included).
    static int planetCount;
    // Procedural detail textures used where a planet names none of its own.
    static std::array<SharedImage, 3> sharedFineTextures;
    // The water caustic animation; loaded with the first planet, kept for the run.
    static std::array<GLuint, 32> causticTextures;

    NyPlanet();
    ~NyPlanet() override;

    // Slot 5: one PLANET element (or the CLOUDS element of a cloud layer):
    // its description, then build.
    void readConfig(const QDomElement& element) override;
    // The set-up from a planet element's description and its children's:
    // defaults drawn, pictures loaded and uploaded, children made, surface built.
    void build(const PlanetDescription& description, const std::vector<PlanetChild>& children);
    // Slots 6 … 10: the cube-sphere surface queries.
    SurfaceCell positionToCell(double x, double y, double z) const override;
    Vector3d cellToPosition(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face,
                            double height) const override;
    // Each vertex's point (and skirt point) on its cell's one direction.
    void cellsToPositions(const Vector3i* cells, const int* vertices, int count, std::int32_t face,
                          const double* heights, Vector3d* at, const double* skirtHeights,
                          Vector3d* skirtAt) const override;
    Vector3d cellNormal(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t face) const override;
    double cellHeight(std::int32_t i, std::int32_t j, std::int32_t k, std::int32_t level,
                      double baseHeight) const override;
    RGBA cellColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const override;
    // The land colour even where the sea covers the ground.
    RGBA groundColour(double height, std::int32_t i, std::int32_t j, std::int32_t k) const override;
    // The heights and colours of a patch's cells in one go: their angles
    // first, all together, and the height picture's samples read once for the
    // cells that share them. A kind that answers cellHeight, cellColour or
    // groundColour its own way must answer this with TerrainSource's loop.
    void cellSurfaces(const Vector3i* cells, int count, std::int32_t level, const double* baseHeights, bool ground,
                      double* heights, RGBA* colours) const override;
    bool hasSea() const override { return hasWater; }
    bool isSeaLayer() const override { return type == SeaLayer; }
    bool shadesRelief() const override { return true; }
    // The land pass of face f: its picture and the detail textures, as far
    // as the kind shows them (a sun none, a gas giant no detail, clouds only
    // the first detail texture), a sun's one colour and the clouds' fading.
    PatchLook patchLook(std::int32_t face) const override;
    // Height above the sea-level sphere.
    double cameraAltitude(C3DCamera* camera) override;
    // The one colour a sun-kind body's surface is drawn in, whatever the
    // vertex colours say. A star answers with its light's colour; a plain
    // planet of the sun kind with its colour at the top of its relief.
    virtual RGBA uniformSurfaceColour() const { return cellColour(reliefHeight, 0, 0, 0); }

    // Kind and surface grid from radius and relief height (metres) and the
    // axis tilt in degrees.
    void setShape(std::int32_t kind, double radiusMetres, double height, double axisAngleDegrees);
    // Loads the three detail textures; a missing or unreadable one (or an
    // empty path) falls back to the shared texture of the same slot.
    void loadFineTextures(const std::string& path1, const std::string& path2, const std::string& path3);
    // What a WATER and a SKY child say: the sea's colour, the halo's colours
    // and the atmosphere's range (which widens the bounds).
    void applyWater(const WaterDescription& water);
    void applySky(const SkyDescription& sky);
    // Makes the sea layer; needs the planet's surface to exist.
    void createWaterLayer();
    // Height samples, cube faces and quadtree roots from the optional global
    // height image.
    void buildSurface(const std::string& heightImagePath, bool complete, int textureSize);
    // One cube-face picture: read from the cache file, or computed from the
    // surface and written there (cloud layers: always computed, with alpha).
    // "Data/cubemaps/<name>cubeNN.jpg" with the name made safe and short.
    std::string cubeCachePath(int face) const;
    // The same for any body name (the data builder clears stale caches).
    static std::string cubeCachePathOf(const std::string& bodyName, int face);
    void buildCubeImage(int face, const Vector3i& centre, const Vector3i& axis1, const Vector3i& axis2);
    // The procedural height field, size × size, scaled to ±reliefHeight.
    std::vector<float> proceduralHeights(int size) const;

    // Drawing and level of detail (slots 2 … 4).
    void update(C3DCamera* observer) override;
    void draw(C3DCamera* observer) override;
    // The observer's height above the terrain under it.
    double distanceTo(C3DBase* observer) override;
    // Draws the terrain faces in `pass` (its textures follow the texturing
    // switch; a sun is unlit, clouds blend).
    void drawSurface(C3DCamera* observer, GLState pass);
    void drawSea(C3DCamera* observer);
    void drawSurfaceObjects(C3DCamera* observer);
    void drawAtmosphere(C3DCamera* observer);
    // The caustic picture (0 … 31) to show after `seconds` of running time:
    // the water moves at the same pace whatever the frame rate.
    static int causticFrameAt(double seconds);
    static constexpr double causticFramesPerSecond = 20.0;
    // How much of the day colour (rather than the dusk colour) the limb halo
    // takes at a point whose sun direction has cosine `sunCosine` with the
    // vertical: all of it once the sun stands a little above (or below) the
    // horizon, none right at the terminator.
    static double atmosphereDayWeight(double sunCosine);
    void setupFog(C3DCamera* observer);
    void drawFogShell(C3DCamera* observer);
    // The observer's position in this body's own frame and axes.
    Vector3d observerInBody(const C3DBase* observer) const;

    // HFISCOMPLETE: only the word "false" says the height image has holes.
    static bool readHeightfieldComplete(const QDomElement& element);

    // The parent planet of a sea layer, whose heights it shows.
    NyPlanet* parentPlanet() const;

private:
    // The build step of each child a planet element describes.
    void makeChild(const WaterDescription& water);
    void makeChild(const SkyDescription& sky);
    void makeChild(const CloudsElement& clouds);
    void makeChild(const SurfaceKindDescription& kind);
    void makeChild(const AreaElement& dem);

    // Colour of a point of a picture, blended between the four texels around
    // it; rows count from the bottom of the picture.
    static RGBA samplePicture(const CImage& picture, double column, double row);
    // The height an area gives at a point: NaN where it has none (off its
    // grid, or beside a void), which leaves the point to the next area.
    double areaHeight(const TerrainArea& area, double longitude, double latitude) const;
    // Steepness of the ground (rise over run) from the data under a point: a
    // terrain area's samples where one covers it, else the global height
    // picture's; 0 without either. `inverseCosineSquared` is 1 / cos² of the
    // latitude (see CellPlace), which stretches the east-west differences.
    // `samples`, when given, keeps the picture's differences for the cells
    // of one batch (see cellSurfaces).
    double groundSlope(double longitude, double latitude, double inverseCosineSquared,
                       SurfaceSamples* samples = nullptr) const;
    // Earth-type ground above the tree line turns to bare rock, above the
    // snow line (lower towards the poles) to snow, except on steep faces.
    void coverWithSnowAndRock(RGBA& colour, double height, CellPlace& place, SurfaceSamples* samples) const;
    // cellHeight and the colour (with the sea below height 0 or without it)
    // at a place, sharing `samples` (may be null) between the cells of a batch.
    double heightAt(CellPlace& place, std::int32_t level, double baseHeight, SurfaceSamples* samples) const;
    RGBA colourAt(double height, CellPlace& place, bool withSea, SurfaceSamples* samples) const;
};
