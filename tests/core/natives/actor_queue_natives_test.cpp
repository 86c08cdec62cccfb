// The natives that queue an actor's actions and place it: what each appends
// (and only appends, except the two animation calls, which run the queue at
// once), the weapon stowing sequences, the movement state, stopping, and the
// placement held back while a level switch is pending.
#include "core/natives/natives.h"

#include "core/world_harness.h"
#include "core/objects/object_vars.h"
#include "core/world/world_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

// What the natives asked of the animation service, one entry each.
class QueueAnimationLog final : public ActorAnimation {
public:
    void playAnim(Object& actor, std::string_view name, bool, bool) override { add("play", actor, name); }
    void pickIdle(Object& actor) override { add("idle", actor); }
    void useWalkAnim(Object& actor) override { add("walkAnim", actor); }
    void stopWalk(Object& actor) override { add("stopWalk", actor); }
    // Only logs the request and leaves the queue alone, which is why the tests can still read the
    // queued actions after a native that runs them.
    Status runActions(Object& actor) override
    {
        add("run", actor);
        return success();
    }
    // The height is printed by std::to_string with six decimals, so 2 appears as "2.000000" in the
    // expected text.
    Status walkOnTrack(Object& actor, std::string_view track, int32_t start, float height) override
    {
        add("track", actor, std::string(track) + " " + std::to_string(start) + " " + std::to_string(height));
        return success();
    }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view, int32_t) override {}

    // All calls in one string, in the order they came and each closed by ";", so one comparison
    // checks which calls were made, how often and in what order.
    std::string calls;

private:
    void add(std::string_view what, const Object& actor, std::string_view detail = {})
    {
        calls += std::string(what) + " " + std::string(actor.name);
        // Only a wholly empty detail is left out. An empty track name still yields " 0 1.500000",
        // and the log then has two spaces after the actor's name.
        if (!detail.empty()) calls += " " + std::string(detail);
        calls += ";";
    }
};

// Writes each action as its kind number followed by the fields that are set, joined by "; ". A
// wait of 7 ticks is "2 7", and a link with its mesh is "15 back axe.3df". An empty queue gives an
// empty string, which the tables use for "nothing queued".
std::string describeQueue(const HostList<ActorAction>& actions)
{
    std::string out;
    for (const ActorAction& action : actions) {
        if (!out.empty()) out += "; ";
        out += std::to_string(static_cast<int>(action.kind));
        if (!action.text.empty()) out += " " + std::string(action.text);
        if (!action.second.empty()) out += " " + std::string(action.second);
        // The count is printed for these two kinds even when it is 0, so a clamped delay reads "2
        // 0". For other kinds a count would not show in the text.
        if (action.kind == ActionKind::Wait || action.kind == ActionKind::Place)
            out += " " + std::to_string(action.count);
        if (action.kind == ActionKind::State) out += " " + std::to_string(action.state);
        if (action.backwards) out += " backwards";
    }
    return out;
}

// One small world per table row: an actor, an object that is no actor, and two weapons that start
// in nobody's hand. Building it afresh keeps queues, logs and ownership from leaking between rows.
class QueueWorld {
public:
    QueueWorld()
    {
        world.services.animation = &animation;
        // The calls below go through the runtime's own table of natives, which has to be filled
        // before the first of them.
        EXPECT_TRUE(natives::registerAll(world));
        Class* actorClass = harness.makeClass("cw_hero", {{"x", TypeKind::Float},
                                                          {"y", TypeKind::Float},
                                                          {"z", TypeKind::Float},
                                                          {"angle", TypeKind::Float}});
        hero = harness.make("hero", HostKind::Actor, actorClass);
        lamp = harness.make("lamp", HostKind::Anim);
        // Both weapons share this class, so only the values of two_handed and mesh tell them
        // apart. The class must declare owner and place too, because give writes them later.
        Class* weapon = harness.makeClass("wp_axe", {{"two_handed", TypeKind::Int},
                                                         {"mesh", TypeKind::String},
                                                         {"owner", TypeKind::String},
                                                         {"place", TypeKind::Int}});
        twoHanded = harness.make("axe", HostKind::Weapon, weapon);
        set(*twoHanded, "two_handed", Value::ofInt(1));
        set(*twoHanded, "mesh", Value::ofString("axe.3df"));
        oneHanded = harness.make("knife", HostKind::Weapon, weapon);
        set(*oneHanded, "two_handed", Value::ofInt(0));
        set(*oneHanded, "mesh", Value::ofString("knife.3df"));
    }

