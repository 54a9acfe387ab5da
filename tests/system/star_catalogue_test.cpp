// The real sky: the catalogue reader, the equatorial frame in the world, and
// the Bright Star Catalogue as Debian's xplanet ships it.
#include "scene/CDoubleQuaternion.h"
#include "system/Starfield.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr double kDegree = 0.017453292519943295;
const char* const kInstalledCatalogue = "/usr/share/xplanet/stars/BSC";

double angleBetween(const Vector3d& a, const Vector3d& b)
{
    return std::acos(std::clamp(a.normalized().dot(b.normalized()), -1.0, 1.0)) / kDegree;
}

// Separation of two sky positions by the spherical law of cosines, apart from
// any frame.
double separation(double dec1, double ra1, double dec2, double ra2)
{
    const double c = std::sin(dec1 * kDegree) * std::sin(dec2 * kDegree) +
        std::cos(dec1 * kDegree) * std::cos(dec2 * kDegree) * std::cos((ra1 - ra2) * 15.0 * kDegree);
    return std::acos(std::clamp(c, -1.0, 1.0)) / kDegree;
}

// The Earth's axis as the solar system tilts it: a turn about the body's X axis.
Vector3d earthAxis()
{
    return CDoubleQuaternion::fromAxisAngle(Vector3d(1.0, 0.0, 0.0), Starfield::obliquity * kDegree).axisY();
}

TEST(StarCatalogueParse, ReadsStarLinesAndPassesOverTheRest)
{
    const std::string text = "# comment\n"
                             "\n"
                             "-16.7161  6.7525 -1.46 \"  9Alp CMa\" 2491  48915 151881\r\n"
                             "   # indented comment\n"
                             "not a star\n"
                             "12.5 3.0\n" // no magnitude
                             "95.0 1.0 2.0 \"beyond the pole\"\n"
                             "nan 1.0 2.0 \"not a number\"\n"
                             " 89.2642  2.5303  2.02 \"  1Alp UMi\"\n"
                             "10.0 4.0 5.5\n"; // no name
    const auto stars = Starfield::parseCatalogue(text);
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_EQ(stars[0].name, "9Alp CMa");
    EXPECT_DOUBLE_EQ(stars[0].declination, -16.7161);
    EXPECT_DOUBLE_EQ(stars[0].rightAscension, 6.7525);
    EXPECT_DOUBLE_EQ(stars[0].magnitude, -1.46);
    EXPECT_EQ(stars[1].name, "1Alp UMi");
    EXPECT_EQ(stars[2].name, "");
    for (const auto& star : stars)
        EXPECT_NEAR(star.direction.length(), 1.0, 1e-12);
}

// Known points of the sky and where the world must have them.
TEST(StarCatalogueFrame, EquatorAndEclipticMeetTheSolarSystem)
{
    struct Case {
        const char* what;
        double declination, rightAscension;
        Vector3d expected;
    };
    const double e = Starfield::obliquity * kDegree;
    const Case cases[] = {
        // The equinoxes lie on the line the tilt turns about.
        {"vernal equinox", 0.0, 0.0, {-1.0, 0.0, 0.0}},
        {"autumn equinox", 0.0, 12.0, {1.0, 0.0, 0.0}},
        // The solstices lie in the orbital plane (ecliptic latitude 0).
        {"June solstice", Starfield::obliquity, 6.0, {0.0, 0.0, 1.0}},
        {"December solstice", -Starfield::obliquity, 18.0, {0.0, 0.0, -1.0}},
        // The celestial pole is the Earth's axis.
        {"north celestial pole", 90.0, 0.0, {0.0, std::cos(e), std::sin(e)}},
    };
    for (const Case& c : cases) {
        const Vector3d got = Starfield::equatorialDirection(c.declination, c.rightAscension);
        EXPECT_LT(angleBetween(got, c.expected), 1e-6) << c.what;
    }
    EXPECT_LT(angleBetween(Starfield::equatorialDirection(90.0, 7.0), earthAxis()), 1e-6);
}

