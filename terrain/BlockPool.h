#pragma once
// Fixed-size blocks for objects made and freed by the thousand, such as
// terrain patches.
//
// The general allocator keeps what thousands of patches of mixed sizes freed in
// scattered holes: resident memory climbs in steps as the observer flies about
// and never comes back. Blocks of one size, taken from chunks the pool keeps,
// are reused exactly: returning to a place costs no more memory than the
// first visit did. Safe to use from several threads.
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

class BlockPool {
public:
    // Blocks of `blockSize` bytes (rounded up to the alignment of any object),
    // `blocksPerChunk` at a time.
    BlockPool(std::size_t blockSize, std::size_t blocksPerChunk);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // A free block; throws std::bad_alloc when no chunk can be had.
    void* allocate();
    // Gives a block of this pool back; null is ignored.
    void release(void* block);

    std::size_t blockSize() const { return blockSize_; }
    // Blocks handed out and not given back, and blocks the chunks hold.
    std::size_t blocksInUse() const;
    std::size_t blocksHeld() const;

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    std::size_t blockSize_;
    std::size_t blocksPerChunk_;
    mutable std::mutex mutex_;
    FreeBlock* free_ = nullptr;
    std::size_t inUse_ = 0;
    std::vector<std::unique_ptr<std::byte[]>> chunks_;
};
