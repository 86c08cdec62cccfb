// The world allocator that keeps the blocks of ended Worlds: freed blocks are
// handed out again by size, over-aligned requests pass through, release
// returns everything, and a second World of a level takes its memory from
// what the first one left.
#include "core/creation/shared_modules.h"
#include "core/creation/world_memory.h"
#include "fixtures/counting_resource.h"

#include "creation_world.h"
#include "core/var_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro under the sanitizer, while Clang is asked through __has_feature above. A
// compiler that offers both merely repeats an identical definition, which the preprocessor
// accepts.
#define QM_TEST_ASAN 1
#endif
#ifdef QM_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace qm {
namespace {

using testing::CreationWorld;

struct Request {
    size_t bytes;
    size_t alignment;
};

// Requests whose blocks must be kept once freed. They include zero bytes, sizes on both sides of
// 1024 and 1280, and alignments up to 4096. A 4096-byte block aligned to 4096 is kept, while the
// 1100-byte one of that alignment in OverAlignedRequestsPassThrough is not.
constexpr Request kKeptRequests[] = {
    {0, 1},      {1, 1},      {16, 16},       {24, 8},          {1024, 16},        {1025, 16},
    {1280, 16},  {1281, 8},   {968, 64},      {4096, 4096},     {100000, 256},     {1474624, 4096},
};

bool aligned(const void* block, size_t alignment)
{
    return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

TEST(WorldMemory, FreedBlocksAreHandedOutAgain)
{
    for (const Request& request : kKeptRequests) {
        // Each request gets its own resource and allocator, so no block freed by an earlier
        // request can serve it or disturb the counts.
        fixtures::CountingResource upstream;
        WorldMemory memory(upstream);
        void* const first = memory.allocate(request.bytes, request.alignment);
        EXPECT_TRUE(aligned(first, request.alignment)) << request.bytes << " " << request.alignment;
        std::memset(first, 0x5a, request.bytes);
        // The bound is one-sided, which leaves the allocator free to count a rounded-up size.
        EXPECT_GE(memory.inUse(), request.bytes);
        memory.deallocate(first, request.bytes, request.alignment);
        EXPECT_EQ(memory.inUse(), 0u);
        // Read after the free and before the second allocate, so an unchanged count means the
        // block came from what was kept, without a call upstream.
        const size_t asked = upstream.allocations;
        void* const again = memory.allocate(request.bytes, request.alignment);
        EXPECT_EQ(again, first) << request.bytes << " " << request.alignment;
        EXPECT_EQ(upstream.allocations, asked) << request.bytes << " " << request.alignment;
        EXPECT_EQ(memory.kept(), 0u);
        memory.deallocate(again, request.bytes, request.alignment);
    }
}

TEST(WorldMemory, BlocksOfOneSizeAreDistinctAndSmallOnesShareSlabs)
{
    fixtures::CountingResource upstream;
    WorldMemory memory(upstream);
    std::vector<void*> blocks;
    for (int i = 0; i < 200; ++i) blocks.push_back(memory.allocate(48, 16));
    // 200 blocks of 48 bytes fit one slab.
    EXPECT_EQ(upstream.allocations, 1u);
    // Neighbours are compared in the order they were handed out, so this asks for rising addresses
    // as well as for blocks that do not overlap.
    for (size_t i = 1; i < blocks.size(); ++i)
        EXPECT_GE(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]), 48);
    for (void* block : blocks) memory.deallocate(block, 48, 16);
    // 200 * 48 = 9600 bytes exactly: the size is not rounded up here, and the part of the slab
    // never handed out does not count as kept.
    EXPECT_EQ(memory.kept(), 200u * 48u);
}

TEST(WorldMemory, OverAlignedRequestsPassThrough)
{
    const Request requests[] = {{1100, 4096}, {3000, 8192}, {1966088, 131072}};
    for (const Request& request : requests) {
        fixtures::CountingResource upstream;
        WorldMemory memory(upstream);
        void* const block = memory.allocate(request.bytes, request.alignment);
        EXPECT_TRUE(aligned(block, request.alignment));
        // Equal to the byte: the request goes upstream without rounding or an added header, and
        // the free below gives it back at once instead of keeping it.
        EXPECT_EQ(upstream.outstanding, request.bytes);
        memory.deallocate(block, request.bytes, request.alignment);
        EXPECT_EQ(upstream.outstanding, 0u);
        EXPECT_EQ(memory.kept(), 0u);
    }
}

