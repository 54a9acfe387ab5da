// Qt's OpenGL header must come first: it keeps Mesa's glext.h out in favour of its own copy.
#include <QOpenGLContext>
#include <QPointer>

#include "bodies/NyPlanet.h"

#include "bodies/CausticFrames.h"
#include "bodies/PlanetDescription.h"
#include "objects/NyStaticObject.h"
#include "objects/SurfaceKindReader.h"
#include "scene/Random.h"
#include "support/CImage.h"
#include "support/XmlFile.h"
#include "terrain/NyQuadtree.h"
#include "terrain/TerrainArea.h"
#include "terrain/TerrainAreaLoader.h"
#include "support/MathConstants.h"
#include "support/DebugLog.h"

#include <QDomElement>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <cstdio>

int NyPlanet::planetCount = 0;
std::array<SharedImage, 3> NyPlanet::sharedFineTextures{};
std::array<GLuint, 32> NyPlanet::causticTextures{};

namespace {

// The caustic frames are loaded once per OpenGL context: their textures are
// never deleted, so loading them again for a later first planet in the same
// context would only leak the earlier set. A texture name means nothing in
// another context, though: a world built in a new context (a new window, the
// next offscreen scene) loads them again there, or its sea would bind names
// that context never made.
bool causticsLoaded = false;
QPointer<QOpenGLContext> causticsContext;

bool causticsNeeded()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    return !causticsLoaded || (current && current != causticsContext.data());
}


} // namespace

NyPlanet::NyPlanet()
{
    yearDuration = 365.0;
    dayDuration = 24.0;
    drawCount = 0;
    // The radius is drawn before the generator is reseeded below, so the first
    // planet's default depends on what ran before it; every later draw of this
    // planet follows the fixed seed.
    radius = (random15() % 100 + 1) * 1e6;
    noise.initNoise(3, 1234);
    type = Moon;
    layout = Layout::CubeFaces;

    if (++planetCount == 1) {
        for (std::size_t i = 0; i < 3; ++i) {
            sharedFineTextures[i] = SharedImage::make();
            sharedFineTextures[i]->makeFractal(256, 256, GL_LUMINANCE);
        }
        sharedFineTextures[0]->upload(2);
        sharedFineTextures[1]->upload(4);
        sharedFineTextures[2]->upload(4);
        if (causticsNeeded()) {
            loadCausticTextures(causticTextures);
            causticsLoaded = true;
            causticsContext = QOpenGLContext::currentContext();
        }
    }
}

NyPlanet::~NyPlanet()
{
    // Builds still out read this planet's (and a sea layer's parent's) data.
    builds.cancel();
    if (waterLayer)
        waterLayer->builds.cancel();
    if (cloudLayer)
        cloudLayer->builds.cancel();
    for (std::unique_ptr<NyQuadtree>& root : faceRoots)
        root.reset();
    // The pictures and samples go with their last owner (a sea layer shares
    // its planet's).
    cloudLayer.reset();
    waterLayer.reset();
    for (SharedImage& image : cubeImages)
        image.reset();
    for (SharedImage& image : fineTextures)
        image.reset();
    colourImage.reset();
    heightfieldSamples.reset();
    areas.clear();

    if (--planetCount == 0) {
        for (SharedImage& image : sharedFineTextures)
            image.reset();
    }
}

NyPlanet* NyPlanet::parentPlanet() const
{
    return dynamic_cast<NyPlanet*>(parent);
}

void NyPlanet::setShape(std::int32_t kind, double radiusMetres, double height, double axisAngleDegrees)
{
    type = kind;
    if (kind == Earth)
        settlementSpacing = 10;
    reliefHeight = height;
    axisAngle = axisAngleDegrees * 0.017453292519943334;
    radius = radiusMetres;

    // Truncated to an unsigned integer; heights below 1 m count as 0.
    const std::uint64_t wholeHeight = height >= 1.0 ? static_cast<std::uint64_t>(std::fmin(height, 1e18)) : 0;
    reliefLevel = log2Floor(static_cast<std::int64_t>(wholeHeight)) + log2Floor(patchSize) + 1;

    boundingRadius = radiusMetres + 2.0 * height;

    // A face spans a quarter of the circumference; 2^26 cells keep every cell
    // coordinate and patch arithmetic inside 32 bits.
    double x = radiusMetres * math::shortHalfPi;
    if (!(x >= 1.0))
        x = 1.0;
    if (x > 67108864.0)
        x = 67108864.0;
    faceResolution = std::int32_t(1) << log2Floor(static_cast<std::int64_t>(x));
    cellSize = radiusMetres * math::shortTwoPi / (4.0 * faceResolution);
}

void NyPlanet::loadFineTextures(const std::string& path1, const std::string& path2, const std::string& path3)
{
    const std::string* paths[3] = {&path1, &path2, &path3};
    for (std::size_t i = 0; i < 3; ++i) {
        fineTextures[i].reset();
        SharedImage image = SharedImage::make();
        if (!paths[i]->empty() && image->load(*paths[i], false)) {
            image->upload(4);
            fineTextures[i] = image;
        } else {
            fineTextures[i] = sharedFineTextures[i];
        }
    }
}