TEST(StarCatalogueFrame, MagnitudeGivesBrightnessAndSize)
{
    EXPECT_GT(Starfield::brightness(-1.46), Starfield::brightness(2.0));
    EXPECT_GT(Starfield::brightness(2.0), Starfield::brightness(5.0));
    EXPECT_FLOAT_EQ(Starfield::brightness(-1.46), 1.0f);
    EXPECT_GT(Starfield::brightness(8.0), 0.0f);
    EXPECT_GT(Starfield::pointSize(-1.46), Starfield::pointSize(1.5));
    EXPECT_GT(Starfield::pointSize(1.5), Starfield::pointSize(4.0));
    EXPECT_FLOAT_EQ(Starfield::pointSize(6.0), 1.0f);
}

TEST(StarCatalogueFile, MissingFileWarnsAndKeepsTheRandomSky)
{
    static std::string warning;
    warning.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warning += text.toStdString(); });
    auto field = std::make_unique<Starfield>("/nonexistent/bsc.txt");
    qInstallMessageHandler(previous);
    EXPECT_TRUE(field->catalogue.empty());
    EXPECT_NE(warning.find("/nonexistent/bsc.txt"), std::string::npos) << warning;
    EXPECT_NE(warning.find("xplanet"), std::string::npos) << warning;
    auto random = std::make_unique<Starfield>();
    EXPECT_EQ(field->stars, random->stars);
}

class InstalledCatalogue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (std::filesystem::is_regular_file(kInstalledCatalogue))
            field = new Starfield(kInstalledCatalogue);
    }
    static void TearDownTestSuite()
    {
        delete field;
        field = nullptr;
    }
    void SetUp() override
    {
        if (!field)
            GTEST_SKIP() << kInstalledCatalogue << " is not installed (package xplanet)";
    }
    static const Starfield::CatalogueStar* find(const std::string& name)
    {
        for (const auto& star : field->catalogue)
            if (star.name == name)
                return &star;
        return nullptr;
    }
    static Starfield* field;
};
Starfield* InstalledCatalogue::field = nullptr;

TEST_F(InstalledCatalogue, HoldsEveryStarLineOfTheFile)
{
    std::ifstream file(kInstalledCatalogue);
    std::string line;
    std::size_t lines = 0;
    while (std::getline(file, line))
        if (!line.empty() && line[0] != '#')
            ++lines;
    EXPECT_EQ(field->catalogue.size(), lines);
    EXPECT_GT(field->catalogue.size(), 9000u);
    EXPECT_LT(field->catalogue.size(), 9200u);
    // Brightest first.
    EXPECT_EQ(field->catalogue.front().name, "9Alp CMa");
}

TEST_F(InstalledCatalogue, KnownStarsWhereThePilotLooksForThem)
{
    const auto* sirius = find("9Alp CMa");
    const auto* betelgeuse = find("58Alp Ori");
    const auto* rigel = find("19Bet Ori");
    const auto* polaris = find("1Alp UMi");
    ASSERT_TRUE(sirius && betelgeuse && rigel && polaris);

    // Polaris within a degree of the Earth's axis.
    EXPECT_LT(angleBetween(polaris->direction, earthAxis()), 1.0);
    // Declinations as angles from the pole.
    EXPECT_NEAR(angleBetween(sirius->direction, earthAxis()), 90.0 + 16.716, 0.01);
    EXPECT_NEAR(angleBetween(betelgeuse->direction, earthAxis()), 90.0 - 7.407, 0.01);
    // Separations as the sky has them, whatever the frame.
    EXPECT_NEAR(
        angleBetween(sirius->direction, betelgeuse->direction),
        separation(sirius->declination, sirius->rightAscension, betelgeuse->declination, betelgeuse->rightAscension),
        1e-6);
    EXPECT_NEAR(angleBetween(betelgeuse->direction, rigel->direction), 18.6, 0.2);

    // Seen from inside the sky, looking at Orion with north up, east (the
    // larger right ascension: Betelgeuse against Rigel) is on the left.
    const Vector3d view = (betelgeuse->direction + rigel->direction).normalized();
    const Vector3d up = (earthAxis() - view * earthAxis().dot(view)).normalized();
    const Vector3d right = view.cross(up);
    EXPECT_LT((betelgeuse->direction - rigel->direction).dot(right), 0.0);
    EXPECT_GT((betelgeuse->direction - rigel->direction).dot(up), 0.0);
}

} // namespace
