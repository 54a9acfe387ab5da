#include "bodies/PlanetDescription.h"

#include "bodies/NyPlanet.h"
#include "support/XmlFile.h"

#include <QString>

namespace {

// Kinds a configuration may name; the sea layer (6) is only ever made by its planet.
std::optional<std::int32_t> kindFromWord(const QString& word)
{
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
    if (element.hasAttribute(QStringLiteral("TYPE")))
        d.kind = kindFromWord(element.attribute(QStringLiteral("TYPE")));
    // A sphere needs a positive radius and its relief cannot be inverted: such
    // values (also "nan", read as 0) are refused and the default kept, since
    // every patch, cell size and bound is derived from them.
    d.radius = XmlFile::number(element, "RADIUS", defaultRadius);
    if (!(d.radius > 0.0)) {
        XmlFile::warnValue(element, "RADIUS",
                           ("must be greater than 0; keeping " + std::to_string(defaultRadius)).c_str());
        d.radius = defaultRadius;
    }
    d.reliefHeight = XmlFile::number(element, "HEIGHT", d.radius * 0.001);
    if (d.reliefHeight < 0.0) {
        XmlFile::warnValue(element, "HEIGHT",
                           ("must not be negative; keeping " + std::to_string(d.radius * 0.001)).c_str());
        d.reliefHeight = d.radius * 0.001;
    }
    d.axisAngle = XmlFile::number(element, "AXIS_ANGLE", 0.0);

    d.orbit = optionalNumber(element, "ORBIT");
    d.yearDuration = optionalNumber(element, "YEAR_DURATION");
    d.dayDuration = optionalNumber(element, "DAY_DURATION");

    d.fineTextures[0] = XmlFile::text(element, "FINETEX1");
    d.fineTextures[1] = XmlFile::text(element, "FINETEX2");
    d.fineTextures[2] = XmlFile::text(element, "FINETEX3");
    d.centre = XmlFile::text(element, "CENTER", "none");
    if (element.hasAttribute(QStringLiteral("TEXTURE")))
        d.colourMap = XmlFile::text(element, "TEXTURE");
    d.heightfield = XmlFile::text(element, "HEIGHTFIELD");
    d.heightfieldComplete = NyPlanet::readHeightfieldComplete(element);
    return d;
}
