#include "tools/databuilder/JetModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace {

constexpr double kPi = 3.141592653589793;

struct V3 {
    double x = 0, y = 0, z = 0;
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const V3& o) const { return x * o.x + y * o.y + z * o.z; }
    V3 cross(const V3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    V3 unit() const
    {
        const double l = std::sqrt(dot(*this));
        return l > 0 ? *this * (1.0 / l) : V3{0, 1, 0};
    }
};

V3 lerp(const V3& a, const V3& b, double t)
{
    return a + (b - a) * t;
}

struct UV {
    double u = 0, v = 0;
};

// The nose is at z = -7.5; texture v runs from the nose (0) to the tail (1).
constexpr double kNoseZ = -7.5;
constexpr double kLength = 15.0;

UV planarUV(const V3& p)
{
    return {(p.x + 6.0) / 12.0, (p.z - kNoseZ) / kLength};
}
UV finUV(const V3& p)
{
    return {(p.y + 6.0) / 12.0, (p.z - kNoseZ) / kLength};
}

enum Material { Hull = 0, Chrome = 1, Canopy = 2, Dark = 3 };

// Collects vertices, triangles and groups; each surface goes into the group
// that is open when it is added.
class MeshBuilder {
public:
    ModelData data;
    std::vector<std::string> groupNames;

    void group(const std::string& name, int material)
    {
        ModelMesh mesh;
        mesh.materialIndex = material;
        data.meshes.push_back(mesh);
        groupNames.push_back(name);
    }

    int vertex(const V3& p)
    {
        ModelVertex v;
        v.location = {float(p.x), float(p.y), float(p.z)};
        data.vertices.push_back(v);
        return static_cast<int>(data.vertices.size()) - 1;
    }

    void triangle(const int (&index)[3], const V3 (&normal)[3], const UV (&uv)[3])
    {
        ModelTriangle t;
        for (int c = 0; c < 3; ++c) {
            t.vertexIndices[c] = index[c];
            t.vertexNormals[c] = {float(normal[c].x), float(normal[c].y), float(normal[c].z)};
            t.s[c] = float(uv[c].u);
            t.t[c] = float(uv[c].v);
        }
        data.triangles.push_back(t);
        data.meshes.back().triangleIndices.push_back(static_cast<int>(data.triangles.size()) - 1);
    }