void NyPlanet::applyWater(const WaterDescription& water)
{
    waterColour = water.colour;
    hasWater = true;
}

void NyPlanet::applySky(const SkyDescription& sky)
{
    dayColour = sky.dayColour;
    duskColour = sky.duskColour;
    atmosphereRange = sky.range;
    hasAtmosphere = true;
    boundingRadius += atmosphereRange;
}

bool NyPlanet::readHeightfieldComplete(const QDomElement& element)
{
    const std::string word = XmlFile::text(element, "HFISCOMPLETE", "true");
    if (word != "true" && word != "false")
        XmlFile::warnValue(element, "HFISCOMPLETE", "neither true nor false; read as true");
    return word != "false";
}

void NyPlanet::readConfig(const QDomElement& element)
{
    // 1. … 5. The element's own keys and its children's, read first (with
    // their warnings) and without GL; all that follows builds.
    const PlanetDescription d = describePlanet(element, radius);
    const std::vector<PlanetChild> parts = describePlanetChildren(element);
    build(d, parts);
}

void NyPlanet::build(const PlanetDescription& d, const std::vector<PlanetChild>& parts)
{
    if (d.name)
        name = *d.name;
    setShape(d.kind.value_or(type), d.radius, d.reliefHeight, d.axisAngle);

    // A default is drawn only for a missing key, in this order, so the same
    // file always gives the same defaults.
    orbitRadius = d.orbit ? *d.orbit : (random15() % 200 + 100) * 1e9;
    yearDuration = d.yearDuration ? *d.yearDuration : random15() % 1000 + 100;
    dayDuration = d.dayDuration ? *d.dayDuration : random15() % 20 + 10;

    loadFineTextures(d.fineTextures[0], d.fineTextures[1], d.fineTextures[2]);
    centerName = d.centre;

    // 6. Children in document order.
    for (const PlanetChild& child : parts)
        std::visit([this](const auto& c) { makeChild(c); }, child);

    // 7. Start on the orbit; the solar system moves the body every frame.
    setPosition(Vector3d(orbitRadius, 0.0, 0.0));

    // 8. Colour map, kept in memory for the colour query.
    if (d.colourMap && !d.colourMap->empty()) {
        colourImage.reset();
        ImagePtr image(new CImage{});
        if (image->load(*d.colourMap, false)) {
            image->keepPixels = true;
            image->upload(1);
            colourImage = std::move(image);
        }
    }

    // 9. Building the surface takes a while: say so on screen.
    const std::string loadingText = "Please wait! Initializing planet: " + name + " ...";
    if (showLoading)
        showLoading(loadingText, colourImage.get());
    else
        qCDebug(velmoraTrace, "%s", loadingText.c_str());

    // 10. Heights, faces and roots.
    buildSurface(d.heightfield, d.heightfieldComplete, 256);

    // 11. The sea needs the surface it lies on.
    if (hasWater)
        createWaterLayer();
}

void NyPlanet::makeChild(const WaterDescription& water)
{
    applyWater(water);
}

void NyPlanet::makeChild(const SkyDescription& sky)
{
    applySky(sky);
}

void NyPlanet::makeChild(const CloudsElement& clouds)
{
    auto layer = std::make_unique<NyPlanet>();
    layer->showLoading = showLoading;
    layer->readConfig(clouds.element);
    layer->setPosition(Vector3d(0.0, 0.0, 0.0));
    layer->setParent(this);
    // The clouds drift against the planet's spin, ten times slower.
    layer->dayDuration = -10.0 * dayDuration;
    cloudLayer = std::move(layer);
    hasClouds = true;
}

void NyPlanet::makeChild(const SurfaceKindDescription& kind)
{
    surfaceObjects.push_back(makeSurfaceKind(kind).release());
}

void NyPlanet::makeChild(const AreaElement& dem)
{
    // An elevation area and its marker. An element that gave no usable area
    // (no file name, no samples, empty bounds) has been warned about and adds
    // nothing: the queries never see an empty grid.
    LoadedTerrainArea loaded =
        readTerrainArea(this, TerrainAreaPlanet{faceResolution, radius, reliefHeight}, dem.element);
    if (loaded.area && loaded.marker) {
        children.push_back(loaded.marker.get());
        areaMarkers.push_back(std::move(loaded.marker));
        areas.push_back(std::move(loaded.area));
    }
}

void NyPlanet::createWaterLayer()
{
    if (type == SeaLayer)
        return;
    auto sea = std::make_unique<NyPlanet>();
    sea->setShape(SeaLayer, radius, reliefHeight, 0.0);
    sea->hasWater = true;
    sea->waterColour = waterColour;
    sea->fineTextures = fineTextures;
    sea->setPosition(Vector3d(0.0, 0.0, 0.0));
    sea->setParent(this);
    sea->heightfieldSamples = heightfieldSamples;
    sea->cubeImages = cubeImages;
    sea->buildSurface(std::string(), true, heightfieldSize);
    waterLayer = std::move(sea);
}
