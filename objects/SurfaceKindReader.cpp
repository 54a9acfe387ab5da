#include "objects/SurfaceKindReader.h"

#include "objects/NyAsteroid.h"
#include "objects/NyHouse.h"
#include "objects/NyPlant.h"

#include <QDomElement>

std::unique_ptr<NyStaticObject> readSurfaceKind(const QDomElement& element)
{
    const QString tag = element.tagName();
    std::unique_ptr<NyStaticObject> kind;
    if (tag == QLatin1String("PLANT"))
        kind = std::make_unique<NyPlant>();
    else if (tag == QLatin1String("HOUSE"))
        kind = std::make_unique<NyHouse>();
    else if (tag == QLatin1String("ROCK") || tag == QLatin1String("ASTEROID"))
        kind = std::make_unique<NyAsteroid>();
    else
        return nullptr;
    if (!kind->readConfig(element))
        return nullptr;
    return kind;
}