    // A quad grid of rows x columns points. With `closed`, the last column
    // joins the first (a tube). Smooth grids average the face normals at each
    // point; flat ones use each quad's own normal. `outward` gives, for a
    // point, a direction the surface normal should agree with.
    void grid(const std::vector<std::vector<V3>>& points, bool closed, bool smooth,
              const std::function<UV(int row, int column, const V3&)>& uv, const std::function<V3(const V3&)>& outward)
    {
        const int rows = static_cast<int>(points.size());
        const int cols = static_cast<int>(points[0].size());
        const int quadCols = closed ? cols : cols - 1;
        std::vector<std::vector<int>> index(rows, std::vector<int>(cols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                index[r][c] = vertex(points[r][c]);

        auto at = [&](int r, int c) { return points[r][c % cols]; };
        auto faceNormal = [&](int r, int c) {
            const V3 a = at(r, c), b = at(r, c + 1), d = at(r + 1, c), e = at(r + 1, c + 1);
            V3 n = (e - a).cross(d - b);
            if (n.dot(outward((a + e) * 0.5)) < 0)
                n = n * -1.0;
            return n.unit();
        };
        std::vector<std::vector<V3>> normal(rows, std::vector<V3>(cols));
        if (smooth) {
            for (int r = 0; r + 1 < rows; ++r)
                for (int c = 0; c < quadCols; ++c) {
                    const V3 n = faceNormal(r, c);
                    for (auto [rr, cc] : {std::pair{r, c}, {r, c + 1}, {r + 1, c}, {r + 1, c + 1}}) {
                        V3& sum = normal[rr][cc % cols];
                        sum = sum + n;
                    }
                }
            for (auto& row : normal)
                for (V3& n : row)
                    n = n.unit();
        }
        for (int r = 0; r + 1 < rows; ++r)
            for (int c = 0; c < quadCols; ++c) {
                const int c1 = (c + 1) % cols;
                const V3 flat = faceNormal(r, c);
                auto nrm = [&](int rr, int cc) { return smooth ? normal[rr][cc] : flat; };
                const UV uv00 = uv(r, c, at(r, c)), uv01 = uv(r, c + 1, at(r, c + 1));
                const UV uv10 = uv(r + 1, c, at(r + 1, c)), uv11 = uv(r + 1, c + 1, at(r + 1, c + 1));
                triangle({index[r][c], index[r + 1][c], index[r + 1][c1]}, {nrm(r, c), nrm(r + 1, c), nrm(r + 1, c1)},
                         {uv00, uv10, uv11});
                triangle({index[r][c], index[r + 1][c1], index[r][c1]}, {nrm(r, c), nrm(r + 1, c1), nrm(r, c1)},
                         {uv00, uv11, uv01});
            }
    }

    // A flat fan closing a ring of points, seen from `normal`.
    void cap(const std::vector<V3>& ring, const V3& normal, const std::function<UV(const V3&)>& uv)
    {
        V3 centre;
        for (const V3& p : ring)
            centre = centre + p;
        centre = centre * (1.0 / ring.size());
        const int mid = vertex(centre);
        std::vector<int> index;
        for (const V3& p : ring)
            index.push_back(vertex(p));
        const V3 n = normal.unit();
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const std::size_t j = (i + 1) % ring.size();
            triangle({mid, index[i], index[j]}, {n, n, n}, {uv(centre), uv(ring[i]), uv(ring[j])});
        }
    }
};

// Elliptic cross-sections along the body: z, half width, half height, centre height.
struct Station {
    double z, rx, ry, yc;
};

constexpr int kAround = 16;

std::vector<V3> ellipse(const Station& s)
{
    std::vector<V3> ring;
    for (int c = 0; c < kAround; ++c) {
        const double a = 2.0 * kPi * c / kAround;
        ring.push_back({s.rx * std::cos(a), s.yc + s.ry * std::sin(a), s.z});
    }
    return ring;
}

void tube(MeshBuilder& mb, const std::vector<Station>& stations, const V3& offset,
          const std::function<UV(int, int, const V3&)>& uv)
{
    std::vector<std::vector<V3>> rows;
    for (const Station& s : stations) {
        std::vector<V3> ring = ellipse(s);
        for (V3& p : ring)
            p = p + offset;
        rows.push_back(ring);
    }
    // The normal points away from the body axis at the point's own station.
    auto outward = [offset](const V3& p) { return V3{p.x - offset.x, p.y - offset.y, 0.0}; };
    mb.grid(rows, true, true, uv, outward);
}

// Symmetric aerofoil half thickness (NACA 4-digit form) at chord fraction c.
double aerofoil(double c)
{
    return 5.0 * (0.2969 * std::sqrt(c) - 0.1260 * c - 0.3516 * c * c + 0.2843 * c * c * c - 0.1036 * c * c * c * c);
}

// A lifting surface between a root and a tip chord (leading and trailing edge
// points), thickened along `side` by `thickness` times the local chord.
void surface(MeshBuilder& mb, V3 rootLE, V3 rootTE, V3 tipLE, V3 tipTE, V3 side, double thickness,
             const std::function<UV(const V3&)>& uvOf)
{
    const double chord[] = {0.0, 0.03, 0.1, 0.2, 0.35, 0.5, 0.7, 0.85, 1.0};
    const double span[] = {0.0, 0.35, 0.7, 1.0};
    side = side.unit();
    std::vector<std::vector<V3>> upper, lower;
    for (double s : span) {
        const V3 le = lerp(rootLE, tipLE, s), te = lerp(rootTE, tipTE, s);
        const double length = std::sqrt((te - le).dot(te - le));
        std::vector<V3> up, down;
        for (double c : chord) {
            const V3 mid = lerp(le, te, c);
            // Keep a little thickness at the trailing edge so the edge has a face.
            const double h = std::max(aerofoil(c), 0.01) * thickness * length;
            up.push_back(mid + side * h);
            down.push_back(mid - side * h);
        }
        upper.push_back(up);
        lower.push_back(down);
    }
    auto uv = [&](int, int, const V3& p) { return uvOf(p); };
    mb.grid(upper, false, true, uv, [side](const V3&) { return side; });
    mb.grid(lower, false, true, uv, [side](const V3&) { return side * -1.0; });
    // Tip: the outline of the last section, upper side forward then lower back.
    std::vector<V3> tip(upper.back().begin(), upper.back().end());
    tip.insert(tip.end(), lower.back().rbegin(), lower.back().rend());
    V3 tipNormal = (tipTE - tipLE).cross(side);
    if (tipNormal.dot(tipLE - rootLE) < 0)
        tipNormal = tipNormal * -1.0;
    mb.cap(tip, tipNormal, uvOf);
}

V3 mirrorX(const V3& p)
{
    return {-p.x, p.y, p.z};
}

const std::vector<Station>& fuselageStations()
{
    static const std::vector<Station> stations = {
        {-7.50, 0.02, 0.02, 0.00}, {-7.20, 0.16, 0.16, 0.00}, {-6.80, 0.28, 0.28, 0.01}, {-6.20, 0.42, 0.43, 0.03},
        {-5.40, 0.55, 0.57, 0.05}, {-4.50, 0.64, 0.68, 0.07}, {-3.50, 0.70, 0.74, 0.08}, {-2.20, 0.74, 0.76, 0.06},
        {-0.80, 0.78, 0.74, 0.02}, {1.00, 0.78, 0.70, 0.00},  {3.00, 0.72, 0.64, 0.02},  {4.60, 0.62, 0.56, 0.05},
        {5.80, 0.54, 0.50, 0.08},  {6.50, 0.50, 0.46, 0.10},
    };
    return stations;
}

} // namespace