    // The item goes to the owner's place: 11 is the hand, 1 the backpack.
    static void give(Object& item, std::string_view owner, int32_t place)
    {
        set(item, "owner", Value::ofString(owner));
        set(item, "place", Value::ofInt(place));
    }

    static void set(Object& object, std::string_view variable, const Value& value)
    {
        // Both lookups are used without a check, so the variable must be a known name and declared
        // by the object's class.
        object.varById(*names::find(variable))->value = value;
    }

    // Calls with a null caller, so the natives have to find their actor through the first
    // argument. The result is handed back unchecked because some natives here answer 1.
    NativeResult call(std::string_view native, const std::vector<Value>& args)
    {
        const NativeEntry& entry = world.runtime.natives.at(*names::find(native));
        NativeResult result;
        entry.fn(result, entry.context, world.runtime, nullptr, args.data(), static_cast<uint32_t>(args.size()));
        return result;
    }

    testing::WorldHarness harness;
    World& world = harness.world;
    QueueAnimationLog animation;
    Object* hero = nullptr;
    Object* lamp = nullptr;
    Object* twoHanded = nullptr;
    Object* oneHanded = nullptr;
};

Value word(std::string_view value) { return Value::ofString(value); }

TEST(ActorQueueNatives, WhatEachAppendsAndWhetherTheQueueRuns)
{
    // What the actor holds when the native is called: nothing, the knife or the axe.
    enum class Hand { Empty, OneHanded, TwoHanded };
    static const std::string longPath(40, 'p');
    struct Row {
        std::string_view name;
        std::string_view native;
        std::vector<Value> args;
        Hand hand;
        std::string_view queue;
        std::string_view calls;
    };
    // The queue column starts each action with its kind number. A snap puts 10 ahead of the
    // animation, "10; 0 wave", and counts only as an int. Plain animations are kind 0, async ones
    // kind 4, and "idle" alone becomes kind 1 with no name. Delays stop at 0 and states stay
    // within 0 to 9, so 42 gives "13 9". Arguments of the wrong type queue nothing. Only the two
    // animation natives log "run hero;".
    const Row rows[] = {
        {"idle in capitals returns to the idles", "Actor_SetAnimation", {word("hero"), word("IDLE")}, Hand::Empty,
         "1", "run hero;"},
        {"another name with snap cuts the blend first", "Actor_SetAnimation",
         {word("hero"), word("wave"), Value::ofInt(1)}, Hand::Empty, "10; 0 wave", "run hero;"},
        {"idle with more letters is a name", "Actor_SetAnimation", {word("hero"), word("idle2")}, Hand::Empty,
         "0 idle2", "run hero;"},
        {"a float snap is no snap", "Actor_SetAnimation", {word("hero"), word("wave"), Value::ofFloat(1.0f)},
         Hand::Empty, "0 wave", "run hero;"},
        {"an animation that is not a text", "Actor_SetAnimation", {word("hero"), Value::ofInt(3)}, Hand::Empty, "",
         ""},
        {"not an actor", "Actor_SetAnimation", {word("lamp"), word("wave")}, Hand::Empty, "", ""},
        {"async with snap and the backwards byte", "Actor_SetAsyncAnimation",
         {word("hero"), word("wave"), Value::ofInt(1), Value::ofInt(2)}, Hand::Empty, "10; 4 wave backwards",
         "run hero;"},
        {"async without them", "Actor_SetAsyncAnimation", {word("hero"), word("wave"), Value::ofInt(0)},
         Hand::Empty, "4 wave", "run hero;"},
        {"a delay below 0 waits 0 ticks", "Actor_QueueDelay", {word("hero"), Value::ofInt(-5)}, Hand::Empty, "2 0",
         ""},
        {"a float delay queues nothing", "Actor_QueueDelay", {word("hero"), Value::ofFloat(5.0f)}, Hand::Empty, "",
         ""},
        {"a delay", "Actor_QueueDelay", {word("hero"), Value::ofInt(7)}, Hand::Empty, "2 7", ""},
        {"justify the position", "Actor_QueueJustifyPosition", {word("hero")}, Hand::Empty, "11", ""},
        {"a state above 9 is 9", "Actor_QueueState", {word("hero"), Value::ofInt(42)}, Hand::Empty, "13 9", ""},
        {"a state below 0 is 0", "Actor_QueueState", {word("hero"), Value::ofInt(-3)}, Hand::Empty, "13 0", ""},
        {"a text state queues nothing", "Actor_QueueState", {word("hero"), word("4")}, Hand::Empty, "", ""},
        {"a 40-byte path keeps 32", "Actor_QueuePlace", {word("hero"), word(longPath), Value::ofInt(3)},
         Hand::Empty, "12 pppppppppppppppppppppppppppppppp 3", ""},
        {"a place needs an int point", "Actor_QueuePlace", {word("hero"), word("gate"), Value::ofFloat(3.0f)},
         Hand::Empty, "", ""},
        {"nothing in hand stows nothing", "ActorPutBackItem", {word("hero")}, Hand::Empty, "", ""},
        {"a one-handed weapon stays in hand", "ActorPutBackItem", {word("hero")}, Hand::OneHanded, "", ""},
        {"a two-handed weapon goes onto the back", "ActorPutBackItem", {word("hero")}, Hand::TwoHanded,
         "0 hide_back; 14; 15 back axe.3df; 13 0", ""},
        {"and comes back into both hands", "ActorPutFrontItem", {word("hero")}, Hand::TwoHanded,
         "16; 14; 13 1; 4 hide_back backwards; 2 30; 15 two_hands axe.3df", ""},
        {"the lookup is by name ignoring case", "ActorPutFrontItem", {word("HERO")}, Hand::OneHanded, "", ""},
    };
    for (const Row& row : rows) {
        QueueWorld level;
        // Place 11 is the hand. With Hand::Empty neither weapon gets an owner, so the stowing
        // natives find nothing to move.
        if (row.hand == Hand::OneHanded) QueueWorld::give(*level.oneHanded, "hero", 11);
        if (row.hand == Hand::TwoHanded) QueueWorld::give(*level.twoHanded, "hero", 11);
        const NativeResult result = level.call(row.native, row.args);
        EXPECT_EQ(result.error, Error::None) << row.name;
        // Stops the test here if the answer is no int, because the next line reads it as one.
        ASSERT_TRUE(result.value.isInt()) << row.name;
        EXPECT_EQ(result.value.asInt(), 0) << row.name;
        EXPECT_EQ(describeQueue(level.hero->host->actor.actions), row.queue) << row.name;
        // The lamp has an actor state as well, so a native that failed to check the kind of object
        // would leave its action there.
        EXPECT_EQ(level.lamp->host->actor.queuedActions(), 0u) << row.name;
        EXPECT_EQ(level.animation.calls, row.calls) << row.name;
    }
}

