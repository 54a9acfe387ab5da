// velmora-tour: renders the demo world offscreen from a fixed set of views, or
// (with --bench) flies a scripted descent and measures the frames.
//
//   velmora-tour [--out DIR] [--frames N] [--quality Q]   pictures into DIR (default tour/)
//                [--views start.jpg,hud.jpg]              only these pictures
//   velmora-tour --bench [--frames N] [--quality Q]        descent and start-up figures
//
// The quality (0 low … 5 perfect) is held fixed: the engine would otherwise
// raise it every second, since the fixed dt claims 100 frames per second
// whatever the machine manages. Pictures are taken at 1 (medium) unless given;
// the bench flies and replays at 0 (low), the quality its frame rates are
// judged at, unless given.
//
// Run it from the folder that holds Data/. Every frame uses a fixed dt, so the
// simulation does the same work on every machine; only the timings differ.
#include "app/FrameReplay.h"
#include "app/Globals.h"
#include "app/NyGameEngine.h"
#include "bodies/NyPlanet.h"
#include "bodies/NyRing.h"
#include "objects/NyAsteroid.h"
#include "objects/NyHouse.h"
#include "scene/C3DCamera.h"
#include "system/Starfield.h"
#include "terrain/NyQuadtree.h"
#include "terrain/PatchBuilds.h"
#include "app/OffscreenGL.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <unistd.h>
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kDt = 10; // milliseconds per frame
constexpr double kPi = 3.14159265358979323846;

// A viewing direction `degrees` below the horizon (negative: above it), facing
// along the ground towards `along`, at a place whose local up is `up`.
Vector3d lookDown(const Vector3d& up, const Vector3d& along, double degrees)
{
    const Vector3d tangent = (along - up * along.dot(up)).normalized();
    const double p = degrees * kPi / 180.0;
    return (tangent * std::cos(p) - up * std::sin(p)).normalized();
}

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the whole process (the driver's rasteriser threads included),
// in milliseconds: the processor time a frame took on all cores, beside the
// wall time the picture took to appear.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Rotation whose own −z looks along `forward` with `upHint` roughly up.
CDoubleQuaternion lookRotation(const Vector3d& forward, const Vector3d& upHint)
{
    const Vector3d z = (-forward).normalized();
    Vector3d x = upHint.cross(z);
    if (x.length() < 1e-9)
        x = Vector3d(1.0, 0.0, 0.0).cross(z);
    x.normalize();
    const Vector3d y = z.cross(x);
    const double trace = x.x + y.y + z.z;
    if (trace > 0.0) {
        const double s = std::sqrt(trace + 1.0) * 2.0;
        return {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25 * s};
    }
    if (x.x > y.y && x.x > z.z) {
        const double s = std::sqrt(1.0 + x.x - y.y - z.z) * 2.0;
        return {0.25 * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    }
    if (y.y > z.z) {
        const double s = std::sqrt(1.0 + y.y - x.x - z.z) * 2.0;
        return {(y.x + x.y) / s, 0.25 * s, (z.y + y.z) / s, (z.x - x.z) / s};
    }
    const double s = std::sqrt(1.0 + z.z - x.x - y.y) * 2.0;
    return {(z.x + x.z) / s, (z.y + y.z) / s, 0.25 * s, (x.y - y.x) / s};
}

// A direction `angle` radians from `from` towards `towards`.
Vector3d tilt(const Vector3d& from, const Vector3d& towards, double angle)
{
    Vector3d side = towards - from * towards.dot(from);
    if (side.length() < 1e-9)
        side = Vector3d(0.0, 1.0, 0.0) - from * from.y;
    side.normalize();
    return (from * std::cos(angle) + side * std::sin(angle)).normalized();
}

// The world drawn through the engine's own frame.
int tourQuality = 1;
// With --views, only the named pictures are measured and saved.
QStringList onlyViews;

bool viewWanted(const char* file)
{
    return onlyViews.isEmpty() || onlyViews.contains(QString::fromLatin1(file));
}

class Tour {
public:
    NyGameEngine engine;

    bool load()
    {
        engine.desktopSizeOverride = QSize(kWidth, kHeight);
        engine.initializeGL();
        engine.resizeGL(kWidth, kHeight);
        engine.loadWorld();
        engine.groundCollision = false;
        engine.qualityLocked = true;
        engine.minQuality = engine.currentQuality = tourQuality;
        engine.showInfo = false; // pictures of the world, not of the heads-up text
        engine.timeSpeedup = 1.0;
        frame(); // bodies on their orbits
        return engine.camera && engine.player;
    }

    NyPlanet* body(const char* name) { return dynamic_cast<NyPlanet*>(engine.system.findBody(name)); }

    // One frame with the fixed dt; returns its wall time in milliseconds.
    double frame()
    {
        const auto start = Clock::now();
        engine.advanceFrame(kDt);
        engine.renderFrame(kDt);
        glFinish();
        return milliseconds(Clock::now() - start);
    }

    // The player (and the camera on it) at `position` in the body's frame,
    // looking along `forward` with `up` up.
    void place(C3DBase* body, const Vector3d& position, const Vector3d& forward, const Vector3d& up)
    {
        C3DObject& player = *engine.player;
        player.parent = body;
        player.position = position;
        player.orientation = lookRotation(forward, up);
        player.speed = 0.0;
        C3DCamera& camera = *engine.camera;
        camera.parent = &player;
        camera.position = Vector3d();
        camera.orientation = CDoubleQuaternion();
        camera.speed = 0.0;
        engine.lookAround = false;
    }

    // Direction from the planet towards the star, in the planet's axes.
    static Vector3d sunDirection(const NyPlanet* planet)
    {
        return planet->inverseRotationIn(nullptr).transformVector(-planet->worldPosition()).normalized();
    }

    // Height of the coarse relief (the level the cube images show) under a direction.
    static double coarseHeight(NyPlanet* planet, const Vector3d& direction)
    {
        const Vector3d p = direction * planet->radius;
        const SurfaceCell c = planet->positionToCell(p.x, p.y, p.z);
        int level = 0;
        while ((std::int64_t{1} << (level + 1)) <= planet->faceResolution)
            ++level;
        return planet->cellHeight(c.cell.x, c.cell.y, c.cell.z, level, 0.0);
    }

    // A well-lit direction whose coarse ground satisfies `wanted`, searched on
    // rings around the point under the sun.
    template <class Wanted> static Vector3d findSpot(const Vector3d& sun, Wanted wanted)
    {
        for (int ring = 1; ring <= 60; ++ring) {
            const double angle = ring * kPi / 180.0;
            for (int k = 0; k < 72; ++k) {
                const double around = k * 2.0 * kPi / 72.0;
                const Vector3d axisA = tilt(sun, Vector3d(0.0, 1.0, 0.0), kPi / 2);
                const Vector3d axisB = sun.cross(axisA).normalized();
                const Vector3d towards = axisA * std::cos(around) + axisB * std::sin(around);
                const Vector3d d = (sun * std::cos(angle) + towards * std::sin(angle)).normalized();
                if (wanted(d))
                    return d;
            }
        }
        return sun;
    }

    // Keeps the camera `height` metres above the terrain under it: a few frames
    // to refine, then a correction along the vertical.
    void settleAbove(NyPlanet* planet, const Vector3d& up, double height)
    {
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 3; ++i)
                frame();
            const double above = planet->distanceTo(engine.camera.get());
            engine.player->position += up * (height - above);
        }
    }

    // Body-frame positions of the instances of a kind standing on the patches
    // under the given roots (each drawn vertex of each patch).
    template <class Kind, std::size_t N>
    static std::vector<Vector3d> instancesOf(const std::array<std::unique_ptr<NyQuadtree>, N>& roots)
    {
        std::vector<Vector3d> out;
        auto walk = [&](auto&& self, const NyQuadtree& patch) -> void {
            if (patch.vertexObjects)
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 8; ++j)
                        if (dynamic_cast<const Kind*>(patch.vertexObjects[i * 9 + j]))
                            out.push_back(patch.positions[i * 9 + j] + patch.localOrigin);
            for (const auto& child : patch.children)
                if (child)
                    self(self, *child);
        };
        for (const auto& root : roots)
            if (root)
                walk(walk, *root);
        return out;
    }

    // Removes every patch below the planet's roots; the next frames rebuild
    // what they need.
    static void dropPatches(NyPlanet* planet)
    {
        for (const auto& root : planet->faceRoots)
            if (root)
                for (auto& child : root->children)
                    child.reset();
    }

    std::int64_t patchesAlive(const NyPlanet* planet) const
    {
        std::int64_t n = 0;
        for (const NyPlanet* p : {planet, static_cast<const NyPlanet*>(planet->waterLayer.get()),
                                  static_cast<const NyPlanet*>(planet->cloudLayer.get())})
            if (p)
                for (const auto& root : p->faceRoots)
                    if (root)
                        n += static_cast<std::int64_t>(root->patchCount());
        return n;
    }
};

