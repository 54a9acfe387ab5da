/*
 * Hands out fixed-size blocks carved from chunks that are kept until the pool is destroyed. Free
 * blocks hold the link of a singly linked free list in their own first bytes. allocate pops the
 * head, first pushing a whole new chunk when the list is empty; release pushes a block back. One
 * mutex guards the list, the count and the chunks.
 */
#include "terrain/BlockPool.h"

#include <algorithm>
#include <new>

namespace {

// At least a pointer wide, since a free block stores its link; where the alignment is 16, a size
// of 20 gives (20 + 15) / 16 * 16 = 32.
std::size_t roundedUp(std::size_t size)
{
    constexpr std::size_t a = alignof(std::max_align_t);
    return (std::max<std::size_t>(size, sizeof(void*)) + a - 1) / a * a;
}

} // namespace

BlockPool::BlockPool(std::size_t blockSize, std::size_t blocksPerChunk)
    : blockSize_(roundedUp(blockSize))
    , blocksPerChunk_(std::max<std::size_t>(blocksPerChunk, 1))
{
}

void* BlockPool::allocate()
{
    std::lock_guard lock(mutex_);
    if (!free_) {
        // new[] of bytes is aligned for any object of fundamental alignment.
        auto chunk = std::make_unique<std::byte[]>(blockSize_ * blocksPerChunk_);
        // Linked back to front, so the list hands out a chunk's blocks in address order.
        for (std::size_t n = blocksPerChunk_; n-- > 0;) {
            auto* block = reinterpret_cast<FreeBlock*>(chunk.get() + n * blockSize_);
            block->next = free_;
            free_ = block;
        }
        chunks_.push_back(std::move(chunk));
    }
    FreeBlock* block = free_;
    free_ = block->next;
    ++inUse_;
    return block;
}

void BlockPool::release(void* block)
{
    if (!block)
        return;
    std::lock_guard lock(mutex_);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_;
    free_ = b;
    --inUse_;
}

std::size_t BlockPool::blocksInUse() const
{
    std::lock_guard lock(mutex_);
    return inUse_;
}

std::size_t BlockPool::blocksHeld() const
{
    std::lock_guard lock(mutex_);
    // Counts every block of every chunk, free or in use.
    return chunks_.size() * blocksPerChunk_;
}
