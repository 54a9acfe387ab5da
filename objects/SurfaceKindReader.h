#pragma once
// Makes a kind of surface object from its configuration element: PLANT gives
// a plant, HOUSE a house, ROCK and ASTEROID a rock. Bodies pass the elements
// they accept (planets PLANT, HOUSE and ROCK; rings ASTEROID).
//
// In two steps: describeSurfaceKind reads the element without GL (and warns
// about what it refuses), makeSurfaceKind builds the kind and uploads its
// picture.
#include "objects/NyStaticObject.h"

#include <memory>
#include <optional>

class QDomElement;

struct SurfaceKindDescription {
    enum class Kind { Plant, House, Rock };
    Kind kind = Kind::Rock;
    NyStaticObject::Keys keys;
};

// The element's kind and keys; none for another element name or a kind
// refused for a missing key (which has been warned about).
std::optional<SurfaceKindDescription> describeSurfaceKind(const QDomElement& element);
// The configured kind.
std::unique_ptr<NyStaticObject> makeSurfaceKind(const SurfaceKindDescription& description);

// Both steps; null where describeSurfaceKind gives nothing.
std::unique_ptr<NyStaticObject> readSurfaceKind(const QDomElement& element);
