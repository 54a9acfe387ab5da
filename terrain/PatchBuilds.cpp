#include "terrain/PatchBuilds.h"

#include "terrain/NyQuadtree.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Nice level of the worker threads (0 is the frame's; 19 the lowest).
constexpr int kWorkerNice = 10;

// The worker threads every body's rounds share. Threads are started when the
// count is set and stopped when the process ends, after the queue has run dry
// (a body that waits for its round must not wait for a thread that is gone).
class WorkerPool {
public:
    ~WorkerPool() { resize(0); }

    void resize(int count)
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        stopping_ = false;
        for (int n = 0; n < count; ++n)
            threads_.emplace_back([this] { run(); });
    }

    int size() const { return static_cast<int>(threads_.size()); }

    void post(std::function<void()> task)
    {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        wake_.notify_one();
    }

private:
    void run()
    {
        // Builds are never waited for, the frame is: a worker yields the
        // processor to the frame and to the driver's rasteriser threads, and
        // takes what they leave.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), kWorkerNice);
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            task();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

WorkerPool& pool()
{
    static WorkerPool instance;
    return instance;
}

// While a round is out the tree has the shape of the committed cell only as
// deep as the rounds have gone: a patch whose children are still being built
// draws their quadrants itself, and the neighbours of those quadrants must not
// assume them split out. Each mask that says split out is
// checked against the tree (same-size neighbours on the same cube face; seams
// across faces keep their masks).
void matchMasksToTree(std::span<const PatchBuilds::Target> targets)
{
    struct Key {
        std::int32_t level, x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            std::uint64_t h = static_cast<std::uint32_t>(k.level);
            for (std::int32_t v : {k.x, k.y, k.z})
                h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(v);
            return static_cast<std::size_t>(h ^ (h >> 29));
        }
    };
    std::unordered_set<Key, KeyHash> present;
    std::vector<NyQuadtree*> patches;
    const auto collect = [&](auto&& self, NyQuadtree& p) -> void {
        const Vector3i& c = p.cells[NyQuadtree::centreVertex];
        present.insert({p.level, c.x, c.y, c.z});
        patches.push_back(&p);
        for (auto& child : p.children)
            if (child)
                self(self, *child);
    };
    for (const PatchBuilds::Target& t : targets)
        if (t.root->owner && t.root->owner->layout == TerrainBody::Layout::CubeFaces)
            collect(collect, *t.root);
    for (NyQuadtree* p : patches) {
        const std::int64_t d = p->owner->faceResolution / 2;
        const Vector3i c = p->cells[NyQuadtree::centreVertex];
        const Vector3i a1 = p->cells[8] - p->cells[0];
        const Vector3i a2 = p->cells[72] - p->cells[0];
        const Vector3i neighbour[4] = {c - a2, c + a1, c + a2, c - a1};
        for (int e = 0; e < 4; ++e) {
            bool& split = p->neighbourSplit[(e + 2) % 4];
            const Vector3i& n = neighbour[e];
            const bool onFace = std::llabs(n.x) <= d && std::llabs(n.y) <= d && std::llabs(n.z) <= d;
            if (split && onFace && !present.count({p->level, n.x, n.y, n.z}))
                split = false;
        }
    }
}

std::atomic<std::int64_t> workerBuilds{0};
std::atomic<int> minimumRoundFrames{0};

} // namespace

struct PatchBuilds::Round {
    struct Job {
        NyQuadtree* parent;
        int quadrant;
        std::unique_ptr<NyQuadtree> child;
    };
    std::vector<Job> jobs;
    std::vector<Target> targets;
    // Updates since the round went out.
    int frames = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> remaining{0};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;

    // What each worker task does: take jobs until none are left. A cancelled
    // round's jobs are taken and dropped.
    void work()
    {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= jobs.size())
                return;
            if (!cancelled.load(std::memory_order_relaxed)) {
                Job& job = jobs[i];
                job.child = job.parent->buildChild(job.quadrant);
                workerBuilds.fetch_add(1, std::memory_order_relaxed);
            }
            if (remaining.fetch_sub(1, std::memory_order_acq_rel) == 1) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }

    bool done() const { return remaining.load(std::memory_order_acquire) == 0; }

    void wait()
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [this] { return done(); });
    }
};

PatchBuilds::~PatchBuilds()
{
    cancel();
}

void PatchBuilds::setWorkers(int count)
{
    if (count < 0)
        count = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (count != pool().size())
        pool().resize(count);
}

int PatchBuilds::workers()
{
    return pool().size();
}

std::int64_t PatchBuilds::builtOnWorkers()
{
    return workerBuilds.load();
}

void PatchBuilds::setMinimumRoundFrames(int frames)
{
    minimumRoundFrames = std::max(0, frames);
}

void PatchBuilds::cancel()
{
    if (!round_)
        return;
    round_->cancelled = true;
    round_->wait();
    round_.reset();
    committed_.clear();
}

bool PatchBuilds::collect()
{
    if (++round_->frames <= minimumRoundFrames || !round_->done())
        return false;
    // Parents come before their children in a round's tree order, and a
    // round never holds both: the objects are placed in the order a build in
    // the frame would have placed them.
    for (Round::Job& job : round_->jobs)
        job.parent->attachChild(job.quadrant, std::move(job.child));
    committed_ = std::move(round_->targets);
    round_.reset();
    return true;
}

void PatchBuilds::update(C3DCamera* camera, std::span<const Target> targets)
{
    if (workers() == 0) {
        cancel();
        for (const Target& t : targets)
            t.root->update(camera, t.cell, t.minimumLevel);
        return;
    }
    if (round_ && !collect()) {
        // Nothing of the tree may go while the workers read it.
        for (const Target& t : committed_)
            t.root->refresh(camera, t.cell, t.minimumLevel, false);
        matchMasksToTree(committed_);
        return;
    }
    if (committed_.size() != targets.size())
        committed_.assign(targets.begin(), targets.end());
    // The committed shape, merges included: no round is out now.
    for (const Target& t : committed_)
        t.root->refresh(camera, t.cell, t.minimumLevel);

    std::vector<std::pair<NyQuadtree*, int>> wanted;
    for (const Target& t : targets)
        t.root->collectWanted(camera, t.cell, t.minimumLevel, wanted);
    if (wanted.empty()) {
        // Nothing to wait for: the tree takes the current cell's shape now.
        committed_.assign(targets.begin(), targets.end());
        for (const Target& t : targets)
            t.root->refresh(camera, t.cell, t.minimumLevel);
        return;
    }

    auto round = std::make_shared<Round>();
    round->jobs.reserve(wanted.size());
    for (const auto& [parent, q] : wanted)
        round->jobs.push_back({parent, q, nullptr});
    round->targets.assign(targets.begin(), targets.end());
    round->remaining = round->jobs.size();
    const int tasks = std::min<int>(workers(), static_cast<int>(round->jobs.size()));
    for (int n = 0; n < tasks; ++n)
        pool().post([round] { round->work(); });
    round_ = std::move(round);
    matchMasksToTree(committed_);
}

void PatchBuilds::wait()
{
    if (round_)
        round_->wait();
}
