#include "htmlengine/block_memory.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PAGIVOX_BLOCKS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PAGIVOX_BLOCKS_ON_HEAP 1
#endif
#endif

namespace htmlengine {

namespace {

thread_local TBlockArena* currentArena = nullptr;

// Which addresses lie in a chunk of some arena: one bit per chunk-sized piece of the 48-bit
// address space, in leaves made on first use (a leaf covers 8 GB with 32 KB of bits). Chunks
// are marked when an arena takes them and cleared when it gives them back; the bits are atomic
// because documents on other threads mark their own chunks.
constexpr unsigned AddressBits = 48;
constexpr unsigned ChunkShift = 15;
static_assert((std::size_t{1} << ChunkShift) == std::size_t{32} * 1024);
constexpr unsigned LeafShift = 18;  // chunks per leaf: 2^18
constexpr std::size_t LeafWords = (std::size_t{1} << LeafShift) / 64;
constexpr std::size_t RootEntries = std::size_t{1} << (AddressBits - ChunkShift - LeafShift);

struct Leaf {
    std::atomic<std::uint64_t> bits[LeafWords];
};
std::atomic<Leaf*> chunkMap[RootEntries];

bool Mappable(std::uintptr_t address) { return (address >> AddressBits) == 0; }

void MarkChunk(std::uintptr_t address, bool inArena) {
    const std::uintptr_t chunk = address >> ChunkShift;
    std::atomic<Leaf*>& slot = chunkMap[chunk >> LeafShift];
    Leaf* leaf = slot.load(std::memory_order_acquire);
    if (!leaf) {
        if (!inArena) return;
        auto* fresh = new Leaf{};
        if (slot.compare_exchange_strong(leaf, fresh, std::memory_order_acq_rel))
            leaf = fresh;
        else
            delete fresh;  // another thread made it first; leaf holds that one
    }
    const std::uintptr_t bit = chunk & ((std::uintptr_t{1} << LeafShift) - 1);
    const std::uint64_t mask = std::uint64_t{1} << (bit % 64);
    if (inArena)
        leaf->bits[bit / 64].fetch_or(mask, std::memory_order_release);
    else
        leaf->bits[bit / 64].fetch_and(~mask, std::memory_order_release);
}

bool InChunk(std::uintptr_t address) {
    if (!Mappable(address)) return false;
    const std::uintptr_t chunk = address >> ChunkShift;
    const Leaf* leaf = chunkMap[chunk >> LeafShift].load(std::memory_order_acquire);
    if (!leaf) return false;
    const std::uintptr_t bit = chunk & ((std::uintptr_t{1} << LeafShift) - 1);
    return (leaf->bits[bit / 64].load(std::memory_order_acquire) >> (bit % 64)) & 1;
}

// Slabs that released arenas gave back, kept for the next document: the heap maps each slab on
// its own and unmaps it when it is freed, so a document made after one was destroyed would
// otherwise fault in all of its memory afresh. The pool keeps no more slabs than the arena
// released last had, so turning from a large page to a small one hands the large one's memory
// back at the small one's release.
class SlabPool {
public:
    SlabPool() = default;
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    // A kept slab, or none.
    std::byte* Take() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (slabs_.empty()) return nullptr;
        std::byte* slab = slabs_.back();
        slabs_.pop_back();
        return slab;
    }
    // Keeps the slabs of a released arena and frees the older ones beyond their number; each
    // was allocated with the alignment given.
    void Keep(const std::pmr::vector<std::byte*>& released, std::size_t alignment) {
        std::vector<std::byte*> spare;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            slabs_.insert(slabs_.end(), released.begin(), released.end());
            const auto excess = static_cast<std::ptrdiff_t>(slabs_.size() - released.size());
            spare.assign(slabs_.begin(), slabs_.begin() + excess);
            slabs_.erase(slabs_.begin(), slabs_.begin() + excess);
        }
        for (std::byte* slab : spare) ::operator delete(slab, std::align_val_t(alignment));
    }

    std::size_t Count() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return slabs_.size();
    }

private:
    std::mutex mutex_;
    std::vector<std::byte*> slabs_;
};

// Never destroyed: arenas of static objects may be released during the program's exit.
SlabPool& Slabs() {
    static auto* pool = new SlabPool;
    return *pool;
}

std::size_t Rounded(std::size_t bytes, std::size_t step) {
    return bytes == 0 ? step : (bytes + step - 1) / step * step;
}

// Sanitizer builds keep a header in front of every object instead: the memory it came from.
constexpr std::size_t HeaderBytes = alignof(std::max_align_t);

}  // namespace

std::pmr::memory_resource* BlockMemory() {
    if (currentArena) return currentArena;
    return std::pmr::new_delete_resource();
}

TBlockMemoryScope::TBlockMemoryScope(TBlockArena* Arena) : previous_(currentArena) { currentArena = Arena; }

TBlockMemoryScope::~TBlockMemoryScope() { currentArena = previous_; }

std::size_t SpareBlockMemory() { return Slabs().Count() * TBlockArena::SlabBytes; }

TBlockArena::TBlockArena() = default;

TBlockArena::~TBlockArena() { Release(); }

