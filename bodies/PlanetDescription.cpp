/*
 * Turns a planet's XML element into plain description values without touching GL, and lists its
 * child elements as typed descriptions. describePlanet reads attributes in an order that matters:
 * HEIGHT's default and upper limit come from the radius already settled. A bad value gets a
 * warning through XmlFile::warnValue and falls back to a default, so the element is never refused
 * as a whole. describePlanetChildren walks the direct children and keeps only the tags it knows;
 * other tags are passed over without a warning.
 */
#include "bodies/PlanetDescription.h"

#include "bodies/NyPlanet.h"
#include "support/XmlFile.h"

#include <QString>

#include <cmath>

namespace {

// Kinds a configuration may name; the sea layer (6) is only ever made by its planet.
std::optional<std::int32_t> kindFromWord(const QString& word)
{
    // Word-to-kind table; the comparison below is exact, so a word in another case finds no kind
    // and the caller keeps the kind it had.
    static const struct {
        const char* word;
        std::int32_t kind;
    } kinds[] = {
        {"SUN", NyPlanet::Sun},   {"EARTH", NyPlanet::Earth}, {"MOON", NyPlanet::Moon},
        {"MARS", NyPlanet::Mars}, {"GAS", NyPlanet::Gas},     {"CLOUDS", NyPlanet::Clouds},
    };
    for (const auto& k : kinds)
        if (word == QLatin1String(k.word))
            return k.kind;
    return std::nullopt;
}

// The given colour is the starting value handed by reference to readColour; the result is narrowed
// to float.
std::array<float, 3> colourOf(const QDomElement& element, std::array<float, 3> colour)
{
    double red = colour[0], green = colour[1], blue = colour[2];
    XmlFile::readColour(element, red, green, blue);
    return {static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue)};
}

// An absent key gives nullopt, so callers can tell "not given" apart from any number, 0 included.
std::optional<double> optionalNumber(const QDomElement& element, const char* key)
{
    if (!element.hasAttribute(QString::fromLatin1(key)))
        return std::nullopt;
    return XmlFile::number(element, key, 0.0);
}

} // namespace

PlanetDescription describePlanet(const QDomElement& element, double defaultRadius)
{
    PlanetDescription d;
    // Name first: the loading screen and the children refer to it.
    if (element.hasAttribute(QStringLiteral("NAME")))
        d.name = element.attribute(QStringLiteral("NAME")).toStdString();

    // Shape. HEIGHT's default follows the radius just read.
    if (element.hasAttribute(QStringLiteral("TYPE"))) {
        d.kind = kindFromWord(element.attribute(QStringLiteral("TYPE")));
        if (!d.kind)
            XmlFile::warnValue(element, "TYPE",
                               "not a kind of body (SUN, EARTH, MOON, MARS, GAS, CLOUDS); kept as it was");
    }
    // A sphere needs a positive radius and its relief cannot be inverted: such
    // values (also "nan", read as 0) are refused and the default kept, since
    // every patch, cell size and bound is derived from them.
    d.radius = XmlFile::number(element, "RADIUS", defaultRadius);
    if (!(d.radius > 0.0)) {
        XmlFile::warnValue(element, "RADIUS",
                           ("must be greater than 0; keeping " + std::to_string(defaultRadius)).c_str());
        d.radius = defaultRadius;
    } else if (d.radius > XmlFile::maxLength) {
        XmlFile::warnValue(element, "RADIUS",
                           ("must be at most 1e15 metres; keeping " + std::to_string(defaultRadius)).c_str());
        d.radius = defaultRadius;
    }
    // Relief deeper than the radius turns the sphere inside out.
    d.reliefHeight = XmlFile::number(element, "HEIGHT", d.radius * 0.001);
    // Example: RADIUS 6e6 gives a default HEIGHT of 6000; HEIGHT 7e6 exceeds the radius and is
    // replaced by 6000, and HEIGHT -1 is replaced the same way.
    if (d.reliefHeight < 0.0) {
        XmlFile::warnValue(element, "HEIGHT",
                           ("must not be negative; keeping " + std::to_string(d.radius * 0.001)).c_str());
        d.reliefHeight = d.radius * 0.001;
    } else if (d.reliefHeight > d.radius) {
        XmlFile::warnValue(element, "HEIGHT",
                           ("must not be more than the radius; keeping " + std::to_string(d.radius * 0.001)).c_str());
        d.reliefHeight = d.radius * 0.001;
    }
    d.axisAngle = XmlFile::number(element, "AXIS_ANGLE", 0.0);

    // ORBIT may be negative; only its magnitude is limited, and an out-of-range value is dropped
    // back to unset rather than clamped.
    d.orbit = optionalNumber(element, "ORBIT");
    if (d.orbit && std::fabs(*d.orbit) > XmlFile::maxLength) {
        XmlFile::warnValue(element, "ORBIT", "must be within -1e15 and 1e15 metres; the default is used");
        d.orbit.reset();
    }
    d.yearDuration = optionalNumber(element, "YEAR_DURATION");
    d.dayDuration = optionalNumber(element, "DAY_DURATION");

    d.fineTextures[0] = XmlFile::text(element, "FINETEX1");
    d.fineTextures[1] = XmlFile::text(element, "FINETEX2");
    d.fineTextures[2] = XmlFile::text(element, "FINETEX3");
    d.centre = XmlFile::text(element, "CENTER", "none");
    // An explicit TEXTURE attribute sets colourMap even when its text is empty, after a warning;
    // without the attribute colourMap stays unset.
    if (element.hasAttribute(QStringLiteral("TEXTURE"))) {
        d.colourMap = XmlFile::text(element, "TEXTURE");
        if (d.colourMap->empty())
            XmlFile::warnValue(element, "TEXTURE", "no file named; the colours come from the height");
    }
    d.heightfield = XmlFile::text(element, "HEIGHTFIELD");
    d.heightfieldComplete = NyPlanet::readHeightfieldComplete(element);
    return d;
}

