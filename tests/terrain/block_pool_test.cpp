// The pool that terrain patches come from: blocks are reused, never handed
// out twice, and the memory held stays what the busiest moment needed.
#include "terrain/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(BlockPool, BlocksAreAlignedDistinctAndReused)
{
    BlockPool pool(100, 4);
    EXPECT_EQ(pool.blockSize() % alignof(std::max_align_t), 0u);
    EXPECT_GE(pool.blockSize(), 100u);
    std::vector<void*> blocks;
    for (int n = 0; n < 10; ++n) {
        void* b = pool.allocate();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % alignof(std::max_align_t), 0u);
        std::memset(b, 0xab, 100); // the whole block is writable
        blocks.push_back(b);
    }
    EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
    EXPECT_EQ(pool.blocksInUse(), 10u);
    EXPECT_EQ(pool.blocksHeld(), 12u); // three chunks of four

    void* freed = blocks[3];
    pool.release(freed);
    pool.release(nullptr);
    EXPECT_EQ(pool.blocksInUse(), 9u);
    EXPECT_EQ(pool.allocate(), freed) << "a freed block is the next one handed out";
    for (void* b : blocks)
        pool.release(b);
    EXPECT_EQ(pool.blocksInUse(), 0u);
}

TEST(BlockPool, GoingAwayAndComingBackHoldsNoMoreThanTheFirstVisit)
{
    BlockPool pool(8192, 64);
    std::vector<void*> live;
    std::size_t heldAfterFirst = 0;
    for (int round = 0; round < 5; ++round) {
        // Mixed order of making and freeing, as merges and splits come.
        for (int n = 0; n < 1000; ++n)
            live.push_back(pool.allocate());
        for (std::size_t n = 0; n < live.size(); n += 2)
            pool.release(std::exchange(live[n], nullptr));
        live.erase(std::remove(live.begin(), live.end(), nullptr), live.end());
        for (int n = 0; n < 500; ++n)
            live.push_back(pool.allocate());
        for (void* b : live)
            pool.release(b);
        live.clear();
        if (round == 0)
            heldAfterFirst = pool.blocksHeld();
        EXPECT_EQ(pool.blocksHeld(), heldAfterFirst) << "round " << round;
    }
}

TEST(BlockPool, ThreadsNeverShareABlock)
{
    BlockPool pool(64, 16);
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    std::vector<std::vector<void*>> kept(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&pool, &kept, t] {
            for (int n = 0; n < perThread; ++n) {
                void* b = pool.allocate();
                // Each thread marks its blocks; another's mark showing up later
                // would mean a block handed out twice.
                std::memset(b, t + 1, 64);
                if (n % 3 == 0)
                    pool.release(b);
                else
                    kept[t].push_back(b);
            }
        });
    }
    for (std::thread& w : workers)
        w.join();
    std::set<void*> all;
    for (int t = 0; t < threads; ++t) {
        for (void* b : kept[t]) {
            EXPECT_TRUE(all.insert(b).second);
            const auto* bytes = static_cast<const unsigned char*>(b);
            EXPECT_EQ(bytes[sizeof(void*)], t + 1);
            EXPECT_EQ(bytes[63], t + 1);
        }
    }
    EXPECT_EQ(pool.blocksInUse(), all.size());
    for (void* b : all)
        pool.release(b);
}

} // namespace