// The ring's axes as the sun lights it: `lit` the normal of its sunlit face,
// `along` in its plane towards the sun, `tangent` in its plane across that.
struct RingLight {
    Vector3d lit, along, tangent;
};

RingLight ringLight(const NyRing& ring)
{
    const Vector3d sun = ring.inverseRotationIn(nullptr).transformVector(-ring.worldPosition()).normalized();
    RingLight r;
    r.lit = Vector3d(0.0, sun.y < 0.0 ? -1.0 : 1.0, 0.0);
    r.along = Vector3d(sun.x, 0.0, sun.z);
    r.along = r.along.length() > 1e-9 ? r.along.normalized() : Vector3d(1.0, 0.0, 0.0);
    r.tangent = r.lit.cross(r.along).normalized();
    return r;
}

struct ViewResult {
    double medianMs = 0.0;
    double cpuMs = 0.0;
    int triangles = 0;
    std::int64_t patches = 0;
};

ViewResult measure(Tour& tour, NyPlanet* planet, int frames)
{
    for (int i = 0; i < 10; ++i)
        tour.frame();
    std::vector<double> times, cpu;
    for (int i = 0; i < frames; ++i) {
        const double cpuBefore = processCpuMs();
        times.push_back(tour.frame());
        cpu.push_back(processCpuMs() - cpuBefore);
    }
    ViewResult r;
    r.medianMs = percentile(times, 0.5);
    r.cpuMs = percentile(cpu, 0.5);
    r.triangles = tour.engine.system.drawCount;
    r.patches = tour.patchesAlive(planet);
    return r;
}

// Low views into the Earth's terrain areas. The terrain is lit by the sphere's
// normals, so relief shows in its outlines against the sky and the haze: the
// camera stays low and looks along the valleys. The clock is turned to the
// hour at which the sun stands about 20 degrees high to the side of the view,
// and the haze is thinned to the far end of its range for these views.
template <class Save> void terrainAreaViews(Tour& tour, Save save)
{
    NyPlanet* earth = tour.body("Earth");
    if (!earth)
        return;
    struct AreaView {
        const char* file;
        double longitude, latitude; // degrees: where the camera is
        double above; // metres over the ground
        double heading; // degrees clockwise from north
        double pitch; // degrees below the horizon
        double sunElevation = 20.0; // degrees: the sun the view is lit by
    };
    const AreaView views[] = {
        // Up the valley of the Rhone from above Sion, between the Bernese and
        // the Pennine Alps.
        {"alps.jpg", 7.2, 46.25, 400.0, 60.0, -1.0},
        // Along the main crest by Shishapangma, east towards Everest.
        {"himalaya.jpg", 85.6, 28.45, 300.0, 100.0, -1.0},
        // Straight down on the Hawaii area (a UTM grid) from 320 km, north up:
        // the coast its heights draw should lie on the colour map's coast.
        {"hawaii.jpg", -155.6, 20.0, 320000.0, 0.0, 90.0},
        // 8 km above sea level over the Val d'Anniviers, looking south-east
        // at the snow-covered crest of the Pennine Alps round Zermatt under
        // a mid-morning sun.
        {"alps-snow.jpg", 7.45, 46.22, 6300.0, 140.0, 10.0, 35.0},
    };
    const double startDate = tour.engine.julianDate;
    const float startFog = tour.engine.fogDistance;
    const bool startFogOn = tour.engine.fogEnabled;
    tour.engine.fogDistance = 80000.0f;
    for (const AreaView& v : views) {
        if (!viewWanted(v.file))
            continue;
        const double lambda = v.longitude * kPi / 180.0;
        const double phi = v.latitude * kPi / 180.0;
        // Longitude 0 lies towards +z, +90 degrees towards +x; +y is north.
        const Vector3d up(std::cos(phi) * std::sin(lambda), std::sin(phi), std::cos(phi) * std::cos(lambda));
        const Vector3d east(std::cos(lambda), 0.0, -std::sin(lambda));
        const Vector3d north(-std::sin(phi) * std::sin(lambda), std::cos(phi), -std::sin(phi) * std::cos(lambda));
        const double h = v.heading * kPi / 180.0;
        const double p = v.pitch * kPi / 180.0;
        const Vector3d level = north * std::cos(h) + east * std::sin(h);
        const Vector3d forward = (level * std::cos(p) - up * std::sin(p)).normalized();

        double bestDate = startDate;
        double bestScore = 1e30;
        for (int step = 0; step < 96; ++step) {
            tour.engine.julianDate = startDate + step / 96.0;
            tour.engine.advanceFrame(0);
            const Vector3d sun = Tour::sunDirection(earth);
            const double elevation = std::asin(std::clamp(sun.dot(up), -1.0, 1.0)) * 180.0 / kPi;
            const double alongView = std::fabs(sun.dot(level)) / std::max(1e-9, std::cos(elevation * kPi / 180.0));
            // From straight above a high sun shows the ground; low views want a
            // low one to the side.
            const double score = v.pitch >= 89.0 ? std::fabs(elevation - 60.0)
                                                 : std::fabs(elevation - v.sunElevation) + 40.0 * alongView;
            if (score < bestScore) {
                bestScore = score;
                bestDate = tour.engine.julianDate;
            }
        }
        tour.engine.julianDate = bestDate;
        tour.engine.advanceFrame(0);
        // Looking straight down, north is the top of the picture; no haze so high.
        const bool topView = v.pitch >= 89.0;
        tour.engine.fogEnabled = topView ? false : startFogOn;
        tour.place(earth, up * (earth->radius + Tour::coarseHeight(earth, up) + v.above), forward,
                   topView ? level : up);
        tour.settleAbove(earth, up, v.above);
        save(v.file, earth);
    }
    tour.engine.fogDistance = startFog;
    tour.engine.fogEnabled = startFogOn;
    tour.engine.julianDate = startDate;
    tour.engine.advanceFrame(0);
}

