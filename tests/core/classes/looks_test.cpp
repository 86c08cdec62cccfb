// Looks written into actors: named walk speeds and their sixteen slots,
// classic walk speeds by animation code, idles per stance, animation slots
// (a later standard slot replacing an earlier one under the classic rules),
// and looks found through archetypes.
#include "core/block_world.h"

#include "core/objects/actor_look.h"
#include "core/objects/host.h"
#include "core/classes/looks.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlockWorld;

// Builds a small project text in memory, loads it through BlockWorld and compares the looks that
// end up in the actors. The helpers make lists one entry longer than the host tables hold, and
// project() joins them into blocks for the first three tests. Another test copies a Host and then
// changes both sides, and the last looks up animation codes by name. The expected numbers rest on
// the names, speeds and weights the helpers generate, so the two must change together.
std::string walkSpeeds(uint32_t count, std::string_view repeated = {})
{
    std::string out = "    walk = [";
    for (uint32_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        // Without a repeated name the entries are w0, w1 and so on. With one they all carry it,
        // which makes every entry after the first a duplicate.
        const std::string name = repeated.empty() ? "w" + std::to_string(i) : std::string(repeated);
        out += "Speed(anim = \"" + name + "\", speed = " + std::to_string(i + 1) + ")";
    }
    return out + "];\n";
}

// Entry 0 gets the weight -5 to show what becomes of a negative weight; the others get their
// index. The int cast keeps the conditional signed, since with uint32_t the -5 would turn into
// 4294967291.
std::string idles(uint32_t count)
{
    std::string out = "    idles = [";
    for (uint32_t i = 0; i < count; ++i) {
        if (i) out += ", ";
        out += "Idle(anim = \"i" + std::to_string(i) + "\", weight = " + std::to_string(i == 0 ? -5 : int(i)) + ")";
    }
    return out + "];\n";
}

// The slots hold two names that share animation code 13, one with state 9 that no test expects to
// find again, and a plain walk. The fighter pup has no look of its own and can get one only from
// wolf.
std::string project()
{
    return "look many {\n" + walkSpeeds(17) + idles(9) +
           "    slots = [Slot(name = \"stair_down\", anim = \"sd\"), Slot(name = \"stair_up\", anim = \"su\"),"
           " Slot(name = \"far\", anim = \"f\", state = 9), Slot(name = \"walk\", anim = \"w1\", state = 1)];\n"
           "    reference = \"base\";\n"
           "    not_in_place = [\"jump_start\", \"hide\"];\n"
           "    mesh = \"wolf\";\n"
           "}\n"
           "look same {\n" + walkSpeeds(3, "Walk") + "}\n"
           "fighter wolf { look = many; }\n"
           "fighter pup : wolf { }\n"
           "fighter walker { look = same; }\n"
           "weapon knife { }\n";
}

const ActorLook& lookOf(const Object& object) { return object.host->actor.look; }

TEST(Looks, WalkSpeedsUnderTheEngineRules)
{
    BlockWorld world({{"l.qms", project()}});
    const Object* wolf = world.made("fighter wolf");
    ASSERT_NE(wolf, nullptr);
    uint32_t used = 0;
    // A slot counts as used when its name length is not zero. Of the speeds w0 to w16 the last
    // finds no room, so slot 15 holds w15.
    for (const NamedWalkSpeed& slot : wolf->host->actor.walkSpeeds) used += slot.animationLength != 0;
    EXPECT_EQ(used, 16u);
    EXPECT_EQ(std::string_view(wolf->host->actor.walkSpeeds[15].animation.data(), 3), "w15");
    const Object* walker = world.made("fighter walker");
    // The three entries named Walk have speeds 1, 2 and 3. They share slot 0, where the last speed
    // stays, and slot 1 remains empty.
    EXPECT_EQ(walker->host->actor.walkSpeeds[0].speed, 3.0f);
    EXPECT_EQ(walker->host->actor.walkSpeeds[1].animationLength, 0);
    EXPECT_EQ(BlockWorld::var(*wolf, "mesh"), "\"wolf\"");
}