TEST(WorldMemory, ReleaseAndTheDestructorReturnEverything)
{
    fixtures::CountingResource upstream;
    {
        WorldMemory memory(upstream);
        // Round 0 ends with an explicit release, and round 1 shows that the allocator still works
        // after it. Round 1 leaves its freed blocks in place, so the destructor has something to
        // return.
        for (int round = 0; round < 2; ++round) {
            std::vector<std::pair<void*, Request>> held;
            // All requests are held at once before the first is freed, so none can be served by
            // the block of another.
            for (const Request& request : kKeptRequests)
                held.emplace_back(memory.allocate(request.bytes, request.alignment), request);
            for (const auto& [block, request] : held) memory.deallocate(block, request.bytes, request.alignment);
            EXPECT_GT(upstream.outstanding, 0u);
            if (round == 0) {
                memory.release();
                EXPECT_EQ(upstream.outstanding, 0u);
                EXPECT_EQ(memory.kept(), 0u);
            }
        }
    }
    EXPECT_EQ(upstream.outstanding, 0u);
}

TEST(WorldMemory, KeptBlocksAreOutOfBoundsForTheAddressSanitizer)
{
#ifdef QM_TEST_ASAN
    WorldMemory memory;
    for (const Request& request : {Request{40, 8}, Request{5000, 16}}) {
        char* const block = static_cast<char*>(memory.allocate(request.bytes, request.alignment));
        // The call returns the first poisoned address in the region, so null means that every
        // requested byte may be touched.
        EXPECT_EQ(__asan_region_is_poisoned(block, request.bytes), nullptr);
        memory.deallocate(block, request.bytes, request.alignment);
        // The first and last requested bytes are both checked, so poisoning just the head of a
        // freed block would not pass.
        EXPECT_TRUE(__asan_address_is_poisoned(block));
        EXPECT_TRUE(__asan_address_is_poisoned(block + request.bytes - 1));
        char* const again = static_cast<char*>(memory.allocate(request.bytes, request.alignment));
        EXPECT_EQ(__asan_region_is_poisoned(again, request.bytes), nullptr);
        memory.deallocate(again, request.bytes, request.alignment);
    }
#else
    GTEST_SKIP() << "built without the address sanitizer";
#endif
}

constexpr std::string_view kMemoryHall = R"(component Glow for item {
    param int power = 2;
}
level hall {
    fn init() { rec("init"); }
    anim smoke { fn init() { rec("init"); } }
    item lamp { var int fuel = 3; attach Glow(power = 5); fn post_init() { rec("post_init"); } }
}
)";

// A World of the hall over the harness: its objects, what its scripts
// noted and the lamp's fuel, for comparison with another World.
std::string describe(CreationWorld& harness, const World& world)
{
    const Object* lamp = world.runtime.findObject("lamp");
    std::string out = CreationWorld::names(world) + " | " + harness.noted();
    // Without a lamp this part is left out, so a World that failed to make it gives a different
    // text instead of a null dereference.
    if (lamp) out += " | fuel " + testing::varText(*lamp, "fuel") + ", components " +
                     std::to_string(lamp->components.size());
    // The notes belong to the harness and outlive the World, so they are cleared here. Otherwise
    // the second description would begin with the first World's notes and never match.
    harness.lines.clear();
    return out;
}

TEST(WorldMemory, ASecondWorldOfALevelTakesItsMemoryFromTheFirst)
{
    CreationWorld harness(true);
    harness.sources({{"hall.qms", std::string(kMemoryHall)}});
    harness.level.levelBlockKey = "level ::hall";
    // The allocator draws from the harness's counting resource, so harness.memory sees just the
    // requests that kept blocks could not serve.
    WorldMemory memory(harness.memory);
    SharedModules modules;
    WorldMaker maker = harness.maker();
    maker.worldAllocator = &memory;
    maker.modules = &modules;

    const Result<World*> first = harness.create(maker, "hall");
    ASSERT_TRUE(first) << errorName(first.error()) << "\n" << harness.log;
    const std::string firstSeen = describe(harness, **first);
    EXPECT_EQ(firstSeen, "hall smoke lamp | smoke init; hall init; lamp post_init | fuel 3, components 2");
    harness.destroy(*first);
    // Destroying the World must hand back every block it took; one still in use could not serve
    // the second World.
    EXPECT_EQ(memory.inUse(), 0u);
    const size_t asked = harness.memory.allocations;

    const Result<World*> second = harness.create(maker, "hall");
    ASSERT_TRUE(second) << errorName(second.error()) << "\n" << harness.log;
    EXPECT_EQ(describe(harness, **second), firstSeen);
    // The whole second creation, scripts included, ran without one more upstream allocation.
    EXPECT_EQ(harness.memory.allocations, asked);
    harness.destroy(*second);
    memory.release();
    EXPECT_EQ(harness.memory.outstanding, 0u);
}

} // namespace
} // namespace qm
