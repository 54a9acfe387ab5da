#pragma once
// Makes a kind of surface object from its configuration element: PLANT gives
// a plant, HOUSE a house, ROCK and ASTEROID a rock. Bodies pass the elements
// they accept (planets PLANT, HOUSE and ROCK; rings ASTEROID).
#include <memory>

class NyStaticObject;
class QDomElement;

// The configured kind, or null for another element name or a kind refused by
// its reader (which has warned).
std::unique_ptr<NyStaticObject> readSurfaceKind(const QDomElement& element);
