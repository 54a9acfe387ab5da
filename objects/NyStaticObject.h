#pragma once
// A kind of surface object: one sort of plant, house or rock that a body
// carries, with its sizes, the height window it grows in and its density.
//
// Instances are not objects of their own. The terrain patches remember, per
// grid vertex, which kind stands there (see objects/Placement.h); to draw an
// instance the patch moves the modelview origin to the vertex and asks the
// kind to draw itself once. The kind's own position and parent are borrowed
// for a moment to stand for the instance in the frustum test.
//
// The plain NyStaticObject is also the body's `emptyObject`: a marker for a
// vertex that is taken by an instance of a coarser patch, never configured
// and never drawn.
#include "scene/C3DBase.h"
#include "support/CImage.h"
#include "support/GLState.h"

#include <GL/gl.h>

#include <cstdint>
#include <optional>
#include <string>

class QDomElement;

class NyStaticObject : public C3DBase {
public:
    // Display list of the kind's geometry (houses and plants); 0 until first drawn.
    GLuint displayList = 0;
    // The range of patch sizes the kind is placed on, as levels above the finest
    // patch: a kind lands on patches whose vertex spacing suits its size.
    std::int32_t minLevel = 0;
    std::int32_t maxLevel = 0;
    // Metres.
    float width = 0.0f;
    float height = 0.0f;
    // Placement probability scale, 0 … 1.
    float density = 0.0f;
    // Instances stand only where the ground height lies strictly between these.
    float minAltitude = 0.0f;
    float maxAltitude = 0.0f;
    // Whether an instance keeps other instances away from the ground around it.
    bool blocksSpace = true;
    // The kind's picture; owned.
    CImage texture{};

    // The state of the body's object pass the kinds are drawn in (its
    // textures, fog and depth test): each kind applies it with its own
    // changes. The body sets it before it walks its patches' objects.
    static GLState passState;

    NyStaticObject() = default;
    // Releases the texture (needs the context it was made in, if it has one).
    ~NyStaticObject() override;

    // Slots 1 … 3 are C3DBase's no-ops: a kind takes no input, needs no
    // per-frame work and is not drawn as a scene object.

    // Slot 5. Stores the sizes and windows, derives minLevel, maxLevel and the
    // bounding radius, and loads the picture with its background colour keyed
    // out (an empty or unreadable name leaves the kind untextured).
    virtual void configure(float width, float height, const std::string& textureName, float density, float minAltitude,
                           float maxAltitude);
    // Slot 6. Draws one instance standing at the modelview origin, upright
    // along +y, and returns the number of primitives it drew. The grid distance
    // (L1 cells between instance and observer) picks the level of detail.
    virtual int drawInstance(int gridDistance);

    // What a PLANT, HOUSE, ROCK or ASTEROID element says, read without GL.
    struct Keys {
        std::optional<std::string> name;
        float width = 0.0f;
        float height = 0.0f;
        float density = 0.0f;
        float minAltitude = 0.0f;
        float maxAltitude = 0.0f;
        std::string texture;
    };
    // WIDTH, HEIGHT, DENSITY, MIN_H and MAX_H have no sensible defaults: an
    // element that lacks one is refused with a warning naming it (by NAME, or
    // `unnamed` without one) and nothing is returned.
    static std::optional<Keys> readKeys(const QDomElement& element, const std::string& unnamed = std::string());
    // Configures the kind from them: the name when there is one, then configure().
    void applyKeys(const Keys& keys);

    // Reads the element and configures the kind; false (after the warning)
    // leaves the kind unconfigured but for its NAME.
    bool readConfig(const QDomElement& element);

    // Size classes of a kind of the given width and height (see configure).
    struct Levels {
        std::int32_t minLevel;
        std::int32_t maxLevel;
    };
    static Levels sizeLevels(float width, float height);
    // ⌊log2 g⌋ for g ≥ 1, and −1 for g ≤ 0: how far away an instance is, in
    // octaves of grid cells.
    static int distanceOctave(int gridDistance);
};
