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

// The first chunk of an arena; each further one is larger than the one before.
constexpr std::size_t FirstChunk = 64 * 1024;

// In front of every object of a TBlockAllocated class: the memory it came from, padded so the
// object keeps the alignment of a plain `new`.
constexpr std::size_t HeaderBytes = alignof(std::max_align_t);
static_assert(HeaderBytes >= sizeof(std::pmr::memory_resource*));

}  // namespace

std::pmr::memory_resource* BlockMemory() {
    return currentMemory ? currentMemory : std::pmr::new_delete_resource();
}

TBlockMemoryScope::TBlockMemoryScope(std::pmr::memory_resource* Memory) : previous_(currentMemory) {
    currentMemory = Memory;
}

TBlockMemoryScope::~TBlockMemoryScope() { currentMemory = previous_; }

TBlockArena::TBlockArena() : chunks_(FirstChunk, std::pmr::new_delete_resource()) {}

TBlockArena::~TBlockArena() { Release(); }

void TBlockArena::Release() {
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    if (alive_ != 0) {
        std::fprintf(stderr, "block arena released with %zu allocations still alive\n", alive_);
        std::abort();
    }
#endif
    chunks_.release();
    used_ = 0;
}

void* TBlockArena::do_allocate(std::size_t Bytes, std::size_t Alignment) {
    used_ += Bytes;
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    ++alive_;
    return std::pmr::new_delete_resource()->allocate(Bytes, Alignment);
#else
    return chunks_.allocate(Bytes, Alignment);
#endif
}

void TBlockArena::do_deallocate([[maybe_unused]] void* P, [[maybe_unused]] std::size_t Bytes,
                                [[maybe_unused]] std::size_t Alignment) {
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    --alive_;
    std::pmr::new_delete_resource()->deallocate(P, Bytes, Alignment);
#endif
    // Otherwise the bytes stay in their chunk until Release.
}

void* TBlockAllocated::operator new(std::size_t Bytes) {
    std::pmr::memory_resource* memory = BlockMemory();
    auto* raw = static_cast<std::byte*>(memory->allocate(Bytes + HeaderBytes, alignof(std::max_align_t)));
    *reinterpret_cast<std::pmr::memory_resource**>(raw) = memory;
    return raw + HeaderBytes;
}

void TBlockAllocated::operator delete(void* P, std::size_t Bytes) noexcept {
    if (!P) return;
    std::byte* raw = static_cast<std::byte*>(P) - HeaderBytes;
    std::pmr::memory_resource* memory = *reinterpret_cast<std::pmr::memory_resource**>(raw);
    memory->deallocate(raw, Bytes + HeaderBytes, alignof(std::max_align_t));
}

}  // namespace htmlengine
