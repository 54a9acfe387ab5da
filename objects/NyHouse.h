#pragma once
// A house kind: a square tower WIDTH × WIDTH wide and HEIGHT high, dressed in
// one facade picture that repeats every 5 m, with a roof, a foundation reaching
// as deep below the ground as the house is high (so it never floats on a
// slope), and storey floors every 5 m that show through the windows when the
// observer is near.
//
// The facade is drawn twice: from inside, unlit (the interior list), and from
// outside, lit (the shell list). Which side of a wall faces the viewer depends
// on the upright frame the patch draws every instance through, which is a
// mirror image (determinant −1): through it the interior walls, wound for
// clockwise front faces, are seen only from inside, and the shell, wound for
// counter-clockwise ones, only from outside. The corner 0 … 0.1 of the picture
// is the plain surface of ceilings, floors, roof and foundation.
#include "objects/NyStaticObject.h"

#include <array>
#include <vector>

class NyHouse : public NyStaticObject {
public:
    struct Corner {
        std::array<float, 3> position;
        std::array<float, 2> texCoord;
    };
    struct Quad {
        std::array<float, 3> normal; // used by the shell only; not unit length
        std::array<Corner, 4> corners;
    };

    // Interior walls, culled from outside: display list, 0 until built (with
    // the interior's flats in displayList).
    GLuint wallList = 0;
    // Storey floors: display list, 0 until built.
    GLuint floorList = 0;
    // Lit outer shell: display list, 0 until built.
    GLuint shellList = 0;

    // Houses keep other instances away.
    NyHouse();

    // Slot 6: draws one house and returns 24, plus trunc(0.4 × height) when the
    // floors are drawn. A list that is built in this call is only compiled.
    int drawInstance(int gridDistance) override;

    // What drawInstance does at a grid distance.
    // Near houses cut the windows out with the alpha test; far ones only blend.
    bool alphaTested(int gridDistance) const;
    bool drawsFloors(int gridDistance) const;
    // Floor opacity: 1 near, fading with every octave of distance past minLevel.
    float floorOpacity(int gridDistance) const;
    int primitiveCount(int gridDistance) const;

    // The geometry of the lists.
    // Ceiling and ground, seen from inside.
    std::vector<Quad> interiorFlats() const;
    // The four walls of the interior, front faces clockwise.
    std::vector<Quad> interiorWalls() const;
    // One quad every 5 m below the ceiling; none for houses of 5 m or less.
    std::vector<Quad> floors() const;
    // Roof, foundation and walls, front faces counter-clockwise, with normals.
    std::vector<Quad> shell() const;

private:
    void compileInterior();
    void compileFloors();
    void compileShell();
};
