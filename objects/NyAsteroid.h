#pragma once
// Rocks on planets and asteroids in rings: a textured ellipsoid, WIDTH across
// and HEIGHT high, made by subdividing an icosahedron, in four levels of detail
// chosen by the instance's grid distance from the observer. A far rock costs
// 20 triangles, a near one 1280.
//
// The picture wraps once around the vertical axis and once from pole to pole.
// Normals are those of the unit sphere, not corrected for the stretch: rocks
// are lumpy enough that nobody sees the difference.
#include "objects/NyStaticObject.h"

#include <array>
#include <vector>

class NyAsteroid : public NyStaticObject {
public:
    // One corner of a triangle as it goes to OpenGL.
    struct Corner {
        std::array<float, 2> texCoord;
        std::array<float, 3> normal; // the unit-sphere direction
        std::array<float, 3> position; // scaled to the kind's size
    };
    using Direction = std::array<float, 3>;

    // The unit icosahedron (a = 1/√(1 + φ²), b = φ/√(1 + φ²)) and its faces in
    // drawing order.
    static constexpr float kA = 0.525731f;
    static constexpr float kB = 0.850651f;
    static constexpr std::array<Direction, 12> icosahedronVertices{{
        {-kA, 0.0f, kB},
        {kA, 0.0f, kB},
        {-kA, 0.0f, -kB},
        {kA, 0.0f, -kB},
        {0.0f, kB, kA},
        {0.0f, kB, -kA},
        {0.0f, -kB, kA},
        {0.0f, -kB, -kA},
        {kB, kA, 0.0f},
        {-kB, kA, 0.0f},
        {kB, -kA, 0.0f},
        {-kB, -kA, 0.0f},
    }};
    static constexpr std::array<std::array<int, 3>, 20> icosahedronFaces{{
        {0, 4, 1}, {0, 9, 4},  {9, 5, 4},  {4, 5, 8},  {4, 8, 1},  {8, 10, 1}, {8, 3, 10},
        {5, 3, 8}, {5, 2, 3},  {2, 7, 3},  {7, 10, 3}, {7, 6, 10}, {7, 11, 6}, {11, 0, 6},
        {0, 1, 6}, {6, 1, 10}, {9, 0, 11}, {9, 11, 2}, {9, 2, 5},  {7, 2, 11},
    }};
    static constexpr int detailLevels = 4;

    // One display list per subdivision depth 0 … 3; 0 until built.
    std::array<GLuint, detailLevels> detailLists{};

    // Rocks keep other instances away.
    NyAsteroid();

    // Slot 5: the common configuration, then the bounding radius becomes half
    // the width (the rock's real horizontal extent) and that is reported.
    void configure(float width, float height, const std::string& textureName, float density, float minAltitude,
                   float maxAltitude) override;
    // Slot 6: draws one rock at the depth its grid distance asks for and
    // returns that depth's triangle count (20 × 4^depth). The first call at a
    // depth only compiles its list.
    int drawInstance(int gridDistance) override;

    // Subdivision depth for a grid distance: 3 near, 0 far, stepping with every
    // octave of distance past maxLevel − 3 … maxLevel.
    static int detailDepth(int maxLevel, int gridDistance);
    static int triangleCount(int depth) { return 20 << (2 * depth); }

    // Appends the corners of the triangles that n subdivisions of (p, q, r)
    // make, three per triangle, each midpoint pushed out to the unit sphere.
    void subdivide(const Direction& p, const Direction& q, const Direction& r, int n, std::vector<Corner>& out) const;
    // The whole rock at a depth: every icosahedron face subdivided, in order.
    std::vector<Corner> triangles(int depth) const;
    // Texture coordinate of a unit direction: u around the vertical axis,
    // t from the south pole (0) to the north pole (1).
    static std::array<float, 2> sphereTexCoord(const Direction& v);

private:
    void compileList(int depth);
};