// Each row breaks one condition: the axe is the hero's but lies in the backpack or is worn, or it
// is in a hand but belongs to someone else. Being two-handed, it would be moved if both owner and
// place fitted, as the table above shows.
TEST(ActorQueueNatives, TheStowingNativesTakeOnlyTheActorsItemInHand)
{
    const struct {
        std::string_view name;
        std::string_view owner;
        int32_t place;
    } rows[] = {
        {"in the backpack", "hero", 1},
        {"in another actor's hand", "lamp", 11},
        {"worn", "hero", 13},
    };
    for (const auto& row : rows) {
        QueueWorld level;
        QueueWorld::give(*level.twoHanded, row.owner, row.place);
        (void)level.call("ActorPutBackItem", {word("hero")});
        (void)level.call("ActorPutFrontItem", {word("hero")});
        // Checked once for both natives, as either of them would have lengthened the queue.
        EXPECT_EQ(level.hero->host->actor.queuedActions(), 0u) << row.name;
    }
}

// Both names are unknown, but only the animation native records its name as missing. The delay
// native ignores "spirit" without a trace.
TEST(ActorQueueNatives, NamesNoObjectHasAreCountedByTheAnimationCalls)
{
    QueueWorld level;
    (void)level.call("Actor_SetAnimation", {word("ghost"), word("wave")});
    (void)level.call("Actor_QueueDelay", {word("spirit"), Value::ofInt(3)});
    EXPECT_EQ(level.world.missingNames.count("ghost"), 1u);
    EXPECT_EQ(level.world.missingNames.count("spirit"), 0u);
}

