// What a body hands its terrain patches: the textures and colours of the land
// pass, the camera altitude the sea culling reads and the ring's asteroid
// rules. The textures a kind does not show are left out of the description,
// never hidden on the pictures themselves.
#include "bodies/BodyTestWorld.h"
#include "bodies/NyRing.h"
#include "scene/C3DCamera.h"
#include "support/CImage.h"
#include "system/NyStar.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using Units = std::array<GLuint, 3>;

// Texture names that no upload hands out, so a name seen comes from here.
constexpr GLuint kPicture = 9001; // + face
constexpr GLuint kFine = 9101; // + slot

// The texture name is set directly, with no upload, so a name seen in a look can only come from
// this picture.
SharedImage namedPicture(GLuint name)
{
    SharedImage image = SharedImage::make();
    image->textureId = name;
    return image;
}

void givePictures(NyPlanet& planet)
{
    // Cube faces get 9001–9006 and fine textures 9101–9103.
    for (std::size_t f = 0; f < 6; ++f)
        planet.cubeImages[f] = namedPicture(kPicture + static_cast<GLuint>(f));
    for (std::size_t i = 0; i < 3; ++i)
        planet.fineTextures[i] = namedPicture(kFine + static_cast<GLuint>(i));
}

// One kind's expected land pass: the fine and coarse texture units, whether a single colour
// replaces the pictures, and the fade to use.
struct LookCase {
    const char* what;
    std::int32_t kind;
    Units fine;
    Units coarse;
    bool plain;
    PatchLook::Fade fade;
};

class PlanetLook : public ::testing::TestWithParam<LookCase> { };

TEST_P(PlanetLook, ShowsWhatItsKindShows)
{
    const LookCase& c = GetParam();
    NyPlanet planet;
    planet.setShape(c.kind, 1000.0, 10.0, 0.0);
    givePictures(planet);

    // Face 4 is asked for, so the coarse picture expected in the cases is face 4's, 9005.
    const PatchLook look = planet.patchLook(4);
    EXPECT_EQ(look.fine, c.fine) << c.what;
    EXPECT_EQ(look.coarse, c.coarse) << c.what;
    EXPECT_EQ(look.plainColour.has_value(), c.plain) << c.what;
    EXPECT_EQ(look.fade, c.fade) << c.what;
    // The pictures keep their names: nothing is switched off on them.
    for (std::size_t f = 0; f < 6; ++f)
        EXPECT_EQ(planet.cubeImages[f]->textureId, kPicture + f) << c.what;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(planet.fineTextures[i]->textureId, kFine + i) << c.what;
}

// Face 4's picture name, 9005.
constexpr GLuint kFace4 = kPicture + 4;
// Each case is named after its kind's number, for example `kind` followed by the value of
// `NyPlanet::Earth`.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PlanetLook,
    ::testing::Values(
        LookCase{"earth",
                 NyPlanet::Earth,
                 {kFine, kFine + 1, kFine + 2},
                 {kFace4, kFine, kFine + 1},
                 false,
                 PatchLook::Fade::None},
        LookCase{"moon",
                 NyPlanet::Moon,
                 {kFine, kFine + 1, kFine + 2},
                 {kFace4, kFine, kFine + 1},
                 false,
                 PatchLook::Fade::None},
        LookCase{
            "gas giant: bands without detail", NyPlanet::Gas, {0, 0, 0}, {kFace4, 0, 0}, false, PatchLook::Fade::None},
        LookCase{"clouds: one soft detail",
                 NyPlanet::Clouds,
                 {kFine, 0, 0},
                 {kFace4, kFine, 0},
                 false,
                 PatchLook::Fade::Clouds},
        LookCase{"sun: one colour, no picture", NyPlanet::Sun, {0, 0, 0}, {0, 0, 0}, true, PatchLook::Fade::None}),
    [](const ::testing::TestParamInfo<LookCase>& info) { return "kind" + std::to_string(info.param.kind); });

TEST(PlanetLook, EachFaceShowsItsOwnPictureAndAMissingOneShowsNone)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Moon, 1000.0, 10.0, 0.0);
    givePictures(planet);
    // With face 2's picture gone, only that face's coarse slot must fall to 0.
    planet.cubeImages[2].reset();
    for (std::int32_t f = 0; f < 6; ++f)
        EXPECT_EQ(planet.patchLook(f).coarse[0], f == 2 ? 0u : kPicture + static_cast<GLuint>(f)) << f;
    // Out of range asks for no picture rather than reading past the faces.
    EXPECT_EQ(planet.patchLook(6).coarse[0], 0u);
    EXPECT_EQ(planet.patchLook(-1).coarse[0], 0u);
}

TEST(PlanetLook, AStarIsDrawnInItsLightsColour)
{
    NyStar star;
    const PatchLook look = star.patchLook(0);
    ASSERT_TRUE(look.plainColour);
    EXPECT_EQ(*look.plainColour, star.surfaceColour());
}

TEST(PlanetLook, AltitudeIsOverTheSeaLevelSphere)
{
    NyPlanet planet;
    planet.setShape(NyPlanet::Earth, 1000.0, 10.0, 0.0);
    C3DCamera camera;
    // The camera is 1250 from the centre, and the sea-level sphere has radius 1000, giving an
    // altitude of 250.
    camera.setPosition(Vector3d(0.0, 1250.0, 0.0));
    EXPECT_DOUBLE_EQ(planet.cameraAltitude(&camera), 250.0);
    camera.setPosition(Vector3d(0.0, 0.0, 900.0));
    EXPECT_DOUBLE_EQ(planet.cameraAltitude(&camera), -100.0) << "under the sea";
    // Without a camera the altitude is 0.
    EXPECT_EQ(planet.cameraAltitude(nullptr), 0.0);
}

TEST(RingLook, FadesItsPictureIntoDetailAndHandsDownItsBand)
{
    NyRing ring;
    // The inner radius is 1000 and the outer radius 2000, as the band checks below read back.
    ring.setRingShape(1000.0, 2000.0, 5.0, 0.0);
    ring.ringImage = namedPicture(31);
    ring.ringFineImage = namedPicture(32);
    ring.blackImage = namedPicture(33);
    EXPECT_EQ(ring.layout, TerrainBody::Layout::RingBand);

    const PatchLook look = ring.patchLook(3);
    // The fine units hold the detail picture twice, then the black picture; the coarse units hold
    // the ring picture, then the detail picture twice.
    EXPECT_EQ(look.fine, (Units{32, 32, 33}));
    EXPECT_EQ(look.coarse, (Units{31, 32, 32}));
    EXPECT_EQ(look.fade, PatchLook::Fade::Ring);
    EXPECT_FALSE(look.plainColour);

    const std::optional<placement::RingSurface> band = ring.ringSurface();
    ASSERT_TRUE(band);
    EXPECT_EQ(band->innerRadius, 1000.0);
    EXPECT_EQ(band->outerRadius, 2000.0);
    // The band refers to the ring's own picture object.
    EXPECT_EQ(band->image, ring.ringImage.get());

    NyPlanet planet;
    EXPECT_EQ(planet.layout, TerrainBody::Layout::CubeFaces);
    EXPECT_FALSE(planet.ringSurface()) << "planets have no band";
}

} // namespace
