/*
 * Reads a RING element's keys into a RingDescription, stopping after the radii when they are
 * unusable; asteroid kinds come from the ASTEROID children.
 */
#include "bodies/RingDescription.h"

#include "bodies/NyRing.h"
#include "support/XmlFile.h"

#include <QString>

RingDescription describeRing(const QDomElement& element, const std::string& unnamed)
{
    RingDescription d;
    if (element.hasAttribute(QStringLiteral("NAME")))
        d.name = element.attribute(QStringLiteral("NAME")).toStdString();
    // Read before the required keys, so it is set even on an invalid ring.
    d.dayDuration = XmlFile::number(element, "DAY_DURATION", 0.0);

    // The fallback name only labels readRequired's warnings; d.name stays empty without NAME.
    d.valid = NyRing::readRequired(element, d.name.value_or(unnamed), d.innerRadius, d.outerRadius, d.reliefHeight);
    if (!d.valid)
        return d;
    d.axisAngle = XmlFile::number(element, "AXIS_ANGLE", 0.0);
    d.ringTexture = XmlFile::text(element, "RINGTEX");
    d.fineTexture = XmlFile::text(element, "FINETEX");
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("ASTEROID"))
            continue;
        if (std::optional<SurfaceKindDescription> kind = describeSurfaceKind(child))
            d.kinds.push_back(std::move(*kind));
    }
    d.centre = XmlFile::text(element, "CENTER", "none");
    return d;
}
