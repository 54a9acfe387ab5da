#pragma once
// New terrain patches built on worker threads while the frame goes on.
//
// A body's tree changes in rounds. Each frame the tree is walked at the
// observer's current cell: the children it wants and does not have are handed
// to the workers as one round, and the tree keeps the shape of the last
// committed cell meanwhile, the parents drawing the quadrants still to come.
// When every patch of the round is built, the next frame attaches them all at
// once, in tree order, and the round's cell becomes the committed one: merges
// happen then too. The tree therefore has the shape that one observer cell
// gives it, which is what keeps the neighbour masks, and so the seams, right;
// and the frame never waits for a build. When a frame wants nothing new,
// merges happen at once.
//
// Unlike a build in the frame, the workers build out of view too: a parent
// that comes into view then has its children already, instead of drawing
// their quadrants next to finer neighbours, and a turn of the head finds its
// terrain built. Memory still follows the distance rule.
//
// A build reads only its parent's vertex data (which nothing changes while the
// round is out, since the tree does not change) and the body's const surface
// queries, so the patches come out bit for bit as a build on the frame thread.
// Surface objects are placed at the attach, on the frame thread, in the same
// order as before (placement seeds the C generator).
//
// With no workers (the default, and what tests and the tour's pictures use)
// every patch is built in the frame that wants it, exactly as the tree's own
// update does it.
#include "scene/Vector3i.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class C3DCamera;
class NyQuadtree;

class PatchBuilds {
public:
    // One root of a body's tree, the observer cell it is refined around and
    // the coarsest level it keeps.
    struct Target {
        NyQuadtree* root = nullptr;
        Vector3i cell;
        std::int32_t minimumLevel = 0;
    };

    PatchBuilds() = default;
    PatchBuilds(const PatchBuilds&) = delete;
    PatchBuilds& operator=(const PatchBuilds&) = delete;
    // Waits for the round still out (its patches are dropped).
    ~PatchBuilds();

    // Worker threads shared by every body: 0 builds in the frame (the default);
    // a negative number takes one per core. Set it before the first frame.
    static void setWorkers(int count);
    static int workers();
    // Patches built by the workers so far (all bodies).
    static std::int64_t builtOnWorkers();
    // Rounds are attached no sooner than this many updates after they went
    // out, however fast the workers are (0, the default: at the first update
    // that finds them built). Lets tests see the frames while a round is out.
    static void setMinimumRoundFrames(int frames);

    // The per-frame split and merge of a body's roots.
    void update(C3DCamera* camera, std::span<const Target> targets);
    // Waits until the round that is out is built (the next update attaches
    // it): for tests and tools that want the finished tree.
    void wait();
    // Drops the round that is out and waits for the workers still on it. The
    // owner calls this before the data the builds read goes away (its own
    // destructor, a rebuilt surface).
    void cancel();
    // Whether a round is out.
    bool pending() const { return round_ != nullptr; }

private:
    struct Round;
    // Attaches a finished round's patches; false while it is still out.
    bool collect();
    std::shared_ptr<Round> round_;
    // The targets the tree's shape follows while a round is out.
    std::vector<Target> committed_;
};
