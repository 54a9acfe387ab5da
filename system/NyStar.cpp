#include "system/NyStar.h"

#include "scene/C3DCamera.h"
#include "scene/Modelview.h"
#include "support/CImage.h"
#include "support/GLState.h"
#include "support/XmlFile.h"

#include <QDomElement>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

int NyStar::starCount = 0;
SharedImage NyStar::defaultCoronaImage;

namespace {

// Overrides the components a colour element has, keeping the others.
void readColourInto(const QDomElement& element, std::array<float, 3>& colour)
{
    double red = colour[0], green = colour[1], blue = colour[2];
    XmlFile::readColour(element, red, green, blue);
    colour = {float(red), float(green), float(blue)};
}

// Every child of that name in document order: the last one wins per component.
void readEveryColour(const QDomElement& parent, const char* tag, std::array<float, 3>& colour)
{
    const QString name = QString::fromLatin1(tag);
    for (QDomElement c = parent.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
        readColourInto(c, colour);
}

} // namespace

NyStar::NyStar()
{
    type = Sun;
    lightId = -1;
    if (++starCount == 1)
        createDefaultCorona();
}

NyStar::~NyStar()
{
    // The star's colours answer its builds' colour queries.
    builds.cancel();
    coronaTexture.reset();
    if (--starCount == 0)
        defaultCoronaImage.reset();
}

unsigned char NyStar::defaultCoronaValue(double distance)
{
    const double v = std::clamp(340.0 - 8.0 / 3.0 * distance, 0.0, 255.0);
    return static_cast<unsigned char>(v);
}

unsigned char NyStar::defaultCoronaTexel(int i, int j)
{
    const double di = 127.5 - i;
    const double dj = 127.5 - j;
    return defaultCoronaValue(std::sqrt(di * di + dj * dj));
}

void NyStar::createDefaultCorona()
{
    SharedImage image = SharedImage::make();
    unsigned char* texels = image->allocate(defaultCoronaSize, defaultCoronaSize, GL_ALPHA);
    if (texels) {
        for (int j = 0; j < defaultCoronaSize; ++j)
            for (int i = 0; i < defaultCoronaSize; ++i)
                texels[j * defaultCoronaSize + i] = defaultCoronaTexel(i, j);
        image->upload(1);
    }
    defaultCoronaImage = image;
}


void NyStar::readConfig(const QDomElement& element)
{
    // Every key first, without GL (with their warnings); then the build. The
    // colours are set before the surface is built: it asks cellColour.
    const StarDescription star = describeStar(element);
    const PlanetDescription planet = describePlanet(element, radius);
    const std::vector<PlanetChild> children = describePlanetChildren(element);
    setCorona(star.hotColour[0], star.hotColour[1], star.hotColour[2], star.coldColour[0], star.coldColour[1],
              star.coldColour[2], star.coronaTexture);
    if (star.light >= 0)
        configureLight(GLenum(star.light), star.lightColour[0], star.lightColour[1], star.lightColour[2]);
    build(planet, children);
}

StarDescription NyStar::describeStar(const QDomElement& element)
{
    StarDescription star;
    describeCorona(element.firstChildElement(QStringLiteral("CORONA")), star);
    describeLight(element.firstChildElement(QStringLiteral("LIGHT")), star);
    return star;
}

std::int32_t NyStar::lightFromNumber(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    errno = 0;
    const long n = std::strtol(bytes.constData(), nullptr, 10);
    if (errno == ERANGE || n < 0 || n > 7)
        return -1;
    return std::int32_t(GL_LIGHT0 + n);
}

void NyStar::describeLight(const QDomElement& element, StarDescription& star)
{
    readEveryColour(element, "COLOR", star.lightColour);
    const QString number = QStringLiteral("NUMBER");
    if (element.isNull() || !element.hasAttribute(number))
        return;
    star.light = lightFromNumber(element.attribute(number));
    bool whole = false;
    element.attribute(number).trimmed().toLong(&whole);
    if (!whole && star.light >= 0)
        XmlFile::warnValue(element, "NUMBER", "not a whole number, read as 0");
    if (star.light < 0)
        XmlFile::warnValue(element, "NUMBER", "not a light number 0 to 7; the star gives no light");
}

void NyStar::readLight(const QDomElement& element)
{
    StarDescription star;
    describeLight(element, star);
    if (star.light >= 0)
        configureLight(GLenum(star.light), star.lightColour[0], star.lightColour[1], star.lightColour[2]);
}

void NyStar::configureLight(GLenum light, float red, float green, float blue)
{
    lightId = std::int32_t(light);
    lightColour = {red, green, blue};
    const GLfloat ambient[] = {0.0f, 0.0f, 0.0f, 1.0f};
    const GLfloat colour[] = {red, green, blue, 1.0f};
    const GLfloat centre[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_DIFFUSE, colour);
    glLightfv(light, GL_SPECULAR, colour);
    glLightfv(light, GL_POSITION, centre);
    glEnable(light);
}

void NyStar::describeCorona(const QDomElement& element, StarDescription& star)
{
    readEveryColour(element, "COLOR_HOT", star.hotColour);
    readEveryColour(element, "COLOR_COLD", star.coldColour);
    if (!element.isNull() && element.hasAttribute(QStringLiteral("TEXTURE")))
        star.coronaTexture = element.attribute(QStringLiteral("TEXTURE")).toStdString();
}

void NyStar::readCorona(const QDomElement& element)
{
    StarDescription star;
    describeCorona(element, star);
    setCorona(star.hotColour[0], star.hotColour[1], star.hotColour[2], star.coldColour[0], star.coldColour[1],
              star.coldColour[2], star.coronaTexture);
}

void NyStar::setCorona(float hotRed, float hotGreen, float hotBlue, float coldRed, float coldGreen, float coldBlue,
                       const std::string& textureFile)
{
    hotColour = {hotRed, hotGreen, hotBlue};
    coldColour = {coldRed, coldGreen, coldBlue};
    coronaTexture = defaultCoronaImage;
    if (textureFile.empty())
        return;
    SharedImage image = SharedImage::make();
    // The reader's own warning is the only message: the default glow is a fine stand-in.
    if (image->load(textureFile, false)) {
        image->upload(1);
        coronaTexture = image;
    }
}

RGBA NyStar::surfaceColourAt(double elevation, double reliefHeight, const std::array<float, 3>& cold,
                             const std::array<float, 3>& hot)
{
    // 0 at the lowest possible point, 1 at the highest; a star without relief
    // is all of one height and takes the mean.
    const double t = reliefHeight != 0.0 ? elevation / (2.0 * reliefHeight) + 0.5 : 0.5;
    // A small per-metre dither keeps large flat areas from banding.
    const double k = std::fmod(std::trunc(elevation), 16.0);
    const double d = (k - 8.0) / 256.0;
    RGBA c;
    for (int n = 0; n < 3; ++n) {
        const double v = (1.0 - t) * cold[n] + t * hot[n] + d;
        c[n] = float(std::clamp(v, 0.0, 0.9999));
    }
    c[3] = 1.0f;
    return c;
}

RGBA NyStar::cellColour(double height, std::int32_t, std::int32_t, std::int32_t) const
{
    return surfaceColourAt(height, reliefHeight, coldColour, hotColour);
}

RGBA NyStar::surfaceColour() const
{
    const std::array<float, 3>& c = lightId >= 0 ? lightColour : dayColour;
    return {c[0], c[1], c[2], 1.0f};
}

float NyStar::coronaAlpha(double distance, double radius, double atmosphereRange)
{
    if (!(atmosphereRange > 0.0))
        return distance > radius ? 1.0f : 0.0f;
    const double a = 0.1 * (distance - radius - atmosphereRange) / atmosphereRange;
    return float(std::clamp(a, 0.0, 1.0));
}

NyStar::CoronaAxes NyStar::coronaAxes(const Vector3d& D, const CDoubleQuaternion& q, double radius)
{
    // Any direction not too close to the line of sight serves as "up"; near
    // the star's Y axis its X axis takes over.
    Vector3d up = q.axisY();
    if (std::fabs(D.dot(up)) >= 0.7)
        up = q.axisX();
    const Vector3d right = up.cross(D);
    const Vector3d down = right.cross(D);
    return {right * (4.0 * radius), down * (4.0 * radius)};
}

void NyStar::drawCorona(C3DCamera* observer)
{
    // A glow added over everything behind it, unlit and unfogged. The square
    // is built to face the observer, but its corners run counter-clockwise on
    // screen, against the scene's clockwise front faces: no culling.
    GLState glow;
    glow.lighting = false;
    glow.depthTest = false;
    glow.blend = true;
    glow.blendDestination = GL_ONE;
    glow.textures[0] = true;
    glow.apply();

    glPushMatrix();
    glLoadMatrixd(modelviewFor(*this, *observer).data());
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBindTexture(GL_TEXTURE_2D, coronaTexture ? coronaTexture->textureId : 0);

    const C3DBase* L = commonAncestor(this, observer);
    const Vector3d v = inverseRotationIn(L).transformVector(observer->positionIn(L) - positionIn(L));
    const double distance = v.length();
    // An observer at the very centre sees no corona (alpha 0); any direction does.
    const Vector3d D = distance > 0.0 ? v / distance : Vector3d(0.0, 0.0, 1.0);
    const CoronaAxes axes = coronaAxes(D, orientation, radius);
    const Vector3d& R = axes.right;
    const Vector3d& U = axes.up;

    const float alpha = coronaAlpha(distance, radius, atmosphereRange);
    if (lightId >= 0) {
        // Keeps the light at the star's centre as the scene moves.
        const GLfloat centre[] = {0.0f, 0.0f, 0.0f, 1.0f};
        glLightfv(GLenum(lightId), GL_POSITION, centre);
        glColor4f(lightColour[0], lightColour[1], lightColour[2], alpha);
    } else {
        glColor4f(dayColour[0], dayColour[1], dayColour[2], alpha);
    }

    glBegin(GL_QUADS);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3d(R.x + U.x, R.y + U.y, R.z + U.z);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3d(R.x - U.x, R.y - U.y, R.z - U.z);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3d(-R.x - U.x, -R.y - U.y, -R.z - U.z);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3d(U.x - R.x, U.y - R.y, U.z - R.z);
    glEnd();
    drawCount += 2;

    glPopMatrix();
}

void NyStar::draw(C3DCamera* observer)
{
    drawCount = 0;
    if (!observer)
        return;
    const Vector3d here = worldPosition();
    const double d = (here - observer->worldPosition()).length();
    // A star lights itself: nothing of it is fogged.
    fogOn = false;

    if (!nearPass) {
        if (hasAtmosphere && !observer->frame.wireframe)
            drawAtmosphere(observer);
        drawCorona(observer);
    }

    // From afar a star is its corona.
    if (d > 400.0 * boundingRadius)
        return;
    if (observer->frustumTest) {
        for (const Vector3d& n : observer->planeNormals)
            if ((here - observer->frustumApex).dot(n) < -boundingRadius)
                return;
    }
    // The surface is unlit, in the star's one colour, and seen from any side.
    GLState surface;
    surface.fog = false;
    surface.frontFace = GL_CCW;
    drawSurface(observer, surface);
}