// Close views of the surface objects: plants on green lowland, a town on a
// settlement of the Earth, rocks on the Moon, asteroids in Saturn's ring. The
// meadow is also measured without any objects, for the cost of drawing them.
template <class Save> void surfaceObjectViews(Tour& tour, Save save)
{
    const Vector3d north(0.0, 1.0, 0.0);
    NyPlanet* earth = tour.body("Earth");
    if (earth) {
        const Vector3d sun = Tour::sunDirection(earth);
        // Lowland whose ground colour is green enough for every plant.
        auto greenLowland = [&](const Vector3d& d) {
            const double h = Tour::coarseHeight(earth, d);
            if (!(h > 20.0 && h < 500.0))
                return false;
            const Vector3d p = d * earth->radius;
            const SurfaceCell c = earth->positionToCell(p.x, p.y, p.z);
            const RGBA colour = earth->cellColour(h, c.cell.x, c.cell.y, c.cell.z);
            return colour[1] > colour[0] && colour[1] > colour[2];
        };
        const Vector3d meadow = Tour::findSpot(sun, greenLowland);
        tour.place(earth, meadow * (earth->radius + 1000.0), lookDown(meadow, north, 4.0), meadow);
        tour.settleAbove(earth, meadow, 2.0);
        save("earth-meadow.jpg", earth);
        {
            // The kinds step aside and every patch is rebuilt without them.
            std::vector<NyStaticObject*> kinds;
            kinds.swap(earth->surfaceObjects);
            Tour::dropPatches(earth);
            save("earth-meadow-bare.jpg", earth);
            kinds.swap(earth->surfaceObjects);
            Tour::dropPatches(earth);
        }

        // Settlements lie where the patch centre's longitude and latitude, in
        // thousandths of a turn and of a half turn, are both multiples of the
        // planet's spacing, and houses stand only on flat patches there. Try the
        // middle of the best-lit lowland settlement cells until one shows a few
        // houses, then look at them from a little way off.
        const int k = std::max(1, static_cast<int>(earth->settlementSpacing));
        std::vector<std::pair<double, Vector3d>> cells;
        for (int b = k; b < 1000; b += k) {
            for (int a = 0; a < 1000; a += k) {
                const double theta = (a + 0.5) / 159.15494309189498 - kPi;
                const double phi = kPi * (1.0 - (b + 0.5) / 1000.0);
                const Vector3d d(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
                const double h = Tour::coarseHeight(earth, d);
                if (d.dot(sun) > 0.3 && h > 5.0 && h < 600.0)
                    cells.emplace_back(d.dot(sun), d);
            }
        }
        std::sort(cells.begin(), cells.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        std::vector<Vector3d> houses;
        for (std::size_t c = 0; c < cells.size() && c < 40 && houses.size() < 6; ++c) {
            const Vector3d d = cells[c].second;
            tour.place(earth, d * (earth->radius + 1000.0), -d, tilt(d, north, kPi / 2));
            tour.settleAbove(earth, d, 300.0);
            std::vector<Vector3d> found = Tour::instancesOf<NyHouse>(earth->faceRoots);
            if (found.size() > houses.size())
                houses = std::move(found);
        }
        if (!houses.empty()) {
            Vector3d centre;
            for (const Vector3d& h : houses)
                centre += h / static_cast<double>(houses.size());
            const Vector3d up = centre.normalized();
            const Vector3d away = north.cross(up).normalized();
            const Vector3d eye = centre + away * 120.0 + up * 40.0;
            tour.place(earth, eye, (centre - eye).normalized(), up);
            for (int i = 0; i < 12; ++i)
                tour.frame();
        }
        std::printf("earth-town: %zu houses near the camera\n", houses.size());
        save("earth-town.jpg", earth);
    }
    if (NyPlanet* moon = tour.body("Moon")) {
        // A few metres above the ground, facing a rock some twenty metres off.
        const Vector3d s = Tour::sunDirection(moon);
        const Vector3d up = tilt(s, north, 50.0 * kPi / 180.0);
        tour.place(moon, up * (moon->radius + 1000.0), lookDown(up, north, 12.0), up);
        tour.settleAbove(moon, up, 3.0);
        const Vector3d eye = tour.engine.camera->positionIn(moon);
        Vector3d target = eye + lookDown(up, north, 12.0) * 20.0;
        double closest = 1e30;
        for (const Vector3d& rock : Tour::instancesOf<NyAsteroid>(moon->faceRoots)) {
            const double off = std::fabs((rock - eye).length() - 20.0);
            if (off < closest) {
                closest = off;
                target = rock;
            }
        }
        tour.place(moon, eye, (target - eye).normalized(), up);
        for (int i = 0; i < 12; ++i)
            tour.frame();
        save("moon-rocks.jpg", moon);
    }
    if (auto* ring = dynamic_cast<NyRing*>(tour.engine.system.findBody("Saturn ring"))) {
        // Two hundred metres over the middle of the band on its sunlit side,
        // facing an asteroid half a kilometre off.
        const auto [up, along, tangent] = ringLight(*ring);
        const double middle = 0.5 * (ring->innerRadius + ring->outerRadius);
        // On the side of the planet that faces the sun, looking along the band.
        const Vector3d spot = along * middle;
        tour.place(ring, spot + up * 2000.0, (tangent - up * 0.2).normalized(), up);
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 3; ++i)
                tour.frame();
            const double above = ring->distanceTo(tour.engine.camera.get());
            tour.engine.player->position += up * (200.0 - above);
        }
        const Vector3d eye = tour.engine.camera->positionIn(ring);
        Vector3d target = eye + tangent * 500.0;
        double closest = 1e30;
        for (const Vector3d& rock : Tour::instancesOf<NyAsteroid>(ring->segmentRoots)) {
            const Vector3d to = rock - eye;
            const double off = std::fabs(to.length() - 500.0);
            if (to.dot(tangent) > 0.0 && off < closest) {
                closest = off;
                target = rock;
            }
        }
        tour.place(ring, eye, (target - eye).normalized(), up);
        for (int i = 0; i < 12; ++i)
            tour.frame();
        std::printf("ring-asteroids: %zu asteroids near the camera\n",
                    Tour::instancesOf<NyAsteroid>(ring->segmentRoots).size());
        // The frame figures count the planet the ring belongs to.
        if (NyPlanet* saturn = tour.body("Saturn"))
            save("ring-asteroids.jpg", saturn);
    }
}

