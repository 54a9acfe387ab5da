#include "system/Starfield.h"

#include "scene/C3DCamera.h"
#include "scene/CDoubleQuaternion.h"
#include "scene/Random.h"
#include "support/GLState.h"

#include <GL/gl.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

constexpr double kDegree = 0.017453292519943295;
// Stars fainter than this are not drawn at all; the catalogue reaches about 7.96.
constexpr double kFaintest = 6.5;

} // namespace

Starfield::Starfield()
{
    std::srand(seed);
    for (int i = 0; i < starCount; ++i) {
        // Drawn in this order and stored reversed: the sky depends on it.
        const double r1 = randomRange(-1000.0, 1000.0);
        const double r2 = randomRange(-1000.0, 1000.0);
        const double r3 = randomRange(-1000.0, 1000.0);
        // The three can never all be 0 (no 15-bit value maps to the middle of the
        // range), so the direction always exists.
        const Vector3d p = Vector3d(r3, r2, r1).normalized() * sphereRadius;
        stars[3 * i + 0] = static_cast<float>(p.x);
        stars[3 * i + 1] = static_cast<float>(p.y);
        stars[3 * i + 2] = static_cast<float>(p.z);
    }
}

Starfield::Starfield(const std::string& cataloguePath)
    : Starfield()
{
    QFile file(QString::fromStdString(cataloguePath));
    if (file.open(QIODevice::ReadOnly))
        catalogue = parseCatalogue(file.readAll().toStdString());
    if (catalogue.empty()) {
        qWarning("No star catalogue in %s (velmora-data copies it from xplanet's stars/BSC): random star field",
                 cataloguePath.c_str());
        return;
    }
    // Bright stars first, then grouped by point size for one draw per size.
    std::stable_sort(catalogue.begin(), catalogue.end(),
                     [](const CatalogueStar& a, const CatalogueStar& b) { return a.magnitude < b.magnitude; });
    for (const CatalogueStar& star : catalogue) {
        if (star.magnitude > kFaintest)
            break;
        const float size = pointSize(star.magnitude);
        if (batchSizes.empty() || batchSizes.back() != size) {
            batchSizes.push_back(size);
            batchStarts.push_back(static_cast<int>(catalogueVertices.size() / 3));
        }
        const Vector3d p = star.direction * sphereRadius;
        catalogueVertices.insert(catalogueVertices.end(),
                                 {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    batchStarts.push_back(static_cast<int>(catalogueVertices.size() / 3));
    catalogueColours.resize(catalogueVertices.size() / 3 * 4);
}

Vector3d Starfield::equatorialDirection(double declinationDegrees, double rightAscensionHours)
{
    const double d = declinationDegrees * kDegree;
    const double a = rightAscensionHours * 15.0 * kDegree;
    // North along +Y, right ascension growing eastwards (a right-handed turn
    // about +Y, as the planets spin) from the vernal equinox on -X. The tilt
    // below turns the pole towards +Z, so the ecliptic longitude 90 degrees
    // (where the pole leans) is +Z and the equinox, 90 degrees before it, -X.
    const Vector3d equatorial(-std::cos(d) * std::cos(a), std::sin(d), std::cos(d) * std::sin(a));
    // The same turn the solar system gives a body with an axial tilt.
    return CDoubleQuaternion::fromAxisAngle(Vector3d(1.0, 0.0, 0.0), obliquity * kDegree).rotate(equatorial);
}

std::vector<Starfield::CatalogueStar> Starfield::parseCatalogue(const std::string& text)
{
    std::vector<CatalogueStar> stars;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const char* p = line.c_str();
        char* end = nullptr;
        CatalogueStar star;
        star.declination = std::strtod(p, &end);
        if (end == p)
            continue;
        p = end;
        star.rightAscension = std::strtod(p, &end);
        if (end == p)
            continue;
        p = end;
        star.magnitude = std::strtod(p, &end);
        if (end == p)
            continue;
        if (!std::isfinite(star.declination) || !std::isfinite(star.rightAscension) || !std::isfinite(star.magnitude) ||
            std::fabs(star.declination) > 90.0)
            continue;
        const std::size_t open = line.find('"');
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos) {
            star.name = line.substr(open + 1, close - open - 1);
            const std::size_t nameStart = star.name.find_first_not_of(' ');
            star.name = nameStart == std::string::npos ? std::string() : star.name.substr(nameStart);
        }
        star.direction = equatorialDirection(star.declination, star.rightAscension);
        stars.push_back(std::move(star));
    }
    return stars;
}

float Starfield::pointSize(double magnitude)
{
    return magnitude < 0.5 ? 3.0f : magnitude < 2.0 ? 2.0f : 1.0f;
}

float Starfield::brightness(double magnitude)
{
    // A step of 2.5 magnitudes is ten times fainter; the screen cannot show
    // that range, so the opacity falls linearly over the visible magnitudes.
    return static_cast<float>(std::clamp((8.0 - magnitude) / 8.5, 0.12, 1.0));
}

void Starfield::drawCatalogue(float alpha)
{
    if (colourAlpha != alpha) {
        colourAlpha = alpha;
        std::size_t n = 0;
        for (const CatalogueStar& star : catalogue) {
            if (star.magnitude > kFaintest)
                break;
            const float a = brightness(star.magnitude) * alpha;
            catalogueColours[4 * n + 0] = catalogueColours[4 * n + 1] = catalogueColours[4 * n + 2] = 1.0f;
            catalogueColours[4 * n + 3] = a;
            ++n;
        }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, catalogueVertices.data());
    glColorPointer(4, GL_FLOAT, 0, catalogueColours.data());
    for (std::size_t b = 0; b < batchSizes.size(); ++b) {
        glPointSize(batchSizes[b]);
        glDrawArrays(GL_POINTS, batchStarts[b], batchStarts[b + 1] - batchStarts[b]);
    }
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPointSize(1.0f);
}

void Starfield::draw(C3DCamera* observer)
{
    drawWithAlpha(observer, frameOf(observer).starfieldAlpha);
}

void Starfield::drawWithAlpha(C3DCamera* observer, float alpha)
{
    if (!(alpha > 0.0f) || !observer)
        return;

    // Rotation only: the stars stay centred on the eye wherever the camera is.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixd(observer->inverseRotationIn(nullptr).data());

    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glPointSize(1.0f);
    // Points behind everything, unlit. Blending carries the alpha: without it
    // the stars would vanish at once instead of fading with the sky, and faint
    // catalogue stars would be grey.
    GLState sky;
    sky.depthTest = false;
    sky.lighting = false;
    sky.blend = true;
    sky.apply();

    if (!catalogue.empty()) {
        drawCatalogue(alpha);
    } else {
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, stars.data());
        glDrawArrays(GL_POINTS, 0, starCount);
        glDisableClientState(GL_VERTEX_ARRAY);
    }

    glPopMatrix();
}