namespace {

// Builds the aircraft and remembers the group names alongside.
MeshBuilder buildJet()
{
    MeshBuilder mb;
    auto bodyUV = [](int, int column, const V3& p) { return UV{double(column) / kAround, (p.z - kNoseZ) / kLength}; };

    mb.group("fuselage", Hull);
    tube(mb, fuselageStations(), {}, bodyUV);

    mb.group("wings", Hull);
    {
        const V3 rootLE{0.60, -0.18, -1.20}, rootTE{0.60, -0.18, 3.00};
        const V3 tipLE{5.00, -0.12, 2.30}, tipTE{5.00, -0.12, 3.70};
        surface(mb, rootLE, rootTE, tipLE, tipTE, {0, 1, 0}, 0.06, planarUV);
        surface(mb, mirrorX(rootLE), mirrorX(rootTE), mirrorX(tipLE), mirrorX(tipTE), {0, 1, 0}, 0.06, planarUV);
    }

    mb.group("tailplanes", Hull);
    {
        const V3 rootLE{0.45, 0.02, 4.70}, rootTE{0.45, 0.02, 6.60};
        const V3 tipLE{2.30, 0.05, 6.00}, tipTE{2.30, 0.05, 7.00};
        surface(mb, rootLE, rootTE, tipLE, tipTE, {0, 1, 0}, 0.05, planarUV);
        surface(mb, mirrorX(rootLE), mirrorX(rootTE), mirrorX(tipLE), mirrorX(tipTE), {0, 1, 0}, 0.05, planarUV);
    }

    mb.group("fin", Hull);
    surface(mb, {0, 0.40, 3.60}, {0, 0.40, 6.50}, {0, 3.00, 5.90}, {0, 3.00, 7.00}, {1, 0, 0}, 0.05, finUV);

    // Box-shaped air intakes along both sides, fading into the body at the back.
    mb.group("intakes", Hull);
    std::vector<std::vector<V3>> mouths;
    for (double sideSign : {1.0, -1.0}) {
        struct Section {
            double z, inner, outer, bottom, top;
        };
        const Section sections[] = {
            {-2.20, 0.55, 1.08, -0.55, 0.18},
            {-1.00, 0.55, 1.10, -0.58, 0.20},
            {1.20, 0.55, 1.05, -0.55, 0.18},
            {3.20, 0.50, 0.66, -0.35, 0.05},
        };
        std::vector<std::vector<V3>> rows;
        for (const Section& s : sections) {
            // Outline: inner top, outer top, outer bottom, inner bottom.
            rows.push_back({{sideSign * s.inner, s.top, s.z},
                            {sideSign * s.outer, s.top, s.z},
                            {sideSign * s.outer, s.bottom, s.z},
                            {sideSign * s.inner, s.bottom, s.z}});
        }
        const double cx = sideSign * 0.82, cy = -0.18;
        mb.grid(
            rows, true, false, [](int, int, const V3& p) { return planarUV(p); },
            [cx, cy](const V3& p) {
                return V3{p.x - cx, p.y - cy, 0.0};
            });
        std::vector<V3> mouth = rows.front();
        for (V3& p : mouth)
            p.z += 0.02;
        mouths.push_back(mouth);
    }

    // Wing-tip missiles in polished metal.
    mb.group("missiles", Chrome);
    for (double sideSign : {1.0, -1.0}) {
        const std::vector<Station> missile = {
            {1.20, 0.005, 0.005, 0}, {1.35, 0.05, 0.05, 0}, {1.60, 0.09, 0.09, 0},
            {4.40, 0.09, 0.09, 0},   {4.60, 0.07, 0.07, 0},
        };
        tube(mb, missile, {sideSign * 5.10, -0.12, 0.0}, bodyUV);
    }

    // The exhaust nozzle: a short metal cone behind the body.
    mb.group("nozzle", Chrome);
    const std::vector<Station> nozzle = {
        {6.30, 0.51, 0.47, 0.10},
        {6.70, 0.49, 0.46, 0.10},
        {7.20, 0.43, 0.41, 0.10},
    };
    tube(mb, nozzle, {}, bodyUV);

    mb.group("openings", Dark);
    for (const auto& mouth : mouths)
        mb.cap(mouth, {0, 0, -1}, planarUV);
    {
        Station inner = nozzle.back();
        inner.z = 7.05;
        inner.rx -= 0.02;
        inner.ry -= 0.02;
        mb.cap(ellipse(inner), {0, 0, 1}, planarUV);
    }

    // The canopy: the upper half of an ellipsoid over the front body.
    mb.group("canopy", Canopy);
    {
        const double zc = -3.2, halfLength = 1.55, halfWidth = 0.50, height = 0.62, base = 0.50;
        const int along = 9, across = 9;
        std::vector<std::vector<V3>> rows;
        for (int r = 0; r < along; ++r) {
            const double a = -kPi / 2 + kPi * r / (along - 1);
            const double z = zc + halfLength * std::sin(a);
            const double s = std::max(std::cos(a), 0.03);
            std::vector<V3> row;
            for (int c = 0; c < across; ++c) {
                const double b = kPi * c / (across - 1);
                row.push_back({halfWidth * s * std::cos(b), base + height * s * std::sin(b), z});
            }
            rows.push_back(row);
        }
        mb.grid(
            rows, false, true,
            [&](int r, int c, const V3&) {
                return UV{double(c) / (across - 1), double(r) / (along - 1)};
            },
            [&](const V3& p) {
                return V3{p.x, p.y - base, p.z - zc};
            });
    }
    return mb;
}

} // namespace

