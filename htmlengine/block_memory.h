#pragma once
// The memory of a document's blocks. A document (TSectionList) owns one arena; while it is being
// filled (the parse, the print copy) the arena is the current block memory of the thread, and
// every block, font run, picture, table row and cell made then comes from it, together with the
// containers inside them (text, runs, lines, rows), which keep it for the rest of their life.
// Destroying the document runs the blocks' destructors, whose frees cost nothing, and then hands
// the arena's few large chunks back at once: a page of millions of small allocations is gone in
// a few frees instead of millions. The chunks are kept for the next document (as many as the
// document released last had), which so finds its memory already mapped.
//
// Objects made while no arena is current (a test's section, a placeholder cell made during
// layout) come from the ordinary heap and are freed there; each object remembers where it came
// from, so both kinds may sit in one document. A block made from one document's arena must not
// be moved into another document, which nothing does: the parser and the print copy fill only
// the document whose arena is current.
//
// Builds with AddressSanitizer take every allocation from the heap one by one, so the
// sanitizer still sees each block's bounds and lifetime, and they stop the program when an arena
// is released while something allocated from it is still alive (a block that outlived its
// document, which would read freed memory in a normal build).
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace htmlengine {

// The current block memory of this thread: the arena of the document being filled, else the
// ordinary heap.
std::pmr::memory_resource* BlockMemory();

class TBlockArena;

// The memory released arenas keep for the documents made next, in bytes: the slabs of the arena
// released last, at most (freed when a smaller document is released).
std::size_t SpareBlockMemory();

// Makes Arena the current block memory until the scope ends (then the previous one again).
class TBlockMemoryScope {
public:
    explicit TBlockMemoryScope(TBlockArena* Arena);
    ~TBlockMemoryScope();
    TBlockMemoryScope(const TBlockMemoryScope&) = delete;
    TBlockMemoryScope& operator=(const TBlockMemoryScope&) = delete;

private:
    TBlockArena* previous_;
};

// A document's arena: small allocations are carved from large chunks, and one given back is kept
// on a list of its size for the next allocation of that size (a text that grows leaves its old
// buffer to the next one), never returned to the heap on its own; Release gives every chunk back
// at once. Allocations above MaxPooled bytes, which are few, go to the heap. Not thread-safe (a
// document is built and used on one thread).
class TBlockArena final : public std::pmr::memory_resource {
public:
    TBlockArena();
    ~TBlockArena() override;
    TBlockArena(const TBlockArena&) = delete;
    TBlockArena& operator=(const TBlockArena&) = delete;

    // Frees all the arena holds. Everything allocated from it must be destroyed first.
    void Release();
    // Bytes handed out and not given back (what a document holds now).
    std::size_t BytesUsed() const { return used_; }

private:
    void* do_allocate(std::size_t Bytes, std::size_t Alignment) override;
    void do_deallocate(void* P, std::size_t Bytes, std::size_t Alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& Other) const noexcept override { return this == &Other; }

    friend class TBlockAllocated;
    // An object of a TBlockAllocated class from a chunk (none when no chunk can be had), and
    // the arena whose chunk holds P (none: P is not in an arena).
    void* AllocateObject(std::size_t Bytes);
    static TBlockArena* Owner(const void* P);

    static constexpr std::size_t Step = 8;  // sizes are rounded up to a multiple of Step
    static constexpr std::size_t MaxPooled = 1024;
    // Chunks are of one size and aligned to it, so the chunk of any address inside one is found
    // by masking; small enough to come from the heap's reused pages rather than fresh mappings.
    static constexpr std::size_t ChunkBytes = std::size_t{32} * 1024;
    static constexpr std::size_t ChunkHeadBytes = 16;  // the owning arena, at the chunk's start

    struct FreeBlock {
        FreeBlock* next;
    };
    FreeBlock* free_[MaxPooled / Step + 1] = {};
    std::byte* next_ = nullptr;  // the unused rest of the newest chunk
    std::byte* end_ = nullptr;
    // Chunks are cut from slabs of SlabChunks chunks, each one aligned heap allocation (the heap
    // keeps what aligning leaves over), so the heap is asked a few times per megabyte and a
    // document leaves at most a slab's last chunks unused.
    static constexpr std::size_t SlabChunks = 8;
    friend std::size_t SpareBlockMemory();
    static constexpr std::size_t SlabBytes = SlabChunks * ChunkBytes;
    std::pmr::vector<std::byte*> slabs_{std::pmr::new_delete_resource()};
    std::byte* nextChunk_ = nullptr;  // the newest slab's chunks not yet started
    std::byte* slabEnd_ = nullptr;
    bool StartChunk();
    std::size_t used_ = 0;
    std::size_t alive_ = 0;  // allocations not yet given back (counted in sanitizer builds)
};

// A base for the classes of a document's blocks: `new` takes the object from the current block
// memory and `delete` gives it back to the memory it came from, which it finds from the object's
// address (a map of the arenas' chunks), so an object costs no more than its own size.
class TBlockAllocated {
public:
    static void* operator new(std::size_t Bytes);
    static void operator delete(void* P, std::size_t Bytes) noexcept;
};

}  // namespace htmlengine
