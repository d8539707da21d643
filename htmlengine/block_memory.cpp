#include "htmlengine/block_memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define PAGIVOX_BLOCKS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGIVOX_BLOCKS_ON_HEAP 1
#endif
#endif

namespace htmlengine {

namespace {

thread_local std::pmr::memory_resource* currentMemory = nullptr;

// In front of every object of a TBlockAllocated class: the memory it came from. The classes
// need no more than the alignment of a pointer.
constexpr std::size_t HeaderBytes = sizeof(std::pmr::memory_resource*);
constexpr std::size_t ObjectAlignment = alignof(std::pmr::memory_resource*);

}  // namespace

std::pmr::memory_resource* BlockMemory() { return currentMemory ? currentMemory : std::pmr::new_delete_resource(); }

TBlockMemoryScope::TBlockMemoryScope(std::pmr::memory_resource* Memory) : previous_(currentMemory) {
    currentMemory = Memory;
}

TBlockMemoryScope::~TBlockMemoryScope() { currentMemory = previous_; }

TBlockArena::TBlockArena() = default;

TBlockArena::~TBlockArena() { Release(); }

void TBlockArena::Release() {
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    if (alive_ != 0) {
        std::fprintf(stderr, "block arena released with %zu allocations still alive\n", alive_);
        std::abort();
    }
#endif
    for (std::byte* chunk : chunks_) ::operator delete(chunk);
    chunks_.clear();
    for (FreeBlock*& list : free_) list = nullptr;
    next_ = end_ = nullptr;
    nextChunk_ = FirstChunk;
    used_ = 0;
}

void* TBlockArena::do_allocate(std::size_t Bytes, std::size_t Alignment) {
    used_ += Bytes;
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    ++alive_;
    return std::pmr::new_delete_resource()->allocate(Bytes, Alignment);
#else
    if (Bytes > MaxPooled || Alignment > Step) return std::pmr::new_delete_resource()->allocate(Bytes, Alignment);
    const std::size_t size = Bytes == 0 ? Step : (Bytes + Step - 1) / Step * Step;
    FreeBlock*& list = free_[size / Step];
    if (list) {
        FreeBlock* block = list;
        list = block->next;
        return block;
    }
    if (static_cast<std::size_t>(end_ - next_) < size) {
        // The rest of the chunk is too small: it goes unused, and a new chunk starts.
        auto* chunk = static_cast<std::byte*>(::operator new(nextChunk_));
        chunks_.push_back(chunk);
        next_ = chunk;
        end_ = chunk + nextChunk_;
        nextChunk_ = std::min(2 * nextChunk_, LargestChunk);
    }
    void* p = next_;
    next_ += size;
    return p;
#endif
}

void TBlockArena::do_deallocate(void* P, std::size_t Bytes, std::size_t Alignment) {
    used_ -= Bytes;
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    --alive_;
    std::pmr::new_delete_resource()->deallocate(P, Bytes, Alignment);
#else
    if (Bytes > MaxPooled || Alignment > Step) {
        std::pmr::new_delete_resource()->deallocate(P, Bytes, Alignment);
        return;
    }
    const std::size_t size = Bytes == 0 ? Step : (Bytes + Step - 1) / Step * Step;
    auto* block = static_cast<FreeBlock*>(P);
    block->next = free_[size / Step];
    free_[size / Step] = block;
#endif
}

void* TBlockAllocated::operator new(std::size_t Bytes) {
    std::pmr::memory_resource* memory = BlockMemory();
    auto* raw = static_cast<std::byte*>(memory->allocate(Bytes + HeaderBytes, ObjectAlignment));
    *reinterpret_cast<std::pmr::memory_resource**>(raw) = memory;
    return raw + HeaderBytes;
}

void TBlockAllocated::operator delete(void* P, std::size_t Bytes) noexcept {
    if (!P) return;
    std::byte* raw = static_cast<std::byte*>(P) - HeaderBytes;
    std::pmr::memory_resource* memory = *reinterpret_cast<std::pmr::memory_resource**>(raw);
    memory->deallocate(raw, Bytes + HeaderBytes, ObjectAlignment);
}

}  // namespace htmlengine