// The gas giant's ring from high above its sunlit face, and from just above
// the band, where its asteroids float around the camera.
template <class Save> void ringViews(Tour& tour, Save save)
{
    auto* ring = dynamic_cast<NyRing*>(tour.engine.system.findBody("Saturn ring"));
    NyPlanet* saturn = tour.body("Saturn");
    if (!ring || !saturn)
        return;
    const auto [lit, along, tangent] = ringLight(*ring);

    // Over the sunlit face, a little towards the sun so the planet's day side shows.
    const Vector3d high = lit * 4.2e8 + along * 1.2e8;
    tour.place(ring, high, (-high).normalized(), along);
    for (int i = 0; i < 6; ++i)
        tour.frame();
    save("ring-above.jpg", saturn);

    // 1.5 km above the dense band on the sun's side, looking along it towards the planet.
    const double r = ring->innerRadius + 0.45 * (ring->outerRadius - ring->innerRadius);
    tour.place(ring, along * r + lit * 3000.0, (tangent - along * 0.6 - lit * 0.08).normalized(), lit);
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3; ++i)
            tour.frame();
        const double above = ring->distanceTo(tour.engine.camera.get());
        tour.engine.player->position += lit * (1500.0 - above);
    }
    save("ring-plane.jpg", saturn);
}

// With --replay (and in --bench) the tour also keeps one frame of each view
// as the driver received it and draws it again alone (see FrameReplay): the
// same triangles in the same state without the engine around them. The engine
// frame against that replay is what the engine adds to the raw draw; the
// replay's picture is compared with the frame's, pixel by pixel.
bool tourReplay = false;

struct Replay {
    double medianMs = 0.0;
    double cpuMs = 0.0;
    // Pixels whose colour differs from the recorded frame's.
    long long pixelsOff = -1;
};