TEST(Looks, IdlesSlotsAndExtras)
{
    for (const bool engineRules : {true, false}) {
        BlockWorld world({{"l.qms", project()}}, {engineRules});
        const Object* wolf = world.made("fighter wolf");
        ASSERT_NE(wolf, nullptr);
        const IdleSet& idle = lookOf(*wolf).idles[0];
        ASSERT_EQ(idle.count, 8) << engineRules;
        EXPECT_EQ(idle.entries[0].weight, 0);
        EXPECT_EQ(idle.entries[7].animation, "i7");
        std::string slots;
        for (const AnimEntry& entry : lookOf(*wolf).anims)
            slots += std::string(entry.name) + "=" + std::string(entry.animation) + "@" + std::to_string(entry.stance) + " ";
        // Under the classic rules stair_up replaces stair_down because both have code 13; the
        // engine rules keep both.
        EXPECT_EQ(slots, engineRules ? "stair_down=sd@0 stair_up=su@0 walk=w1@1 " : "stair_up=su@0 walk=w1@1 ")
            << engineRules;
        EXPECT_EQ(lookOf(*wolf).reference, "base");
        ASSERT_EQ(lookOf(*wolf).notInPlace.size(), 2u);
        EXPECT_EQ(lookOf(*wolf).notInPlace[1], "hide");
        if (!engineRules) {
            // The classic speeds go by animation code; names without one to code 0.
            EXPECT_EQ(wolf->host->actor.classicWalkSpeeds[0], 17.0f);
            EXPECT_EQ(wolf->host->actor.classicWalkSpeeds[2], 1.0f);
        }
    }
}

TEST(Looks, FoundThroughTheChain)
{
    // A look naming no block passes only without the engine's schema.
    BlockWorld world({{"l.qms", project()}, {"n.qms", "fighter nobody { look = missing; }\n"}}, {false});
    struct Case {
        std::string_view key;
        std::optional<std::string_view> look;
    };
    const Case cases[] = {
        {"fighter wolf", "many"},
        {"fighter pup", "many"},
        {"fighter nobody", std::nullopt},
        {"weapon knife", std::nullopt},
    };
    // A missing look is a successful result holding an empty optional, so ok() and has_value() are
    // checked separately.
    for (const Case& c : cases) {
        const Result<std::optional<core::BlockRef>> found = classes::applyLook(world.world, world.block(c.key), 0);
        ASSERT_TRUE(found.ok()) << c.key;
        EXPECT_EQ(found->has_value() ? std::optional((*found)->block->name) : std::nullopt, c.look) << c.key;
    }
}

TEST(Looks, ACopiedHostChangesOnlyItsOwnTables)
{
    // Declared before the hosts, so that it is destroyed after the tables that take their memory
    // from it.
    std::pmr::monotonic_buffer_resource arena;
    Host original;
    ASSERT_TRUE(original.actor.look.anims.push(arena, AnimEntry{"walk", "w", 0}));
    ASSERT_TRUE(original.actor.look.anims.push(arena, AnimEntry{"run", "r", 1}));
    Host copy = original;
    ASSERT_TRUE(copy.actor.look.anims.push(arena, AnimEntry{"hide", "h", 2}));
    // Removes walk from the copy alone. The original must still list it, and the jump pushed
    // afterwards must not reach the copy.
    ASSERT_TRUE(copy.actor.look.anims.removeIf(arena, [](const AnimEntry& entry) { return entry.stance == 0; }));
    ASSERT_TRUE(original.actor.look.anims.push(arena, AnimEntry{"jump", "j", 3}));
    std::string both;
    for (const Host* host : {&original, &copy}) {
        for (const AnimEntry& entry : host->actor.look.anims) both += std::string(entry.name) + " ";
        both += "| ";
    }
    EXPECT_EQ(both, "walk run jump | run hide | ");
}

TEST(Looks, AnimCodes)
{
    struct Case {
        std::string_view name;
        std::optional<uint8_t> code;
    };
    // Letter case does not matter, and several names may share a code. An unknown name gives no
    // code, which differs from code 0.
    const Case cases[] = {
        {"walk", 2}, {"WALK", 2}, {"stair_down", 13}, {"stair_up", 13}, {"appearEnd", 1}, {"appearend", 1},
        {"defend_end", 66}, {"ponton_out", 64}, {"attack_ionrifle", 60}, {"dance", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(actorClass::animCode(c.name), c.code) << c.name;
}

} // namespace
} // namespace qm
