#pragma once
// A plant kind: two crossed, textured quads as wide and as high as the kind,
// standing on the ground at the instance's vertex. The picture's background
// colour is keyed out and cut away by the alpha test, so from any side one
// sees a plant, for the price of a single display list call.
//
// A kind whose name contains "nocolor" is drawn in the colour of the ground
// under it (the patch sets it before each instance), so one neutral picture
// serves every meadow; any other kind shows the picture's own colours.
#include "objects/NyStaticObject.h"

#include <array>

class NyPlant : public NyStaticObject {
public:
    // One corner of the crossed quads.
    struct Corner {
        std::array<float, 3> position;
        std::array<float, 2> texCoord;
    };

    // Plants never keep other instances away.
    NyPlant();

    // Slot 6: draws one plant and returns 4. The first call of the run only
    // compiles the display list and draws nothing.
    int drawInstance(int gridDistance) override;

    // Whether instances keep the ground colour instead of being drawn white.
    bool takesGroundColour() const;
    // The eight corners of the two quads, in drawing order: the first quad in
    // the xy plane, the second in the yz plane, both from y = 0 to height.
    std::array<Corner, 8> corners() const;

private:
    void compileList();
};