ModelData makeJetModel()
{
    ModelData model = buildJet().data;
    auto material = [](const char* texture, float diffuse, float specular, float shininess) {
        ModelMaterial m;
        // The ground and the surface objects reflect the scene's ambient light
        // as strongly as the sun's (one colour for both): so does the jet, or
        // its shaded side is near black where the ground beside it is not.
        m.ambient = {diffuse, diffuse, diffuse, 1.0f};
        m.diffuse = {diffuse, diffuse, diffuse, 1.0f};
        m.specular = {specular, specular, specular, 1.0f};
        m.emissive = {0.0f, 0.0f, 0.0f, 1.0f};
        m.shininess = shininess;
        m.textureFile = texture;
        return m;
    };
    model.materials = {
        material("jet_hull.bmp", 0.85f, 0.30f, 24.0f),
        material("jet_envmap.bmp", 0.95f, 0.90f, 80.0f),
        material("jet_glass.bmp", 0.90f, 1.00f, 100.0f),
        material("", 0.10f, 0.05f, 4.0f),
    };
    return model;
}

std::vector<std::string> jetGroupNames()
{
    return buildJet().groupNames;
}

std::vector<std::string> jetMaterialNames()
{
    return {"hull", "chrome", "canopy", "dark"};
}

namespace {

// Repeatable pixel noise in [-1, 1].
double hashNoise(int x, int y, int seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
        static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffff) / 32767.5 - 1.0;
}