long long pixelsDiffering(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return static_cast<long long>(a.width()) * a.height();
    long long n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

Replay replayFrame(Tour& tour, OffscreenGL& target, int frames)
{
    Replay r;
    FrameReplay frame;
    if (!frame.record(tour.engine, kDt))
        return r;
    glFinish();
    const QImage recorded = target.grab();
    std::vector<double> times, cpu;
    for (int i = 0; i < frames; ++i) {
        const double cpuBefore = processCpuMs();
        const auto start = Clock::now();
        frame.replay();
        glFinish();
        times.push_back(milliseconds(Clock::now() - start));
        cpu.push_back(processCpuMs() - cpuBefore);
    }
    r.medianMs = percentile(times, 0.5);
    r.cpuMs = percentile(cpu, 0.5);
    r.pixelsOff = pixelsDiffering(recorded, target.grab());
    return r;
}

// Proper names of the bright stars a pilot finds Orion and its neighbours by.
const char* properName(const std::string& designation)
{
    static const std::pair<const char*, const char*> names[] = {
        {"9Alp CMa", "Sirius"},     {"58Alp Ori", "Betelgeuse"}, {"19Bet Ori", "Rigel"},   {"24Gam Ori", "Bellatrix"},
        {"46Eps Ori", "Alnilam"},   {"50Zet Ori", "Alnitak"},    {"34Del Ori", "Mintaka"}, {"53Kap Ori", "Saiph"},
        {"87Alp Tau", "Aldebaran"}, {"10Alp CMi", "Procyon"},    {"13Alp Aur", "Capella"}, {"78Bet Gem", "Pollux"},
        {"66Alp Gem", "Castor"},    {"1Alp UMi", "Polaris"},     {"112Bet Tau", "Elnath"},
    };
    for (const auto& [code, name] : names)
        if (designation == code)
            return name;
    return "";
}

// Prints the catalogue's bright stars that the camera sees, with their pixel
// positions (x right, y down from the top left corner).
void printStarsInView(const NyGameEngine& engine, double faintest)
{
    if (!engine.starfield || engine.starfield->catalogue.empty()) {
        std::printf("  (no star catalogue: random star field)\n");
        return;
    }
    const Matrix4d view = engine.camera->inverseRotationIn(nullptr);
    const double focal = 0.5 * kHeight / std::tan(engine.fieldOfView * kPi / 360.0);
    for (const Starfield::CatalogueStar& star : engine.starfield->catalogue) {
        if (star.magnitude > faintest)
            break;
        const Vector3d d = view.transformVector(star.direction);
        if (d.z >= 0.0)
            continue;
        const double x = 0.5 * kWidth + focal * d.x / -d.z;
        const double y = 0.5 * kHeight - focal * d.y / -d.z;
        if (x < 0.0 || x >= kWidth || y < 0.0 || y >= kHeight)
            continue;
        std::printf("  %-11s %-10s magnitude %5.2f at pixel (%3.0f, %3.0f)\n", star.name.c_str(), properName(star.name),
                    star.magnitude, x, y);
    }
}

// The bodies as the real data shows them: the Earth's clouds from orbit and
// from below, the Moon at 10 km and 300 m, Mars from orbit, the gas giant with
// its ring, the Alps' snow from 8 km and Orion in the night sky.
template <class Save> void realDataViews(Tour& tour, Save save)
{
    const Vector3d north(0.0, 1.0, 0.0);
    NyPlanet* earth = tour.body("Earth");
    if (earth) {
        const Vector3d sun = Tour::sunDirection(earth);
        const double R = earth->radius;
        if (viewWanted("earth-clouds.jpg")) {
            const Vector3d up = tilt(sun, north, 20.0 * kPi / 180.0);
            tour.place(earth, up * (R + 2500000.0), lookDown(up, north, 55.0), up);
            save("earth-clouds.jpg", earth);
        }
        if (viewWanted("cloud-deck.jpg")) {
            // Under the deck: a cloudy spot on the day side, looking up into it.
            const NyPlanet* clouds = earth->cloudLayer.get();
            Vector3d spot = tilt(sun, north, 25.0 * kPi / 180.0);
            if (clouds) {
                const Vector3d cloudy = Tour::findSpot(sun, [&](const Vector3d& d) {
                    const Vector3d local = clouds->orientation.conjugate().rotate(d);
                    const Vector3d p = local * clouds->radius;
                    NyPlanet* layer = earth->cloudLayer.get();
                    const SurfaceCell c = layer->positionToCell(p.x, p.y, p.z);
                    return layer->cellColour(0.0, c.cell.x, c.cell.y, c.cell.z)[3] > 0.8f &&
                        Tour::coarseHeight(earth, d) < 1500.0;
                });
                spot = cloudy;
            }
            tour.place(earth, spot * (R + 5000.0), lookDown(spot, north, -30.0), spot);
            tour.settleAbove(earth, spot, 1500.0);
            save("cloud-deck.jpg", earth);
        }
    }
    if (NyPlanet* moon = tour.body("Moon")) {
        const Vector3d s = Tour::sunDirection(moon);
        const Vector3d up = tilt(s, north, 60.0 * kPi / 180.0);
        if (viewWanted("moon-10km.jpg")) {
            tour.place(moon, up * (moon->radius + 20000.0), lookDown(up, north, 25.0), up);
            tour.settleAbove(moon, up, 10000.0);
            save("moon-10km.jpg", moon);
        }
        if (viewWanted("moon-300m.jpg")) {
            tour.place(moon, up * (moon->radius + 2000.0), lookDown(up, north, 8.0), up);
            tour.settleAbove(moon, up, 300.0);
            save("moon-300m.jpg", moon);
        }
    }
    if (NyPlanet* mars = tour.body("Mars"); mars && viewWanted("mars-orbit.jpg")) {
        const Vector3d s = Tour::sunDirection(mars);
        const Vector3d d = tilt(s, north, 30.0 * kPi / 180.0);
        tour.place(mars, d * (2.6 * mars->radius), -d, north);
        save("mars-orbit.jpg", mars);
    }
    auto* ring = dynamic_cast<NyRing*>(tour.engine.system.findBody("Saturn ring"));
    NyPlanet* saturn = tour.body("Saturn");
    if (ring && saturn && viewWanted("saturn-3radii.jpg")) {
        const auto [lit, along, tangent] = ringLight(*ring);
        // Three radii from the centre, 25 degrees over the sunlit face, on the sun's side.
        const double e = 25.0 * kPi / 180.0;
        const Vector3d eye = (along * std::cos(e) + lit * std::sin(e)) * (3.0 * saturn->radius);
        tour.place(ring, eye, (-eye).normalized(), lit);
        for (int i = 0; i < 6; ++i)
            tour.frame();
        save("saturn-3radii.jpg", saturn);
    }
    if (earth && viewWanted("night-orion.jpg") && tour.engine.starfield && !tour.engine.starfield->catalogue.empty()) {
        // A night in the season when Orion stands opposite the sun, from the
        // northern mid-latitudes, looking up at it in the south.
        const Vector3d orion = Starfield::equatorialDirection(0.0, 5.6);
        const double startDate = tour.engine.julianDate;
        double bestDate = startDate, best = 2.0;
        for (int day = 0; day < 366; day += 3) {
            tour.engine.julianDate = startDate + day;
            tour.engine.advanceFrame(0);
            const Vector3d sunWorld = (-earth->worldPosition()).normalized();
            if (sunWorld.dot(orion) < best) {
                best = sunWorld.dot(orion);
                bestDate = tour.engine.julianDate;
            }
        }
        tour.engine.julianDate = bestDate;
        tour.engine.advanceFrame(0);
        const Vector3d orionHere = earth->inverseRotationIn(nullptr).transformVector(orion).normalized();
        const Vector3d up = tilt(orionHere, north, 50.0 * kPi / 180.0);
        tour.place(earth, up * (earth->radius + 5000.0), orionHere, up);
        tour.settleAbove(earth, up, 2000.0);
        save("night-orion.jpg", earth);
        std::printf("night-orion: bright stars in the view\n");
        printStarsInView(tour.engine, 2.5);
        tour.engine.julianDate = startDate;
        tour.engine.advanceFrame(0);
    }
}

// The jet in daylight, 3 km over the ground with the sun 40 degrees high on
// its right, seen from the left of its nose: the wings' tops in the sun show
// the hull's colours, its shaded flank the ambient light the ground gets.
template <class Save> void jetViews(Tour& tour, Save save)
{
    NyPlanet* earth = tour.body("Earth");
    if (!earth || !viewWanted("jet.jpg"))
        return;
    const Vector3d sun = Tour::sunDirection(earth);
    const Vector3d up = tilt(sun, Vector3d(0.0, 1.0, 0.0), 50.0 * kPi / 180.0);
    const Vector3d forward = up.cross(sun).normalized();
    tour.place(earth, up * (earth->radius + 5000.0), forward, up);
    tour.settleAbove(earth, up, 3000.0);
    const Vector3d eye(-17.0, 7.0, -15.0); // left of the nose and a little above, in the jet's frame
    tour.engine.camera->position = eye;
    tour.engine.camera->orientation = lookRotation(Vector3d(0.0, 0.0, -1.5) - eye, Vector3d(0.0, 1.0, 0.0));
    tour.engine.showModel = true;
    save("jet.jpg", earth);
    tour.engine.showModel = false;
}

// Near the ring's outer edge, 8 000 km above its sunlit face and 2 000 km
// outside it, looking along the edge as it curves away: the edge stays a
// smooth arc, near and far.
template <class Save> void ringEdgeView(Tour& tour, Save save)
{
    auto* ring = dynamic_cast<NyRing*>(tour.engine.system.findBody("Saturn ring"));
    NyPlanet* saturn = tour.body("Saturn");
    if (!ring || !saturn || !viewWanted("ring-edge.jpg"))
        return;
    const auto [lit, along, tangent] = ringLight(*ring);
    const Vector3d eye = along * (ring->outerRadius + 2.0e6) + lit * 8.0e6;
    tour.place(ring, eye, (tangent - along * 0.2 - lit * 0.35).normalized(), lit);
    for (int i = 0; i < 6; ++i)
        tour.frame();
    save("ring-edge.jpg", saturn);
}

int runTour(const QString& outDir, int frames)
{
    OffscreenGL target(kWidth, kHeight);
    if (!target.valid()) {
        std::fprintf(stderr, "velmora-tour: no offscreen OpenGL context\n");
        return 1;
    }
    Tour tour;
    if (!tour.load()) {
        std::fprintf(stderr, "velmora-tour: the world did not load\n");
        return 1;
    }
    QDir().mkpath(outDir);
    NyPlanet* earth = tour.body("Earth");
    if (!earth) {
        std::fprintf(stderr, "velmora-tour: no planet named Earth\n");
        return 1;
    }

    std::printf("quality %d (%s), %d x %d, %d measured frames of %d ms per view\n", tourQuality,
                NyGameEngine::qualityNames[tourQuality], kWidth, kHeight, frames, kDt);
    if (tourReplay)
        std::printf("%-22s %9s %7s %9s %7s %6s %9s %7s %6s %6s %10s\n", "view", "median ms", "cpu ms", "triangles",
                    "patches", "fps", "replay ms", "cpu ms", "ratio", "cpu", "pixels off");
    else
        std::printf("%-22s %10s %8s %10s %8s\n", "view", "median ms", "cpu ms", "triangles", "patches");
    QRect cropTo; // a part of the target for views in another window shape
    auto save = [&](const char* file, NyPlanet* planet) {
        if (!viewWanted(file))
            return;
        const ViewResult r = measure(tour, planet, frames);
        const QString path = outDir + "/" + file;
        const QImage picture = target.grab();
        (cropTo.isValid() ? picture.copy(cropTo) : picture).save(path, "JPG", 90);
        if (tourReplay) {
            const Replay rp = replayFrame(tour, target, frames);
            const auto ratio = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
            std::printf("%-22s %9.2f %7.2f %9d %7lld %6.1f %9.2f %7.2f %6.2f %6.2f %10lld\n", file, r.medianMs, r.cpuMs,
                        r.triangles, static_cast<long long>(r.patches), ratio(1000.0, r.medianMs), rp.medianMs,
                        rp.cpuMs, ratio(r.medianMs, rp.medianMs), ratio(r.cpuMs, rp.cpuMs), rp.pixelsOff);
        } else {
            std::printf("%-22s %10.2f %8.2f %10d %8lld\n", file, r.medianMs, r.cpuMs, r.triangles,
                        static_cast<long long>(r.patches));
        }
        std::fflush(stdout);
    };

    const Vector3d sun = Tour::sunDirection(earth);
    const Vector3d north(0.0, 1.0, 0.0);
    const double R = earth->radius;

    // What a newcomer sees first: the configured start, heads-up display on.
    tour.engine.showInfo = true;
    save("start.jpg", earth);
    tour.engine.showInfo = false;

    // Whole Earth from 4 radii, the terminator in view.
    {
        const Vector3d d = tilt(sun, north, 50.0 * kPi / 180.0);
        tour.place(earth, d * (4.0 * R), -d, north);
        save("earth-space.jpg", earth);
    }
    // 400 km up over the day side, looking towards the horizon.
    {
        const Vector3d up = tilt(sun, north, 30.0 * kPi / 180.0);
        tour.place(earth, up * (R + 400000.0), lookDown(up, north, 14.0), up);
        save("earth-orbit.jpg", earth);
    }
    // The atmosphere's edge from 1500 km: over local noon it is blue all
    // round, over the terminator it turns orange where the sun sets.
    {
        const double dip = std::acos(R / (R + 1.5e6)) * 180.0 / kPi;
        tour.place(earth, sun * (R + 1.5e6), lookDown(sun, north, dip - 4.0), sun);
        save("atmosphere-noon.jpg", earth);
        const Vector3d dusk = tilt(sun, north, 90.0 * kPi / 180.0);
        tour.place(earth, dusk * (R + 1.5e6), lookDown(dusk, sun.cross(dusk), dip - 4.0), dusk);
        save("atmosphere-dusk.jpg", earth);
    }
    // A 21:9 window at a 90 degree field of view (drawn into the lower part of
    // the target and cut out): the Earth stays round; then stereo in the
    // default window, one half of the view per eye.
    {
        const int wideHeight = kWidth * 9 / 21;
        tour.engine.resizeGL(kWidth, wideHeight);
        tour.engine.fieldOfView = 90.0;
        const Vector3d d = tilt(sun, north, 40.0 * kPi / 180.0);
        tour.place(earth, d * (2.2 * R), -d, north);
        cropTo = QRect(0, kHeight - wideHeight, kWidth, wideHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        save("wide-21x9-90deg.jpg", earth);
        cropTo = QRect();
        tour.engine.fieldOfView = 45.0;
        tour.engine.resizeGL(kWidth, kHeight);

        tour.engine.stereo = true;
        tour.engine.showInfo = true;
        const Vector3d low = tilt(sun, north, 30.0 * kPi / 180.0);
        tour.place(earth, low * (R + 400000.0), lookDown(low, north, 14.0), low);
        save("stereo.jpg", earth);
        tour.engine.showInfo = false;
        tour.engine.stereo = false;
    }
    // Lowland, so the low views see past the nearest hill.
    // With a colour map the relief alone can mislead (fine relief lifts sea
    // floor): the ground must also look like land, greener than it is blue.
    const Vector3d land = Tour::findSpot(sun, [&](const Vector3d& d) {
        const double h = Tour::coarseHeight(earth, d);
        if (h <= 150.0 || h >= 700.0)
            return false;
        const Vector3d p = d * earth->radius;
        const SurfaceCell c = earth->positionToCell(p.x, p.y, p.z);
        const RGBA colour = earth->cellColour(h, c.cell.x, c.cell.y, c.cell.z);
        return colour[1] > colour[2];
    });
    {
        tour.place(earth, land * (R + 10000.0), lookDown(land, north, 8.0), land);
        tour.settleAbove(earth, land, 10000.0);
        save("earth-high.jpg", earth);
    }
    {
        tour.place(earth, land * (R + 1000.0), lookDown(land, north, 6.0), land);
        tour.settleAbove(earth, land, 20.0);
        save("earth-ground.jpg", earth);
    }
    // A sea spot near land: walk away from the land spot until the coarse
    // ground lies well under sea level.
    Vector3d sea = land;
    Vector3d coastward = north;
    {
        bool found = false;
        for (int step = 1; step <= 400 && !found; ++step) {
            for (int k = 0; k < 8 && !found; ++k) {
                const Vector3d& dir = land;
                const Vector3d east = land.cross(north).normalized();
                const Vector3d nrt = east.cross(land).normalized();
                const double a = k * kPi / 4.0;
                const Vector3d towards = nrt * std::cos(a) + east * std::sin(a);
                const Vector3d d = (dir + towards * (step * 2000.0 / R)).normalized();
                if (Tour::coarseHeight(earth, d) < -60.0) {
                    sea = d;
                    coastward = -towards;
                    found = true;
                }
            }
        }
    }
    // 300 m over the land, looking out over the coast to the sea horizon.
    {
        tour.place(earth, land * (R + 1000.0), lookDown(land, -coastward, 1.0), land);
        tour.settleAbove(earth, land, 300.0);
        save("earth-low.jpg", earth);
    }
    {
        tour.place(earth, sea * (R + 10.0), lookDown(sea, coastward, 1.0), sea);
        save("earth-sea.jpg", earth);
    }
    {
        tour.place(earth, sea * (R - 5.0), lookDown(sea, coastward, -5.0), sea);
        save("earth-underwater.jpg", earth);
    }
    // Inside the atmosphere: at night the stars show above the horizon, by day
    // the sky hides them.
    {
        const Vector3d up = tilt(-sun, north, 20.0 * kPi / 180.0);
        tour.place(earth, up * (R + 3000.0), lookDown(up, north, -15.0), up);
        tour.settleAbove(earth, up, 3000.0);
        save("earth-night.jpg", earth);
    }
    {
        tour.place(earth, land * (R + 2000.0), lookDown(land, north, -20.0), land);
        tour.settleAbove(earth, land, 2000.0);
        save("earth-day-sky.jpg", earth);
    }
    for (const char* name : {"Moon", "Mars"}) {
        NyPlanet* planet = tour.body(name);
        if (!planet)
            continue;
        const Vector3d s = Tour::sunDirection(planet);
        const Vector3d up = tilt(s, north, 55.0 * kPi / 180.0);
        tour.place(planet, up * (planet->radius + 2000.0), lookDown(up, north, 3.0), up);
        tour.settleAbove(planet, up, 300.0);
        const std::string file = QString::fromLatin1(name).toLower().toStdString() + "-low.jpg";
        save(file.c_str(), planet);
    }
    // The star and its corona from half an astronomical unit, then the same
    // view with the heads-up lines over it.
    if (NyPlanet* star = tour.body("Sun")) {
        const Vector3d d = tilt(Vector3d(0.0, 0.0, 1.0), north, 10.0 * kPi / 180.0);
        tour.place(star, d * 7.48e10, -d, north);
        save("sun.jpg", star);
        tour.engine.showInfo = true;
        save("hud.jpg", star);
        tour.engine.showInfo = false;
    }
    // The help page, drawn by the engine's frame in place of the scene.
    {
        tour.engine.showHelp = true;
        tour.engine.paintGL();
        glFinish();
        target.grab().save(outDir + "/help.jpg", "JPG", 90);
        tour.engine.showHelp = false;
        std::printf("%-22s\n", "help.jpg");
    }
    ringViews(tour, save);
    surfaceObjectViews(tour, save);
    terrainAreaViews(tour, save);
    realDataViews(tour, save);
    jetViews(tour, save);
    ringEdgeView(tour, save);
    return 0;
}

// Start-up of the world with an empty cube-image cache and then with the cache
// the first start wrote, in a private copy of Data/.
void benchStartup()
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return;
    std::error_code ec;
    std::filesystem::copy("Data", std::filesystem::path(scratch.path().toStdString()) / "Data",
                          std::filesystem::copy_options::recursive, ec);
    std::filesystem::remove_all(std::filesystem::path(scratch.path().toStdString()) / "Data/cubemaps", ec);
    const QString home = QDir::currentPath();
    QDir::setCurrent(scratch.path());
    double times[2] = {0.0, 0.0};
    for (double& t : times) {
        const auto start = Clock::now();
        {
            Tour tour;
            tour.engine.desktopSizeOverride = QSize(kWidth, kHeight);
            tour.engine.initializeGL();
            tour.engine.resizeGL(kWidth, kHeight);
            tour.engine.loadWorld();
            t = milliseconds(Clock::now() - start);
        }
    }
    QDir::setCurrent(home);
    std::printf("start-up without cube-image cache: %.0f ms\n", times[0]);
    std::printf("start-up with cube-image cache:    %.0f ms\n", times[1]);
}

// Resident memory of the process, megabytes.
double residentMegabytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// Down to 20 m over the same meadow and up to 3 Earth radii again, several
// times: the memory resident at the ground after each return against the
// first visit (the patches' blocks are reused, not left scattered).
bool flyAwayAndBack(int rounds)
{
    PatchBuilds::setWorkers(0);
    Tour tour;
    if (!tour.load())
        return false;
    NyPlanet* earth = tour.body("Earth");
    if (!earth)
        return false;
    const Vector3d sun = Tour::sunDirection(earth);
    const Vector3d north(0.0, 1.0, 0.0);
    const Vector3d land = Tour::findSpot(sun, [&](const Vector3d& d) { return Tour::coarseHeight(earth, d) > 400.0; });
    const Vector3d tangent = (north - land * north.dot(land)).normalized();
    const Vector3d forward = (tangent * std::cos(0.2) - land * std::sin(0.2)).normalized();
    const double R = earth->radius;
    const double top = 3.0 * R;
    const double ground = Tour::coarseHeight(earth, land);
    constexpr int kDown = 200, kUp = 100;
    std::printf("resident memory at 20 m after each return from %.0f km:", top / 1000.0);
    double first = 0.0, worst = 0.0;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < kDown; ++i) {
            const double f = double(i) / (kDown - 1);
            tour.place(earth, land * (R + ground + top * std::pow(20.0 / top, f)), forward, land);
            tour.frame();
        }
        const double rss = residentMegabytes();
        if (round == 0)
            first = rss;
        worst = std::max(worst, rss);
        std::printf(" %.0f", rss);
        for (int i = 0; i < kUp; ++i) {
            const double f = double(i) / (kUp - 1);
            tour.place(earth, land * (R + ground + 20.0 * std::pow(top / 20.0, f)), forward, land);
            tour.frame();
        }
    }
    std::printf(" MB (largest %+.1f %% of the first)\n", first > 0.0 ? 100.0 * (worst / first - 1.0) : 0.0);
    return true;
}

