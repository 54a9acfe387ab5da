/*
 * Turns a configuration element into a surface object in two stages. describeSurfaceKind maps the
 * tag name to a kind and reads the keys. makeSurfaceKind builds the matching concrete object and
 * applies those keys to it, and readSurfaceKind chains the two.
 */
#include "objects/SurfaceKindReader.h"

#include "objects/NyAsteroid.h"
#include "objects/NyHouse.h"
#include "objects/NyPlant.h"

#include <QDomElement>

std::optional<SurfaceKindDescription> describeSurfaceKind(const QDomElement& element)
{
    const QString tag = element.tagName();
    SurfaceKindDescription d;
    if (tag == QLatin1String("PLANT"))
        d.kind = SurfaceKindDescription::Kind::Plant;
    else if (tag == QLatin1String("HOUSE"))
        d.kind = SurfaceKindDescription::Kind::House;
    else if (tag == QLatin1String("ROCK") || tag == QLatin1String("ASTEROID"))
        d.kind = SurfaceKindDescription::Kind::Rock;
    else
        return std::nullopt;
    // Keys are read only once the tag is accepted, so an unknown tag never reaches readKeys.
    std::optional<NyStaticObject::Keys> keys = NyStaticObject::readKeys(element);
    if (!keys)
        return std::nullopt;
    d.keys = std::move(*keys);
    return d;
}

std::unique_ptr<NyStaticObject> makeSurfaceKind(const SurfaceKindDescription& description)
{
    std::unique_ptr<NyStaticObject> kind;
    switch (description.kind) {
    case SurfaceKindDescription::Kind::Plant:
        kind = std::make_unique<NyPlant>();
        break;
    case SurfaceKindDescription::Kind::House:
        kind = std::make_unique<NyHouse>();
        break;
    case SurfaceKindDescription::Kind::Rock:
        kind = std::make_unique<NyAsteroid>();
        break;
    }
    // Keys are applied after construction, whichever concrete type the switch chose.
    kind->applyKeys(description.keys);
    return kind;
}

std::unique_ptr<NyStaticObject> readSurfaceKind(const QDomElement& element)
{
    const std::optional<SurfaceKindDescription> d = describeSurfaceKind(element);
    // Null when the element is refused, and nothing is constructed then.
    return d ? makeSurfaceKind(*d) : nullptr;
}