// The state is clamped to 0 to 9 first and then shifted in a combat level, where 0 becomes 7 and 1
// becomes 8. So -4 ends as 7, and 12 ends as 9. A busy actor still gets its new stance; only the
// choice of an idle is left out.
TEST(ActorQueueNatives, SetStateClampsGivesCombatStancesAndPicksAnIdleWhenIdle)
{
    struct Row {
        std::string_view name;
        std::vector<Value> args;
        bool combat;
        bool busy;  // an action is queued
        int stance;
        int snap;
        std::string_view calls;
    };
    const Row rows[] = {
        {"a state", {word("hero"), Value::ofInt(3)}, false, false, 3, 0, "idle hero;"},
        {"1 in a combat level", {word("hero"), Value::ofInt(1)}, true, false, 8, 0, "idle hero;"},
        {"below 0 in a combat level", {word("hero"), Value::ofInt(-4)}, true, false, 7, 0, "idle hero;"},
        {"above 9", {word("hero"), Value::ofInt(12)}, true, false, 9, 0, "idle hero;"},
        {"a text converts", {word("hero"), word(" 5 "), Value::ofInt(1)}, false, false, 5, 1, "idle hero;"},
        {"a busy actor picks no idle", {word("hero"), Value::ofInt(2)}, false, true, 2, 0, ""},
        {"no state", {word("hero")}, false, false, 6, 0, ""},
    };
    for (const Row& row : rows) {
        QueueWorld level;
        // The name of the level's class decides whether the level counts as a combat level.
        level.world.currentLevel =
            level.harness.make("level", HostKind::Level, level.harness.makeClass(row.combat ? "combatlevel" : "l01"));
        ActorState& state = level.hero->host->actor;
        // The starting stance 6 is the result of no other row, so finding it again means that the
        // call without a state changed nothing.
        state.animationSet = 6;
        state.forcedIdle = "sit";
        // One default action is enough to make the actor count as busy.
        if (row.busy) {
            ASSERT_TRUE(state.actions.push(level.world.runtime.worldArena(), ActorAction{}).ok());
        }
        (void)level.call("Actor_SetState", row.args);
        EXPECT_EQ(state.animationSet, row.stance) << row.name;
        EXPECT_EQ(state.noBlend, row.snap) << row.name;
        // Any row that passes a state must clear the forced idle, even for the busy actor. The
        // call with the name alone must keep "sit".
        EXPECT_EQ(state.forcedIdle.empty(), row.args.size() > 1) << row.name;
        EXPECT_EQ(level.animation.calls, row.calls) << row.name;
    }
}

TEST(ActorQueueNatives, StopActorDropsTheQueueAndLetsGoOfTheAnimation)
{
    QueueWorld level;
    ActorState& state = level.hero->host->actor;
    ASSERT_TRUE(state.actions.push(level.world.runtime.worldArena(), ActorAction{}).ok());
    // Nonzero on purpose, since the zeros expected after the stop would otherwise hold without it
    // doing anything.
    state.waitTicks = 4;
    state.turning = 1;
    state.waitForAnimation = 1;
    (void)level.call("StopActor", {word("hero")});
    EXPECT_EQ(state.queuedActions(), 0u);
    EXPECT_EQ(state.waitTicks, 0u);
    EXPECT_EQ(state.turning, 0);
    EXPECT_EQ(state.interrupted, 1);
    // Walking is stopped before the walk animation is chosen, and the log also shows that no idle
    // was picked and no queue was run.
    EXPECT_EQ(level.animation.calls, "stopWalk hero;walkAnim hero;");
}