// The largest ratio of a frame to the median of the 41 frames around it: a
// hitch, told apart from the frame time that grows as the ground fills more
// of the picture on the way down.
double largestAgainstNeighbours(const std::vector<double>& times)
{
    constexpr int kSide = 20;
    double largest = 0.0;
    const int n = static_cast<int>(times.size());
    for (int i = 0; i < n; ++i) {
        const int first = std::max(0, std::min(i - kSide, n - 1 - 2 * kSide));
        const int last = std::min(n - 1, first + 2 * kSide);
        const std::vector<double> around(times.begin() + first, times.begin() + last + 1);
        largest = std::max(largest, times[static_cast<std::size_t>(i)] / std::max(1e-9, percentile(around, 0.5)));
    }
    return largest;
}

// The descent from 3 Earth radii to 20 m and a full turn of the head there,
// with new patches built in the frame (no workers) or on worker threads.
bool flyDescentAndTurn(int frames, int workers)
{
    PatchBuilds::setWorkers(workers);
    Tour tour;
    if (!tour.load())
        return false;
    const char* where = PatchBuilds::workers() == 0 ? "in the frame" : "on worker threads";
    std::printf("-- patches built %s (%d workers), quality %d (%s)\n", where, PatchBuilds::workers(), tourQuality,
                NyGameEngine::qualityNames[tourQuality]);
    NyPlanet* earth = tour.body("Earth");
    if (!earth)
        return false;
    const Vector3d sun = Tour::sunDirection(earth);
    const Vector3d north(0.0, 1.0, 0.0);
    const Vector3d land = Tour::findSpot(sun, [&](const Vector3d& d) { return Tour::coarseHeight(earth, d) > 400.0; });
    const double R = earth->radius;
    const double top = 3.0 * R;
    const double bottom = 20.0;
    std::vector<double> times;
    // The slowest frames, where they were and what they attached.
    struct Frame {
        double ms;
        int index;
        double above;
        std::int64_t attached;
        int triangles;
    };
    std::vector<Frame> worst;
    const std::int64_t createdBefore = NyQuadtree::createdCount;
    const std::int64_t workerBefore = PatchBuilds::builtOnWorkers();
    double total = 0.0;
    bool finite = true;
    double ground = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double f = frames > 1 ? double(i) / (frames - 1) : 1.0;
        const double above = top * std::pow(bottom / top, f);
        // Straight down from high up, towards the horizon near the ground.
        const double pitch = 85.0 - 75.0 * f;
        const Vector3d tangent = (north - land * north.dot(land)).normalized();
        const double p = pitch * kPi / 180.0;
        const Vector3d forward = (tangent * std::cos(p) - land * std::sin(p)).normalized();
        tour.place(earth, land * (R + ground + above), forward, land);
        const std::int64_t attachedBefore = NyQuadtree::createdCount;
        const double t = tour.frame();
        times.push_back(t);
        total += t;
        worst.push_back({t, i, above, NyQuadtree::createdCount - attachedBefore, tour.engine.system.drawCount});
        // The ground under the camera as the terrain now knows it.
        ground = (tour.engine.player->position.length() - R) - earth->distanceTo(tour.engine.camera.get());
        const Vector3d w = tour.engine.camera->worldPosition();
        finite = finite && std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z) && std::isfinite(ground);
    }
    const std::int64_t created = NyQuadtree::createdCount - createdBefore;
    std::sort(worst.begin(), worst.end(), [](const Frame& a, const Frame& b) { return a.ms > b.ms; });
    std::printf("slowest descent frames:");
    for (std::size_t n = 0; n < std::min<std::size_t>(5, worst.size()); ++n)
        std::printf(" #%d at %.0f m %.0f ms (%d triangles, %lld attached);", worst[n].index, worst[n].above,
                    worst[n].ms, worst[n].triangles, static_cast<long long>(worst[n].attached));
    std::printf("\n");
    std::printf("descent: %d frames of %d ms from %.0f km to %.0f m over the ground\n", frames, kDt, top / 1000.0,
                bottom);
    std::printf("frame time median: %.2f ms\n", percentile(times, 0.5));
    std::printf("frame time 95th percentile: %.2f ms\n", percentile(times, 0.95));
    std::printf("patches created: %lld (%.0f per second of frame time)\n", static_cast<long long>(created),
                total > 0.0 ? created / (total / 1000.0) : 0.0);
    std::printf("positions finite: %s\n", finite ? "yes" : "NO");
    std::printf("descent frame time 5th / 50th / 95th / 99th percentile, worst: %.2f / %.2f / %.2f / %.2f, %.2f ms "
                "(worst %.1f x median)\n",
                percentile(times, 0.05), percentile(times, 0.5), percentile(times, 0.95), percentile(times, 0.99),
                percentile(times, 1.0), percentile(times, 1.0) / std::max(1e-9, percentile(times, 0.5)));
    std::printf("descent: largest frame %.1f x the median of the 41 frames around it\n",
                largestAgainstNeighbours(times));

    // A full turn of the head 20 m over the ground, one degree per frame:
    // what leaves the view is merged, what comes back is built again.
    const Vector3d east = north.cross(land).normalized();
    const Vector3d tangentNorth = land.cross(east).normalized();
    std::vector<double> turn;
    const std::int64_t turnBefore = NyQuadtree::createdCount;
    for (int i = 0; i < 360 + 30; ++i) {
        const double a = i * kPi / 180.0;
        const Vector3d level = tangentNorth * std::cos(a) + east * std::sin(a);
        const Vector3d forward = (level * std::cos(0.1) - land * std::sin(0.1)).normalized();
        tour.place(earth, land * (R + ground + 20.0), forward, land);
        const double t = tour.frame();
        if (i >= 30) // the first 30 degrees settle the terrain after the descent
            turn.push_back(t);
    }
    std::printf("360 degree turn at 20 m: frame time 5th / 50th / 95th / 99th percentile, worst: %.2f / %.2f / "
                "%.2f / %.2f, %.2f ms (worst %.1f x median); %lld patches built\n",
                percentile(turn, 0.05), percentile(turn, 0.5), percentile(turn, 0.95), percentile(turn, 0.99),
                percentile(turn, 1.0), percentile(turn, 1.0) / std::max(1e-9, percentile(turn, 0.5)),
                static_cast<long long>(NyQuadtree::createdCount - turnBefore));
    std::printf("360 degree turn: largest frame %.1f x the median of the 41 frames around it\n",
                largestAgainstNeighbours(turn));
    const std::int64_t onWorkers = PatchBuilds::builtOnWorkers() - workerBefore;
    std::printf("patches attached: %lld, of them built on the workers: %lld\n",
                static_cast<long long>(NyQuadtree::createdCount - createdBefore), static_cast<long long>(onWorkers));
    return true;
}