std::uint8_t byte(double v)
{
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The body skin in texture space: u around the body (0 right side, 0.25 top,
// 0.5 left, 0.75 belly), v from nose to tail.
Picture hullSkin()
{
    const int size = 256;
    Picture p(size, size, 3);
    const double circumference = 2 * kPi * 0.75; // metres around the body
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size, v = 1.0 - (y + 0.5) / size;
            const double belly = 0.5 - 0.5 * std::cos(2 * kPi * (u - 0.25)); // 0 top, 1 belly
            Rgb c = mix({138, 146, 154}, {182, 186, 190}, belly);
            const double top = std::abs(u - 0.25);
            if (v < 0.045)
                c = {86, 90, 95}; // radome
            else if (top < 0.07 && v < 0.19)
                c = {64, 67, 72}; // anti-glare panel
            if (top < 0.085 && v > 0.18 && v < 0.39)
                c = {26, 27, 30}; // cockpit tub
            // Roundels on both sides behind the wings, measured in metres so they stay round.
            for (double centreU : {0.0, 0.5, 1.0}) {
                const double du = (u - centreU) * circumference, dv = (v - 0.64) * kLength;
                const double r = std::sqrt(du * du + dv * dv);
                if (r < 0.36)
                    c = r < 0.12 ? Rgb{178, 32, 36} : r < 0.24 ? Rgb{236, 236, 236} : Rgb{30, 56, 120};
            }
            // Panel seams every metre along the body and every 1/16 around.
            const bool seamV = std::fmod(v * kLength + 0.5, 1.0) < kLength / size * 0.9;
            const bool seamU = std::fmod(u * 16 + 0.5, 1.0) < 16.0 / size * 0.9;
            double shade = (seamU || seamV) ? -22 : 0;
            shade += 5 * hashNoise(x, y, 1) + 4 * hashNoise(x / 8, y / 8, 2);
            p.set(x, y, byte(c.r + shade), byte(c.g + shade), byte(c.b + shade));
        }
    return p;
}

// A sphere map of a bright sky over dark ground with the sun high up, the
// reflection a polished metal shows.
Picture envmapSkin()
{
    const int size = 128;
    Picture p(size, size, 3);
    const V3 sun = V3{0.35, 0.75, 0.55}.unit();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double nx = (x + 0.5) / size * 2 - 1, ny = 1 - (y + 0.5) / size * 2;
            const double rr = std::min(nx * nx + ny * ny, 1.0);
            const double nz = std::sqrt(1 - rr);
            // Reflection of the view direction about the sphere's normal.
            const V3 r{2 * nz * nx, 2 * nz * ny, 2 * nz * nz - 1};
            Rgb c;
            if (r.y >= 0)
                c = mix({214, 224, 236}, {62, 104, 176}, std::pow(r.y, 0.6));
            else
                c = mix({120, 108, 92}, {52, 48, 42}, std::pow(-r.y, 0.5));
            const double glow = std::pow(std::max(r.unit().dot(sun), 0.0), 40.0);
            c = mix(c, {255, 252, 240}, glow);
            p.set(x, y, byte(c.r), byte(c.g), byte(c.b));
        }
    return p;
}

// The canopy. Its transparency comes from how far each pixel is from the
// lower-left pixel's colour (that pixel itself is fully clear), so the base
// tint is faint and the reflections streaking across are strong.
Picture glassSkin()
{
    const int size = 64;
    Picture p(size, size, 3);
    const Rgb clear{12, 22, 34};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double u = (x + 0.5) / size, v = 1.0 - (y + 0.5) / size;
            Rgb c = mix({40, 68, 100}, {70, 100, 135}, v);
            const double streak = std::exp(-std::pow((u + 0.6 * v - 0.75) / 0.06, 2.0));
            const double streak2 = std::exp(-std::pow((u + 0.6 * v - 0.95) / 0.025, 2.0));
            c = mix(c, {215, 228, 240}, std::min(1.0, 0.85 * streak + 0.6 * streak2));
            p.set(x, y, byte(c.r), byte(c.g), byte(c.b));
        }
    p.set(0, size - 1, byte(clear.r), byte(clear.g), byte(clear.b));
    return p;
}

} // namespace

std::vector<JetSkin> makeJetSkins()
{
    return {
        {"jet_hull.bmp", hullSkin()},
        {"jet_envmap.bmp", envmapSkin()},
        {"jet_glass.bmp", glassSkin()},
    };
}