void TBlockArena::Release() {
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    if (alive_ != 0) {
        std::fprintf(stderr, "block arena released with %zu allocations still alive\n", alive_);
        std::abort();
    }
#endif
    for (std::byte* slab : slabs_)
        for (std::size_t k = 0; k < SlabChunks; ++k)
            MarkChunk(reinterpret_cast<std::uintptr_t>(slab + k * ChunkBytes), false);
    if (!slabs_.empty()) Slabs().Keep(slabs_, ChunkBytes);
    slabs_.clear();
    for (FreeBlock*& list : free_) list = nullptr;
    next_ = end_ = nullptr;
    nextChunk_ = slabEnd_ = nullptr;
    used_ = 0;
}

bool TBlockArena::StartChunk() {
    if (nextChunk_ == slabEnd_) {
        std::byte* slab = Slabs().Take();
        if (!slab) slab = static_cast<std::byte*>(::operator new(SlabBytes, std::align_val_t(ChunkBytes)));
        if (!Mappable(reinterpret_cast<std::uintptr_t>(slab) + SlabChunks * ChunkBytes)) {
            ::operator delete(slab, std::align_val_t(ChunkBytes));
            return false;
        }
        slabs_.push_back(slab);
        for (std::size_t k = 0; k < SlabChunks; ++k)
            MarkChunk(reinterpret_cast<std::uintptr_t>(slab + k * ChunkBytes), true);
        nextChunk_ = slab;
        slabEnd_ = slab + SlabChunks * ChunkBytes;
    }
    std::byte* chunk = nextChunk_;
    nextChunk_ += ChunkBytes;
    *reinterpret_cast<TBlockArena**>(chunk) = this;
    next_ = chunk + ChunkHeadBytes;
    end_ = chunk + ChunkBytes;
    return true;
}

void* TBlockArena::AllocateObject(std::size_t Bytes) {
    const std::size_t size = Rounded(Bytes, Step);
    if (size > MaxPooled) return nullptr;
    FreeBlock*& list = free_[size / Step];
    if (list) {
        FreeBlock* block = list;
        list = block->next;
        used_ += size;
        return block;
    }
    // When the rest of the chunk is too small it goes unused, and a new chunk starts.
    if (static_cast<std::size_t>(end_ - next_) < size && !StartChunk()) return nullptr;
    void* p = next_;
    next_ += size;
    used_ += size;
    return p;
}

TBlockArena* TBlockArena::Owner(const void* P) {
    const auto address = reinterpret_cast<std::uintptr_t>(P);
    if (!InChunk(address)) return nullptr;
    const std::byte* chunk = static_cast<const std::byte*>(P) - (address & (std::uintptr_t{ChunkBytes} - 1));
    return *reinterpret_cast<TBlockArena* const*>(chunk);
}

void* TBlockArena::do_allocate(std::size_t Bytes, std::size_t Alignment) {
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    used_ += Bytes;
    ++alive_;
    return std::pmr::new_delete_resource()->allocate(Bytes, Alignment);
#else
    if (Alignment <= Step)
        if (void* p = AllocateObject(Bytes)) return p;
    used_ += Bytes;
    return std::pmr::new_delete_resource()->allocate(Bytes, Alignment);
#endif
}

void TBlockArena::do_deallocate(void* P, std::size_t Bytes, std::size_t Alignment) {
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    used_ -= Bytes;
    --alive_;
    std::pmr::new_delete_resource()->deallocate(P, Bytes, Alignment);
#else
    if (Owner(P) != this) {
        used_ -= Bytes;
        std::pmr::new_delete_resource()->deallocate(P, Bytes, Alignment);
        return;
    }
    // Kept for the next allocation of its size.
    const std::size_t size = Rounded(Bytes, Step);
    used_ -= size;
    auto* block = static_cast<FreeBlock*>(P);
    block->next = free_[size / Step];
    free_[size / Step] = block;
#endif
}

void* TBlockAllocated::operator new(std::size_t Bytes) {
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    std::pmr::memory_resource* memory = BlockMemory();
    auto* raw = static_cast<std::byte*>(memory->allocate(Bytes + HeaderBytes, alignof(std::max_align_t)));
    *reinterpret_cast<std::pmr::memory_resource**>(raw) = memory;
    return raw + HeaderBytes;
#else
    if (currentArena)
        if (void* p = currentArena->AllocateObject(Bytes)) return p;
    return ::operator new(Bytes);
#endif
}

void TBlockAllocated::operator delete(void* P, std::size_t Bytes) noexcept {
    if (!P) return;
#ifdef PAGIVOX_BLOCKS_ON_HEAP
    std::byte* raw = static_cast<std::byte*>(P) - HeaderBytes;
    std::pmr::memory_resource* memory = *reinterpret_cast<std::pmr::memory_resource**>(raw);
    memory->deallocate(raw, Bytes + HeaderBytes, alignof(std::max_align_t));
#else
    if (TBlockArena* arena = TBlockArena::Owner(P))
        arena->deallocate(P, Bytes, TBlockArena::Step);
    else
        ::operator delete(P);
#endif
}

}  // namespace htmlengine