// The script gives the height before the start, and the service takes them the other way round: 2
// and 3 arrive as start 3 and height 2. In the second call the track is no text and becomes empty,
// "1.5" converts to a height, and a float start counts as 0. With only the actor's name nothing
// reaches the service.
TEST(ActorQueueNatives, WalkOnSceneryTrackHandsOverHeightAndStart)
{
    QueueWorld level;
    (void)level.call("WalkOnSceneryTrack", {word("hero"), word("ridge"), Value::ofInt(2), Value::ofInt(3)});
    (void)level.call("WalkOnSceneryTrack", {word("hero"), Value::ofInt(1), word("1.5"), Value::ofFloat(3.0f)});
    (void)level.call("WalkOnSceneryTrack", {word("hero")});
    EXPECT_EQ(level.animation.calls, "track hero ridge 3 2.000000;track hero  0 1.500000;");
}

// The answer, the placing and the centring are separate results. A held call answers 1 though
// nothing is placed yet and no centring is asked for. A refused call answers 0 and still asks to
// centre.
TEST(ActorQueueNatives, PlaceActorIsHeldWhileASwitchIsPendingAndElseAlwaysAsksToCentre)
{
    struct Row {
        std::string_view name;
        std::vector<Value> args;
        bool pending;
        bool disabled;
        int answer;
        bool placed;
        bool centre;
    };
    const Row rows[] = {
        {"held while the switch this run asked for is pending", {word("hero"), word("gate"), Value::ofInt(1)}, true,
         false, 1, false, false},
        {"at a path point", {word("hero"), word("gate"), Value::ofInt(1)}, false, false, 1, true, true},
        {"on a tile", {word("hero"), Value::ofInt(1), Value::ofInt(2), Value::ofInt(4)}, false, false, 1, true, true},
        {"an int and a text place nothing", {word("hero"), Value::ofInt(1), word("gate")}, false, false, 0, false,
         true},
        {"two arguments", {word("hero"), word("gate")}, false, false, 0, false, true},
        {"a disabled actor", {word("hero"), word("gate"), Value::ofInt(0)}, false, true, 0, false, true},
        {"a first argument that is no text", {Value::ofInt(1), word("gate"), Value::ofInt(0)}, false, false, 0,
         false, true},
        {"not an actor", {word("lamp"), word("gate"), Value::ofInt(0)}, false, false, 0, false, true},
    };
    for (const Row& row : rows) {
        QueueWorld level;
        World& world = level.world;
        // The area is spelt "Gate" and the rows say "gate", so the lookup must ignore case.
        world.geometry.areas = {{.name = "Gate", .points = {{10, 20, 0.5f}, {30, 40, 1.0f}}}};
        LevelGrid grid;
        grid.xSize = grid.ySize = 16.0f;
        grid.width = grid.height = 8;
        // One cell for each tile of the 8 × 8 grid, so the size must follow width and height. The
        // tile row's 1 and 2 lie inside it.
        grid.cells.assign(64, 0);
        world.geometry.grid = grid;
        level.hero->enabled = row.disabled ? 0 : 1;
        NativeResult result;
        // Imitates a script run that has just asked for a level switch. The switch counts as this
        // run's own because its serial equals the current number of outer calls, so the serial has
        // to be taken after the counter is raised.
        if (row.pending) {
            const Runtime::OuterCall outer(world.runtime);
            ++world.runtime.outerCalls;
            ++world.runtime.depth;
            world.switchTarget = "harbour";
            world.deferredCalls.switchSerial = world.runtime.outerCalls;
            result = level.call("PlaceActor", row.args);
            // The depth was raised by hand and is lowered by hand, before the guard object leaves
            // its scope.
            --world.runtime.depth;
        } else {
            result = level.call("PlaceActor", row.args);
        }
        EXPECT_EQ(result.error, Error::None) << row.name;
        ASSERT_TRUE(result.value.isInt()) << row.name;
        EXPECT_EQ(result.value.asInt(), row.answer) << row.name;
        EXPECT_EQ(level.hero->host->actor.placed, row.placed ? 1 : 0) << row.name;
        EXPECT_EQ(world.play.camera.centreOnHero, row.centre ? 1 : 0) << row.name;
        // The held call has to be kept for later, exactly once. A call that went through, or was
        // refused, must leave nothing behind.
        EXPECT_EQ(world.deferredCalls.calls.size(), row.pending ? 1u : 0u) << row.name;
    }
}

} // namespace
} // namespace qm