std::vector<PlanetChild> describePlanetChildren(const QDomElement& element)
{
    std::vector<PlanetChild> children;
    // Children are visited in document order, and each recognised tag adds its own entry, so a
    // repeated tag yields repeated entries.
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("WATER")) {
            WaterDescription water;
            // With several COLOR elements the last one counts, while SKY below takes the first
            // COLOR_DN and COLOR_ME.
            const QDomElement last = child.lastChildElement(QStringLiteral("COLOR"));
            if (!last.isNull())
                water.colour = colourOf(last, water.colour);
            children.emplace_back(water);
        } else if (tag == QLatin1String("SKY")) {
            SkyDescription sky;
            const QDomElement day = child.firstChildElement(QStringLiteral("COLOR_DN"));
            if (!day.isNull())
                sky.dayColour = colourOf(day, sky.dayColour);
            const QDomElement dusk = child.firstChildElement(QStringLiteral("COLOR_ME"));
            if (!dusk.isNull())
                sky.duskColour = colourOf(dusk, sky.duskColour);
            // A negative thickness would shrink the bounding sphere into the body.
            double range = XmlFile::number(child, "ATM_RANGE", 10000.0);
            // The test is a negated range so that NaN, which fails both comparisons, also falls
            // back to 10000.
            if (!(range >= 0.0 && range <= XmlFile::maxLength)) {
                XmlFile::warnValue(child, "ATM_RANGE", "must be 0 to 1e15 metres; keeping 10000");
                range = 10000.0;
            }
            sky.range = static_cast<float>(range);
            children.emplace_back(sky);
        } else if (tag == QLatin1String("CLOUDS")) {
            children.emplace_back(CloudsElement{child});
        } else if (tag == QLatin1String("PLANT") || tag == QLatin1String("HOUSE") || tag == QLatin1String("ROCK")) {
            // A plant, house or rock that describeSurfaceKind refuses adds no entry.
            if (std::optional<SurfaceKindDescription> kind = describeSurfaceKind(child))
                children.emplace_back(std::move(*kind));
        } else if (tag == QLatin1String("DEM")) {
            children.emplace_back(AreaElement{child});
        }
    }
    return children;
}
