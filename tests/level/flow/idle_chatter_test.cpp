// The party's idle chatter: the counter's rules as a table, and the selected
// hero's chatter row playing its animation and starting its dialog.
#include "level/flow/idle_chatter.h"

#include "core/world_harness.h"
#include "rules/rows/game_constant.h"
#include "rules/rows/row_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// Writes each playAnim call down as one line of text: the actor's name, the animation, then "
// loop" and " wait" for the flags that are set. The other overrides record nothing, so a test
// cannot see from here whether an idle was picked.
struct Played final : ActorAnimation {
    std::vector<std::string> anims;
    void playAnim(Object& actor, std::string_view name, bool loop, bool playing) override
    {
        anims.push_back(std::string(actor.name) + " " + std::string(name) + (loop ? " loop" : "") +
                        (playing ? " wait" : ""));
    }
    void pickIdle(Object&) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}
};

// Notes the speaker and dialog id before it answers, so a start that fails is listed as well.
struct Started final : DialogService {
    std::vector<std::string> dialogs;
    // Returned by every start; None counts as success, and a test sets another value to make the
    // start fail.
    Error error = Error::None;
    Status start(World&, std::string_view name, std::string_view id) override
    {
        dialogs.push_back(std::string(name) + " " + std::string(id));
        return error;
    }
    Result<std::span<const DialogLine>> lines(World&, std::string_view) override { return Error::NotFound; }
    void layout(World&, DialogText&, std::string_view) override {}
    void timeLines(DialogText&, uint32_t, float) override {}
};

class Chatter : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    Played played;
    Started started;
    // SetUp puts raw pointers to this vector's rows and to those of chatter into the tables.
    // Resizing either afterwards could leave those pointers dangling.
    std::vector<rows::ValueRow> values{{.name = static_cast<uint8_t>(rows::GameConstant::IdleTicks), .value = 100}};
    // The 20 matches the classic_id given to Anna; Bert has 21 and therefore no row.
    std::vector<rows::IdleChatterRow> chatter{{.hero = {"", 20}, .dialog = "yawn_01", .anim = "stretch"}};

    void SetUp() override
    {
        world.services.animation = &played;
        world.sceneServices.dialogs = &started;
        rows::RowTables tables;
        // The second member is the number of rows, not of bytes.
        tables.lists[static_cast<size_t>(rows::LookupSlot::Value)] = {
            reinterpret_cast<const std::byte*>(values.data()), static_cast<uint32_t>(values.size())};
        tables.lists[static_cast<size_t>(rows::LookupSlot::IdleChatter)] = {
            reinterpret_cast<const std::byte*>(chatter.data()), static_cast<uint32_t>(chatter.size())};
        ASSERT_TRUE(harness.rules.publishLookup(tables).ok());
    }

    Object* hero(std::string_view name, int32_t classicId)
    {
        Class* const cls = harness.makeClass(name, {{"classic_id", TypeKind::Int}});
        Object* const made = harness.make(name, HostKind::Actor, cls);
        // A nonzero flag makes the object count as a party member; the counter table clears it to
        // shrink the party.
        made->host->heroFlags = 1;
        getVar<"classic_id">(*made)->value = Value::ofInt(classicId);
        return made;
    }
};

TEST_F(Chatter, TheCounterRunsOnlyForAPartyAtRest)
{
    struct Case {
        const char* name;
        uint32_t heroes;
        bool battle, scene, cutscene;
        uint64_t before, elapsed, after;
    };
    // With the threshold at 100, 10 + 30 gives 40 and keeps counting, while 90 + 10 reaches it
    // exactly and restarts at 0. A battle, scene or cutscene resets the counter instead of pausing
    // it. A lone member leaves it untouched: 99 + 30 would pass the threshold, yet 99 stays.
    const Case cases[] = {
        {"at rest", 2, false, false, false, 10, 30, 40},
        {"a battle", 2, true, false, false, 10, 30, 0},
        {"a scene", 2, false, true, false, 10, 30, 0},
        {"a cutscene", 2, false, false, true, 10, 30, 0},
        {"one member never chats", 1, false, false, false, 99, 30, 99},
        {"the threshold starts it again", 2, false, false, false, 90, 10, 0},
    };
    for (const Case& c : cases) {
        world.battle.active = c.battle;
        world.play.scriptlet.active = c.scene;
        world.play.screen.cutscene = c.cutscene;
        // The world is shared by all cases, so the two heroes are made on the first pass only.
        if (world.runtime.objects.empty()) {
            hero("Anna", 20);
            hero("Bert", 21);
        }
        // Set afresh for each case, since the one-member case clears Bert's flag and the next case
        // needs both.
        for (size_t i = 0; i < world.runtime.objects.size(); ++i)
            world.runtime.objects[i]->host->heroFlags = i < c.heroes ? 1 : 0;
        uint64_t counter = c.before;
        EXPECT_TRUE(level::idleChatter(world, counter, c.elapsed).ok()) << c.name;
        EXPECT_EQ(counter, c.after) << c.name;
    }
    // The last case does reach the threshold, so this also shows that chatter without a selected
    // hero is no error.
    EXPECT_TRUE(started.dialogs.empty());  // no hero is selected
}

TEST_F(Chatter, TheSelectedHerosRowPlaysItsAnimationAndStartsItsDialog)
{
    hero("Anna", 20);
    hero("Bert", 21);
    world.selectedHero = "Anna";
    // One tick short: 99 + 1 reaches 100 and sets the chatter off.
    uint64_t counter = 99;
    ASSERT_TRUE(level::idleChatter(world, counter, 1).ok());
    EXPECT_EQ(counter, 0u);
    // "wait" without "loop" means the animation was asked for once, with the playing flag set.
    EXPECT_EQ(played.anims, std::vector<std::string>{"Anna stretch wait"});
    EXPECT_EQ(started.dialogs, std::vector<std::string>{"Anna yawn_01"});

    // A hero without a row says nothing; the dialog's error is the answer.
    world.selectedHero = "Bert";
    // Already at the threshold, so an elapsed time of 0 is enough.
    counter = 100;
    ASSERT_TRUE(level::idleChatter(world, counter, 0).ok());
    // The one entry is Anna's from before.
    EXPECT_EQ(started.dialogs.size(), 1u);
    world.selectedHero = "Anna";
    started.error = Error::OutOfMemory;
    counter = 100;
    EXPECT_EQ(level::idleChatter(world, counter, 0).error(), Error::OutOfMemory);
}

} // namespace
} // namespace qm