int runBench(int frames)
{
    OffscreenGL target(kWidth, kHeight);
    if (!target.valid()) {
        std::fprintf(stderr, "velmora-tour: no offscreen OpenGL context\n");
        return 1;
    }
    benchStartup();

    std::int64_t leaked = 0;
    const bool flown = flyDescentAndTurn(frames, 0) && flyDescentAndTurn(frames, -1) && flyAwayAndBack(5);
    // The views' pictures and figures are those of builds in the frame.
    PatchBuilds::setWorkers(0);
    if (!flown)
        return 1;
    leaked = NyQuadtree::liveCount;
    std::printf("patches left after the world was freed: %lld\n", static_cast<long long>(leaked));
    return leaked == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString outDir = "tour";
    int frames = -1;
    bool bench = false;
    bool qualityGiven = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bench"))
            bench = true;
        else if (!std::strcmp(argv[i], "--out") && i + 1 < argc)
            outDir = argv[++i];
        else if (!std::strcmp(argv[i], "--quality") && i + 1 < argc) {
            tourQuality = std::clamp(std::atoi(argv[++i]), 0, 5);
            qualityGiven = true;
        } else if (!std::strcmp(argv[i], "--replay"))
            tourReplay = true;
        else if (!std::strcmp(argv[i], "--views") && i + 1 < argc)
            onlyViews = QString::fromLocal8Bit(argv[++i]).split(',');
        else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr,
                         "usage: velmora-tour [--out DIR] [--frames N] [--quality Q] [--views A.jpg,B.jpg] [--replay] "
                         "| --bench [--frames N] [--quality Q]\n");
            return 2;
        }
    }
    if (bench) {
        if (!qualityGiven)
            tourQuality = 0;
        const int status = runBench(frames > 0 ? frames : 2000);
        // The engine frame against a replay of its own triangles, on the views
        // whose frame rate matters most.
        if (onlyViews.isEmpty())
            onlyViews = QStringList{"start.jpg",        "earth-ground.jpg", "earth-low.jpg",
                                    "earth-meadow.jpg", "mars-low.jpg",     "moon-low.jpg"};
        tourReplay = true;
        QTemporaryDir pictures;
        std::printf("engine frame against a replay of its own triangles:\n");
        const int tourStatus = runTour(pictures.path(), 30);
        return status != 0 ? status : tourStatus;
    }
    return runTour(outDir, frames > 0 ? frames : 30);
}
