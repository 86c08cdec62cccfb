// The creation hooks of engine-made objects: readying an actor's derived
// stances (twice the same as once), the script functions and events on the
// way, and whether an animation object is drawn.
#include "core/block_world.h"

#include "core/objects/actor_look.h"
#include "core/hooks/creation_hooks.h"
#include "core/objects/host.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using testing::BlockWorld;

// Each anim takes one route to the drawing decision: allowRender alone, a CanRender handler alone,
// both, or neither. The handler in Render also sets "asked", which shows whether it was called. In
// the look, an entry without a state belongs to stance 0.
constexpr std::string_view kCreationHookProject = R"(look moves {
    idles = [Idle(anim = "breathe", weight = 2), Idle(anim = "stretch", weight = 1, state = 1)];
    slots = [Slot(name = "walk", anim = "w0"), Slot(name = "run", anim = "r1", state = 1), Slot(name = "hide", anim = "h2", state = 2)];
}
component Render for anim { var int asked; fn CanRender() { asked = 1; return true; } }
component Refuse for anim { fn CanRender() { return false; } }
component Born for fighter { var int created; fn OnCreate() { created = created + 1; } }
fighter wolf { look = moves; attach Born(); fn init() { max_hp = 12; } fn postinit() { hp = 5; } }
anim hidden { fn allowRender() { return 0; } attach Render(); }
anim asked { attach Render(); }
anim refused { attach Refuse(); }
anim bare { }
anim wide { fn allowRender() { return 2.5; } }
anim tiny { fn allowRender() { return 0.5; } }
anim worded { fn allowRender() { return "yes"; } }
anim yes { fn allowRender() { return true; } attach Render(); }
item coin { }
)";

// Lists the entries in stored order, so a change of order shows as well as a duplicate. Each entry
// ends in a space, hence the trailing one in the expected strings.
std::string table(const Object& object)
{
    std::string out;
    for (const AnimEntry& entry : object.host->actor.look.anims)
        out += std::string(entry.animation) + "@" + std::to_string(entry.stance) + " ";
    return out;
}

TEST(CreationHooks, ReadyingTwiceEqualsOnce)
{
    BlockWorld world({{"h.qms", std::string(kCreationHookProject)}});
    Object* wolf = world.made("fighter wolf");
    ASSERT_NE(wolf, nullptr) << world.checkLog;
    ASSERT_EQ(world::readyActor(world.world, *wolf), Error::None);
    const std::string once = table(*wolf);
    // The first three entries come from the look; the rest are derived. Stance 7 repeats stance 0,
    // 8 repeats 1 and 6 repeats 0, while stance 2 is not carried over.
    EXPECT_EQ(once, "w0@0 r1@1 h2@2 w0@7 r1@8 w0@6 ");
    ASSERT_EQ(world::readyActor(world.world, *wolf), Error::None);
    EXPECT_EQ(table(*wolf), once);
    const ActorLook& look = wolf->host->actor.look;
    // Still one idle after the second readying: the derived list is not appended to again.
    EXPECT_EQ(look.idles[7].count, 1);
    EXPECT_EQ(look.idles[7].entries[0].animation, "breathe");
    EXPECT_EQ(look.idles[8].entries[0].animation, "stretch");
    EXPECT_EQ(look.idles[6].entries[0].animation, "breathe");
    EXPECT_EQ(BlockWorld::var(*wolf, "hp"), "5");
}

// Answers null for any request; the test needs a resolver to be present, not to find anything.
Result<Object*> noResolver(World&, std::string_view, std::string_view, const ClassRecord&) { return nullptr; }

TEST(CreationHooks, OnCreateOnlyWithAnArchetypeResolver)
{
    for (const bool resolver : {false, true}) {
        BlockWorld world({{"h.qms", std::string(kCreationHookProject)}});
        // Set before the object is made, so creation and initObject both run under the same
        // setting.
        if (resolver) world.world.archetypeResolver = noResolver;
        Object* wolf = world.made("fighter wolf");
        ASSERT_NE(wolf, nullptr);
        ASSERT_EQ(world::initObject(world.world, *wolf), Error::None);
        EXPECT_EQ(BlockWorld::var(*wolf, "max_hp"), "12") << resolver;
        // The own code attaches first, then the attach entries.
        ASSERT_EQ(wolf->components.size(), 2u);
        // "created" counts the calls: exactly one with a resolver, none without, while init has
        // run in both cases.
        EXPECT_EQ(BlockWorld::var(*wolf->components[1], "created"), resolver ? "1" : "0");
        // The derived stances are there in both cases, though this test does not call readyActor
        // itself.
        EXPECT_EQ(table(*wolf), "w0@0 r1@1 h2@2 w0@7 r1@8 w0@6 ") << resolver;
    }
}

TEST(CreationHooks, WhetherAnAnimationIsDrawn)
{
    BlockWorld world({{"h.qms", std::string(kCreationHookProject)}});
    struct Case {
        std::string_view key;
        uint8_t drawn;
        std::string_view asked;  // the Render component's "asked", or empty
    };
    // A number below 1 refuses, as with 0.5, while 2.5 lets the object be drawn; the text "yes"
    // refuses too. With neither function the object is drawn. When allowRender agrees, the handler
    // is still asked, as "anim yes" shows.
    const Case cases[] = {
        {"anim hidden", 0, "0"},  // allowRender's 0 wins and the handler is not asked
        {"anim asked", 1, "1"},
        {"anim refused", 0, ""},
        {"anim bare", 1, ""},
        {"anim wide", 1, ""},
        {"anim tiny", 0, ""},
        {"anim worded", 0, ""},
        {"anim yes", 1, "1"},
    };
    for (const Case& c : cases) {
        Object* object = world.made(c.key);
        ASSERT_NE(object, nullptr) << c.key;
        // 7 is neither possible answer, so a flag that was not written would fail the comparison.
        object->host->drawn = 7;
        ASSERT_EQ(world::updateAnimRender(world.world, *object), Error::None) << c.key;
        EXPECT_EQ(object->host->drawn, c.drawn) << c.key;
        if (!c.asked.empty()) {
            // Own code attaches before the attach entries, so the last component is Render whether
            // or not the anim has functions of its own.
            EXPECT_EQ(BlockWorld::var(*object->components.end()[-1], "asked"), c.asked) << c.key;
        }
    }
    // For an item or a fighter the call succeeds but must leave the flag as it was.
    for (const std::string_view key : {"item coin", "fighter wolf"}) {
        Object* object = world.made(key);
        object->host->drawn = 7;
        ASSERT_EQ(world::updateAnimRender(world.world, *object), Error::None);
        EXPECT_EQ(object->host->drawn, 7) << key;
    }
}

} // namespace
} // namespace qm
