// The scene commands that act on one actor or object, run through the scene
// executor against a World with actors, items and active anims: their edge
// cases as one table, and a project scene block giving the same World as
// its classic twin.
#include "classic/scenes/project_blocks.h"
#include "classic/scenes/scene_harness.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "fixtures/actor_scenes.h"
#include "level/actors/actor_anim.h"
#include "level/scenes/scene_actors.h"
#include "loaders/texts/scriptlet.h"
#include "script/front/parser.h"
#include "script/values/names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::SceneHarness;

class RecordingEffects final : public EffectSpawns {
public:
    std::vector<std::string> calls;
    // Writes down the actor and the kind and drops the position, so a case can tell which kind a
    // command chose but not where the effect would start.
    Status startForKind(World&, Object& actor, int32_t kind, std::array<float, 3>) override
    {
        calls.push_back("kind " + std::string(actor.name) + " " + std::to_string(kind));
        return success();
    }
    Status startFixed(World&, Object& actor) override
    {
        calls.push_back("fixed " + std::string(actor.name));
        return success();
    }
    // Attack kinds 1024 and 7 have a valid row.
    Result<int32_t> spawnRocket(World&, Object& actor, const RocketLaunch& launch) override
    {
        // The speed factor prints with six decimals, so a factor of 1 reads "1.000000" in the
        // expected strings.
        calls.push_back("rocket " + std::string(actor.name) + " " + std::to_string(launch.attackKind) + " " +
                        std::to_string(launch.speedFactor));
        // The result becomes the id of the queued explosion: kind 1024 gives 40 and the ROCKET
        // case finds an explosion with id 40. With 0 the command queues no explosion, as the cases
        // for kinds -1 and -2147483648 check.
        return launch.attackKind == 1024 || launch.attackKind == 7 ? 40 : 0;
    }
};

// Stands in for the morph service and changes nothing on the actor. The views it is handed are
// copied into strings, so the record stays valid after the call.
class RecordingMorphs final : public ActorMorphs {
public:
    std::vector<std::string> calls;
    Status start(World&, Object& actor, std::string_view archetype, std::string_view mesh,
                 std::string_view animation) override
    {
        // One line per morph: actor, archetype, mesh and animation. ACTOR_MORPH on the door must
        // add no line, since the door is not an actor.
        calls.push_back(std::string(actor.name) + " " + std::string(archetype) + " " + std::string(mesh) + " " +
                        std::string(animation));
        return success();
    }
};

// The World: actors hero (a party hero, float angle) and sentry (int
// angle), items lantern (use_anim a text), pouch (use_anim an int), two
// ammunition stacks of classic id 5 (ammo1 hero's, ammo2 nobody's) and the
// axe in hero's hand; the anim lamp, the object crate, the active anims door
// (int state) and gate (float state).
class SceneWorld : public SceneHarness {
public:
    level::SceneActors actors;
    // Takes the World of the base class, which is already constructed when the members are
    // initialised.
    actorAnim::WorldAnimation animation{world};
    RecordingEffects effects;
    RecordingMorphs morphs;
    // The angles lie outside [0, 2 pi) on purpose. Gate's -pi/2 is about -1.57, which truncates to
    // -1 in an int variable and wraps to 3 pi/2; road's 7 is more than 2 pi, about 6.28, so a
    // wrapped value would be noticed. One case spells the name GATE and still expects it to be
    // found.
    std::vector<ScriptletPoint> points = {{"gate", 320, 240, -std::numbers::pi_v<float> / 2}, {"road", 100, 300, 7}};

    SceneWorld()
    {
        // The World gets pointers to this object's own members, so it can use them only as long as
        // this SceneWorld lives, and a copy would still point at the first one's services.
        world.sceneServices.actors = &actors;
        world.services.animation = &animation;
        world.services.effectSpawns = &effects;
        world.services.morphs = &morphs;
        world.play.scriptlet.points = points;
        // Hero and sentry have the opposite types for angle and outside_party, so a command run on
        // both has to write an int and a float variable correctly.
        hero = actor("hero", TypeKind::Float, TypeKind::Int);
        // Bit 0 marks a party hero. It is what SETHERO sets and clears, and why STOP_HEROES
        // touches hero but leaves sentry alone.
        hero->host->heroFlags = 1;
        sentry = actor("sentry", TypeKind::Int, TypeKind::Float);
        lantern = item("lantern", HostKind::Item);
        set(*lantern, "use_anim", Value::ofString("lift"));
        pouch = item("pouch", HostKind::Item);
        set(*pouch, "use_anim", Value::ofInt(3));
        // The two stacks share kind and classic id but not the owner. The counts 3 and 4 differ,
        // so a merge shows as 7 and an untouched stack is still recognisable.
        ammo1 = stack("ammo1", "hero", 3);
        ammo2 = stack("ammo2", "", 4);
        // The axe belongs to hero at place 11, which is where ATTACK finds the mesh and the
        // two-handedness it shows. Sentry owns nothing, so the same command shows no weapon for
        // him.
        axe = item("axe", HostKind::Weapon);
        set(*axe, "owner", Value::ofString("hero"));
        set(*axe, "place", Value::ofInt(11));
        set(*axe, "two_handed", Value::ofInt(1));
        set(*axe, "mesh", Value::ofString("axe_mesh"));
        // Lamp and crate get no pointer below; the cases find them by name in the runtime.
        make("lamp", HostKind::Anim);
        make("crate", HostKind::Other);
        // One door keeps its state and position as ints and the other as floats, so the door
        // commands are checked against both types.
        door = activeAnim("door", TypeKind::Int);
        gate = activeAnim("gate", TypeKind::Float);
    }

    Object* hero = nullptr;
    Object* sentry = nullptr;
    Object* lantern = nullptr;
    Object* pouch = nullptr;
    Object* ammo1 = nullptr;
    Object* ammo2 = nullptr;
    Object* axe = nullptr;
    Object* door = nullptr;
    Object* gate = nullptr;

    // Gives null when the object has no such variable. The callers text and describe test for
    // that; set and number do not.
    static VarSlot* slot(const Object& object, std::string_view name) { return object.varById(*names::intern(name)); }
    // The object's class must declare the variable. The value is replaced as it stands, without
    // conversion, so the caller passes one of the declared type.
    static void set(Object& object, std::string_view name, Value value) { slot(object, name)->value = value; }
    // Reads ints and floats alike, so a count of 7 compares equal to 7.0f. A check that cares
    // about the stored type has to go through slot instead.
    static float number(const Object& object, std::string_view name) { return slot(object, name)->value.toFloat(); }
    // A missing variable, a value that is not a string and an empty string all come back as an
    // empty string.
    static std::string text(const Object& object, std::string_view name)
    {
        const VarSlot* found = slot(object, name);
        return found && found->value.isString() ? std::string(found->value.asString()) : std::string();
    }

    ActorState& state(Object* actor) { return actor->host->actor; }
    // Keeps the actor busy, so that queued actions stay in its queue.
    void busy(Object* actor) { state(actor).waitTicks = 1000; }
    // Prints the actor's queued actions, one string each: the number of the action kind, its text,
    // then the fields that matter for that kind. A repeated play of "anim" 255 times, backwards,
    // gives "5 anim 255 1 0". The numbers come from the order of ActionKind, so renumbering that
    // enum changes the expected strings.
    std::vector<std::string> queue(Object* actor)
    {
        std::vector<std::string> out;
        for (const ActorAction& one : state(actor).actions) {
            std::string line = std::to_string(static_cast<int>(one.kind)) + " " + std::string(one.text);
            if (one.kind == ActionKind::PlayRepeated)
                line += " " + std::to_string(one.repeats) + " " + std::to_string(one.backwards) + " " +
                        std::to_string(one.mapName);
            // A hold has no text, which leaves two spaces in a row, as in "17  1".
            if (one.kind == ActionKind::Hold) line += " " + std::to_string(one.release);
            if (one.kind == ActionKind::WalkAnimation) line += " " + std::to_string(one.x) + " " + std::to_string(one.useSpeed);
            out.push_back(line);
        }
        return out;
    }

private:
    // Each object gets a class of its own, named after it, so that two actors can declare the same
    // variable with different types.
    Object* actor(std::string_view name, TypeKind angle, TypeKind outside)
    {
        Class* cls = makeClass(std::string(name) + "_class", {{"x", TypeKind::Float},
                                                              {"y", TypeKind::Float},
                                                              {"z", TypeKind::Float},
                                                              {"angle", angle},
                                                              {"outside_party", outside},
                                                              {"mesh", TypeKind::String}});
        return make(name, HostKind::Actor, cls);
    }
    Object* item(std::string_view name, HostKind kind)
    {
        // use_anim is declared as Other because the lantern stores a text in it and the pouch an
        // int.
        Class* cls = makeClass(std::string(name) + "_class", {{"owner", TypeKind::String},
                                                              {"place", TypeKind::Int},
                                                              {"kind", TypeKind::Int},
                                                              {"classic_id", TypeKind::Int},
                                                              {"count", TypeKind::Int},
                                                              {"two_handed", TypeKind::Int},
                                                              {"use_anim", TypeKind::Other},
                                                              {"mesh", TypeKind::String}});
        return make(name, kind, cls);
    }
    // Stacks made here agree in kind and classic id, so only the owner decides whether ASSIGN_ITEM
    // finds one to merge with.
    Object* stack(std::string_view name, std::string_view owner, int32_t count)
    {
        Object* object = item(name, HostKind::Item);
        set(*object, "owner", Value::ofString(owner));
        set(*object, "kind", Value::ofInt(10));
        set(*object, "classic_id", Value::ofInt(5));
        set(*object, "count", Value::ofInt(count));
        return object;
    }
    Object* activeAnim(std::string_view name, TypeKind kind)
    {
        Class* cls = makeClass(std::string(name) + "_class", {{"state", kind}, {"pos_x", kind}, {"pos_y", kind}});
        return make(name, HostKind::ActiveAnim, cls);
    }
};

using Arg = ScriptletArg;
Arg word(std::string text) { return SceneHarness::word(std::move(text)); }
Arg num(float value) { return SceneHarness::number(value); }

struct Command {
    std::string name;
    std::vector<Arg> args;
};

// One row of the table. The label is shown with a failure, before prepares the World, the commands
// run in order and check looks at the result.
struct Case {
    std::string_view label;
    std::function<void(SceneWorld&)> before;
    std::vector<Command> commands;
    std::function<void(SceneWorld&)> check;
};

// Makes the current level an object of class "combatlevel". It has to run before the commands,
// because WEAPON then picks animation sets 7 and 8 where it otherwise picks 0 and 1.
void makeCombatLevel(SceneWorld& w)
{
    w.world.currentLevel = w.make("level", HostKind::Level, w.makeClass("combatlevel"));
}

// Every command must report success, also in the cases that expect nothing to happen: a missing
// object, point or function is no error to a scene.
TEST(SceneCommands, EdgeCases)
{
    const auto none = [](SceneWorld&) {};
    const std::vector<Case> cases = {
        {"PLACE with two arguments clears the second grid",
         [](SceneWorld& w) { w.state(w.hero).walk.secondGrid = 1; },
         {{"PLACE", {word("hero"), word("gate")}}},
         [](SceneWorld& w) {
             // The grid was set to 1 beforehand, so the 0 can only come from the command. With -1
             // as third argument the same 1 has to survive.
             EXPECT_EQ(w.state(w.hero).walk.secondGrid, 0);
             EXPECT_EQ(w.state(w.hero).placed, 1);
             // PLACE writes the point's angle as it is, negative here; only the queued walk wraps
             // it.
             EXPECT_FLOAT_EQ(SceneWorld::number(*w.hero, "angle"), -std::numbers::pi_v<float> / 2);
         }},
        {"PLACE with -1 keeps the second grid",
         [](SceneWorld& w) { w.state(w.hero).walk.secondGrid = 1; },
         {{"PLACE", {word("hero"), word("gate"), num(-1)}}},
         [](SceneWorld& w) { EXPECT_EQ(w.state(w.hero).walk.secondGrid, 1); }},
        {"PLACE with 2 sets the second grid",
         none,
         {{"PLACE", {word("hero"), word("GATE"), num(2)}}},
         [](SceneWorld& w) { EXPECT_EQ(w.state(w.hero).walk.secondGrid, 1); }},
        {"PLACE truncates the angle into an int variable",
         none,
         {{"PLACE", {word("sentry"), word("gate")}}},
         [](SceneWorld& w) { EXPECT_EQ(SceneWorld::slot(*w.sentry, "angle")->value.toInt(), -1); }},
        {"PLACE at a point that does not exist does nothing",
         none,
         {{"PLACE", {word("hero"), word("nowhere")}}},
         [](SceneWorld& w) { EXPECT_EQ(w.state(w.hero).placed, 0); }},
        {"WALKTO while skipping places at once and queues nothing",
         [](SceneWorld& w) {
             // Being busy would keep a queued walk in the queue, so an empty queue afterwards
             // shows that none was added.
             w.busy(w.hero);
             w.scriptlet().skipRequested = 1;
         },
         {{"WALKTO", {word("hero"), word("road")}}},
         [](SceneWorld& w) {
             EXPECT_EQ(w.state(w.hero).placed, 1);
             EXPECT_TRUE(w.queue(w.hero).empty());
             // The skip also ends the wait of 1000 ticks that busy had set.
             EXPECT_EQ(w.state(w.hero).waitTicks, 0u);
             // The angle 7 is written unwrapped, unlike the turn a normal WALKTO queues.
             EXPECT_FLOAT_EQ(SceneWorld::number(*w.hero, "angle"), 7.0f);
         }},
        {"WALKTO queues the walk and the angle brought into [0, 2 pi)",
         [](SceneWorld& w) { w.busy(w.hero); },
         {{"WALKTO", {word("hero"), word("gate")}}},
         [](SceneWorld& w) {
             // Stops this check if an action is missing, since the lines below index both.
             ASSERT_EQ(w.state(w.hero).actions.size(), 2u);
             EXPECT_EQ(w.state(w.hero).actions[0].kind, ActionKind::WalkTo);
             EXPECT_FLOAT_EQ(w.state(w.hero).actions[0].x, 320.0f);
             EXPECT_EQ(w.state(w.hero).actions[1].kind, ActionKind::Turn);
             // -pi/2 plus 2 pi is 3 pi/2, about 4.71.
             EXPECT_NEAR(w.state(w.hero).actions[1].x, 3 * std::numbers::pi_v<float> / 2, 1e-5f);
         }},
        {"ANIMATION counts: 0 plays once, 300 plays 255 times; SYSTEMANIMATION 4, but once with four arguments",
         [](SceneWorld& w) { w.busy(w.hero); },
         {{"ANIMATION", {word("hero"), word("anim"), num(0)}},
          {"ANIMATION", {word("hero"), word("anim"), num(300), num(1)}},
          {"SYSTEMANIMATION", {word("hero"), word("anim"), num(4)}},
          {"SYSTEMANIMATION", {word("hero"), word("anim"), num(4), word("x")}},
          {"SYSTEMANIMATION", {word("hero"), num(4)}}},
         [](SceneWorld& w) {
             // Five commands leave four entries, because a number in place of the animation name
             // queues nothing. After the name come repeats, backwards and mapName: 0 becomes 1
             // repeat, 300 is cut to 255 and its fourth argument sets backwards. SYSTEMANIMATION
             // sets mapName and takes 4 repeats, but falls back to 1 when a fourth argument
             // follows.
             EXPECT_EQ(w.queue(w.hero), (std::vector<std::string>{"5 anim 1 0 0", "5 anim 255 1 0", "5 anim 4 0 1",
                                                                  "5 anim 1 0 1"}));
         }},
        {"The animation commands do nothing while skipping",
         [](SceneWorld& w) {
             w.busy(w.hero);
             w.scriptlet().skipRequested = 1;
         },
         {{"ANIMATION", {word("hero"), word("anim")}},
          {"SYSTEMANIMATION", {word("hero"), word("anim")}},
          {"USEANIMATION", {word("hero"), word("lantern")}},
          {"ACTOR_GOINDOWN", {word("hero"), num(10), num(50)}}},
         [](SceneWorld& w) {
             EXPECT_TRUE(w.queue(w.hero).empty());
             // Without the skip ACTOR_GOINDOWN would leave wait kind 7 here.
             EXPECT_EQ(w.scriptlet().waitKind, 0);
         }},
        {"USEANIMATION queues the item's use_anim text, n/a for an int",
         [](SceneWorld& w) { w.busy(w.hero); },
         {{"USEANIMATION", {word("hero"), word("lantern")}},
          {"USEANIMATION", {word("hero"), word("pouch")}},
          {"USEANIMATION", {word("hero"), word("door")}}},
         [](SceneWorld& w) {
             // The door is no item, so the third command adds nothing. The pouch holds the int 3,
             // which is not a text and gives "n/a".
             EXPECT_EQ(w.queue(w.hero), (std::vector<std::string>{"5 lift 1 0 1", "5 n/a 1 0 1"}));
         }},
        {"WEAPON sets the states and two-handedness by argument count",
         none,
         {{"WEAPON", {word("hero"), word("mesh")}}},
         [](SceneWorld& w) {
             EXPECT_EQ(w.state(w.hero).animationSet, 0);
             EXPECT_EQ(w.hero->host->heldWeapon.twoHanded, 0);
             EXPECT_EQ(w.hero->host->heldWeapon.mesh, "mesh");
             EXPECT_EQ(w.hero->host->heldWeapon.shown, 1);
         }},
        {"WEAPON with a third argument of any value is two-handed",
         none,
         {{"WEAPON", {word("hero"), word("mesh"), num(0)}}},
         [](SceneWorld& w) {
             // The third argument is 0 and still counts; its presence decides, not its value.
             EXPECT_EQ(w.state(w.hero).animationSet, 1);
             EXPECT_EQ(w.hero->host->heldWeapon.twoHanded, 1);
         }},
        {"WEAPON without a mesh clears the weapon",
         none,
         {{"WEAPON", {word("hero"), word("mesh"), num(0)}}, {"WEAPON", {word("hero")}}},
         [](SceneWorld& w) {
             // The first command had set 1 and shown a mesh, so these checks see the second one
             // undo it.
             EXPECT_EQ(w.state(w.hero).animationSet, 0);
             EXPECT_EQ(w.hero->host->heldWeapon.shown, 0);
             EXPECT_EQ(w.hero->host->heldWeapon.mesh, "");
         }},
        {"WEAPON on a combat level uses states 7 and 8",
         makeCombatLevel,
         {{"WEAPON", {word("hero"), word("mesh")}}, {"WEAPON", {word("sentry"), word("mesh"), num(1)}}},
         [](SceneWorld& w) {
             // Hero's command has two arguments and gives 7, sentry's has three and gives 8.
             EXPECT_EQ(w.state(w.hero).animationSet, 7);
             EXPECT_EQ(w.state(w.sentry).animationSet, 8);
         }},
        {"ACTORSETSTATE clamps to 0..9 and clears the forced idle",
         [](SceneWorld& w) { w.state(w.sentry).forcedIdle = "sit"; },
         {{"ACTORSETSTATE", {word("hero"), num(12)}}, {"ACTORSETSTATE", {word("sentry"), num(-3)}}},
         [](SceneWorld& w) {
             // 12 is cut to 9 and -3 raised to 0.
             EXPECT_EQ(w.state(w.hero).animationSet, 9);
             EXPECT_EQ(w.state(w.sentry).animationSet, 0);
             EXPECT_EQ(w.state(w.sentry).forcedIdle, "");
         }},
        {"ASSIGN_ITEM of a stack to a holder with one merges the counts and removes the given stack",
         none,
         {{"ASSIGN_ITEM", {word("hero"), word("ammo2")}}},
         [](SceneWorld& w) {
             // Hero's own stack of 3 takes in the 4 and stays; the stack that was named goes.
             EXPECT_EQ(SceneWorld::number(*w.ammo1, "count"), 7.0f);
             // Bit 0 of deleted marks a removed object.
             EXPECT_EQ(w.ammo2->host->deleted & 1, 1);
             EXPECT_EQ(w.ammo2->enabled, 0);
         }},
        {"ASSIGN_ITEM of a stack to a holder without one gives it and puts it in the backpack",
         none,
         {{"ASSIGN_ITEM", {word("sentry"), word("ammo2")}}},
         [](SceneWorld& w) {
             EXPECT_EQ(SceneWorld::text(*w.ammo2, "owner"), "sentry");
             EXPECT_EQ(SceneWorld::number(*w.ammo2, "place"), 1.0f);
             // Hero's stack must not be merged, because the search looks only at what the new
             // holder owns.
             EXPECT_EQ(SceneWorld::number(*w.ammo1, "count"), 3.0f);
             EXPECT_EQ(w.ammo2->enabled, 1);
         }},
        {"ASSIGN_ITEM of a stack nobody holds to nobody finds another unowned stack only",
         [](SceneWorld& w) { SceneWorld::set(*w.ammo1, "owner", Value::ofString("")); },
         {{"ASSIGN_ITEM", {word(""), word("ammo2")}}},
         [](SceneWorld& w) { EXPECT_EQ(SceneWorld::number(*w.ammo1, "count"), 7.0f); }},
        {"IMPULSEOBJECT toggles a closed door open and an open one closed; mode 2 only opens",
         [](SceneWorld& w) { SceneWorld::set(*w.gate, "state", Value::ofFloat(2.0f)); },
         {{"IMPULSEOBJECT", {word("door"), num(0)}},
          {"IMPULSEOBJECT", {word("gate"), num(2)}},
          {"IMPULSEOBJECT", {word("hero"), num(0)}}},
         [](SceneWorld& w) {
             // The int state goes to 1. The gate was already at 2, where mode 2 leaves it, and the
             // command on hero, who is no door, only has to succeed.
             EXPECT_EQ(SceneWorld::slot(*w.door, "state")->value.toInt(), 1);
             EXPECT_EQ(SceneWorld::number(*w.gate, "state"), 2.0f);
         }},
        {"IMPULSEOBJECT on an open door starts closing, a float state as 3.0",
         [](SceneWorld& w) { SceneWorld::set(*w.gate, "state", Value::ofFloat(2.0f)); },
         {{"IMPULSEOBJECT", {word("gate"), num(0)}}},
         [](SceneWorld& w) {
             // The state goes from 2 to 3 and must remain a float, since the write follows the
             // variable's type.
             EXPECT_TRUE(SceneWorld::slot(*w.gate, "state")->value.isFloat());
             EXPECT_EQ(SceneWorld::number(*w.gate, "state"), 3.0f);
         }},
        {"ABA_MOVE to the current position starts no move; elsewhere it does",
         [](SceneWorld& w) { SceneWorld::set(*w.door, "pos_x", Value::ofInt(10)); },
         {{"ABA_MOVE", {word("door"), num(10.5f), num(0), num(3)}}, {"ABA_MOVE", {word("gate"), num(3), num(4), num(2)}}},
         [](SceneWorld& w) {
             // The target 10.5 counts as 10, which is where the door already stands, so there is
             // nothing to move.
             EXPECT_EQ(w.door->host->scriptedMove.active, 0);
             const ScriptedMove& move = w.gate->host->scriptedMove;
             EXPECT_EQ(move.active, 1);
             EXPECT_EQ(move.endX, 3);
             // From 0, 0 to 3, 4 the distance is 5, and a speed of 2 makes each step 2 / 5 = 0.4
             // of the way. Progress is also 0.4, so the command has already taken the first step.
             EXPECT_FLOAT_EQ(move.step, 0.4f);
             EXPECT_FLOAT_EQ(move.progress, 0.4f);
         }},
        {"ABA_POS writes the position and ends the move; ABA_STATE the state",
         [](SceneWorld& w) { w.door->host->scriptedMove.active = 1; },
         {{"ABA_POS", {word("door"), num(5), num(6.9f)}}, {"ABA_STATE", {word("gate"), num(2)}}},
         [](SceneWorld& w) {
             // 6.9 is truncated to 6 in the int variable.
             EXPECT_EQ(SceneWorld::slot(*w.door, "pos_y")->value.toInt(), 6);
             EXPECT_EQ(w.door->host->scriptedMove.active, 0);
             EXPECT_EQ(SceneWorld::number(*w.gate, "state"), 2.0f);
         }},
        {"DISABLEOBJECT disables without a second argument, enables with 0; DELETEOBJECT removes",
         none,
         {{"DISABLEOBJECT", {word("lamp")}}, {"DISABLEOBJECT", {word("door"), num(0)}}, {"DELETEOBJECT", {word("crate")}}},
         [](SceneWorld& w) {
             EXPECT_EQ(w.world.runtime.findObject("lamp")->enabled, 0);
             EXPECT_EQ(w.door->enabled, 1);
             // A deleted object can still be found by name; only its enabled state and the deleted
             // bit tell that it is gone.
             EXPECT_EQ(w.world.runtime.findObject("crate")->enabled, 0);
             EXPECT_EQ(w.world.runtime.findObject("crate")->host->deleted & 1, 1);
         }},
        {"ROCKET looks up attack kind 1024 and queues the explosion at the target",
         none,
         {{"ROCKET", {word("hero"), num(10), num(20), num(0)}}},
         [](SceneWorld& w) {
             // Without a weapon argument the attack kind is 1024 and the speed factor 1.
             EXPECT_EQ(w.effects.calls, (std::vector<std::string>{"rocket hero 1024 1.000000"}));
             ASSERT_EQ(w.world.tickEffects.explosions.size(), 1u);
             EXPECT_EQ(w.world.tickEffects.explosions[0].id, 40);
             EXPECT_EQ(w.world.tickEffects.explosions[0].y, 20.0f);
         }},
        {"ROCKET with a weapon that names no entity looks up kind -1, which launches nothing",
         none,
         {{"ROCKET", {word("hero"), num(10), num(20), num(0), word("nothing")}},
          {"ROCKET", {word("hero"), num(10), num(20), num(0), num(3e10f)}}},
         [](SceneWorld& w) {
             // An unknown name gives -1. The number 3e10 does not fit into 32 bits and has to
             // become the smallest int, -2147483648. The recorder answers 0 to both, so no
             // explosion is queued.
             EXPECT_EQ(w.effects.calls,
                       (std::vector<std::string>{"rocket hero -1 1.000000", "rocket hero -2147483648 1.000000"}));
             EXPECT_TRUE(w.world.tickEffects.explosions.empty());
         }},
        {"FX_WEAPON picks 1023 for a non-zero kind and 49 for 0; VOLTAGE starts the fixed effect",
         none,
         {{"FX_WEAPON", {word("hero"), num(1)}}, {"FX_WEAPON", {word("hero")}}, {"VOLTAGE", {word("sentry")}}},
         [](SceneWorld& w) {
             // A missing kind counts as 0 and gives 49.
             EXPECT_EQ(w.effects.calls, (std::vector<std::string>{"kind hero 1023", "kind hero 49", "fixed sentry"}));
         }},
        {"ATTACK shows the hand item and plays the two-handed attack",
         [](SceneWorld& w) { w.busy(w.hero); },
         {{"ATTACK", {word("hero")}}, {"ATTACK", {word("sentry")}}},
         [](SceneWorld& w) {
             EXPECT_EQ(w.hero->host->heldWeapon.mesh, "axe_mesh");
             EXPECT_EQ(w.hero->host->heldWeapon.twoHanded, 1);
             EXPECT_EQ(w.state(w.hero).animationSet, 1);
             // The animation is queued with one repeat, forwards, and stays visible because hero
             // is busy.
             EXPECT_EQ(w.queue(w.hero), (std::vector<std::string>{"5 attack_sniper 1 0 0"}));
             EXPECT_EQ(w.sentry->host->heldWeapon.shown, 0);
         }},
        {"IDLE_ON and IDLE_OFF need a text actor; WALK_ANIMATION a positive speed",
         [](SceneWorld& w) { w.busy(w.hero); },
         {{"IDLE_ON", {word("hero")}},
          {"IDLE_OFF", {word("hero")}},
          {"IDLE_ON", {num(1)}},
          {"WALK_ANIMATION", {word("hero"), word("sneak"), num(80)}},
          {"WALK_ANIMATION", {word("hero"), word("run"), num(-5)}},
          {"IDLE_ANIMATION", {word("hero"), word("sit")}}},
         [](SceneWorld& w) {
             // Six commands leave five entries, as IDLE_ON with a number for an actor is ignored.
             // The speed is divided by 100, so 80 gives 0.8 with the speed in use; -5 gives 0 and
             // leaves useSpeed at 0.
             EXPECT_EQ(w.queue(w.hero), (std::vector<std::string>{"17  1", "17  0", "7 sneak 0.800000 1",
                                                                  "7 run 0.000000 0", "6 sit"}));
         }},
        {"FAST_ANIMATION empties the queue and plays at once without a blend",
         [](SceneWorld& w) {
             w.busy(w.hero);
             // Gives hero a running animation, so that there is something a new one could blend
             // from.
             actorAnim::playAnim(w.state(w.hero), "stand", true, false);
         },
         {{"IDLE_ON", {word("hero")}}, {"FAST_ANIMATION", {word("hero"), word("jump")}}},
         [](SceneWorld& w) {
             // IDLE_ON had queued a hold that the busy actor could not start, so the emptiness is
             // the work of FAST_ANIMATION.
             EXPECT_TRUE(w.queue(w.hero).empty());
             EXPECT_EQ(w.state(w.hero).blendCounter, 0u);
             EXPECT_EQ(w.state(w.hero).animationName, "jump");
         }},
        {"ACTOR_GOINDOWN waits on the actor's height, the speed at least 0.01",
         none,
         {{"ACTOR_GOINDOWN", {word("hero"), num(10), num(0)}}},
         [](SceneWorld& w) {
             // The wait is kept in the scriptlet rather than in the actor's queue. The given speed
             // of 0 is raised to 0.01.
             EXPECT_EQ(w.scriptlet().waitKind, 7);
             EXPECT_EQ(w.scriptlet().waitObject, w.hero);
             EXPECT_EQ(w.scriptlet().waitHeight, 10.0f);
             EXPECT_EQ(w.scriptlet().waitSpeed, 0.01f);
         }},
        {"SETHERO takes the actor in or out of the party through outside_party",
         none,
         {{"SETHERO", {word("sentry"), num(1)}}, {"SETHERO", {word("hero"), num(0)}}},
         [](SceneWorld& w) {
             // Membership is kept in three places that must agree: bit 0 of heroFlags, the host's
             // hero field, and outside_party, which is its opposite. Sentry's variable is a float
             // and hero's an int.
             EXPECT_EQ(w.sentry->host->heroFlags & 1, 1);
             EXPECT_EQ(w.sentry->host->hero, 1);
             EXPECT_EQ(SceneWorld::number(*w.sentry, "outside_party"), 0.0f);
             EXPECT_EQ(w.hero->host->heroFlags & 1, 0);
             EXPECT_EQ(SceneWorld::number(*w.hero, "outside_party"), 1.0f);
         }},
        {"STOP_HEROES empties the heroes' paths and plays the look animation",
         [](SceneWorld& w) {
             w.state(w.hero).pathLength = 3;
             w.state(w.sentry).pathLength = 3;
         },
         {{"STOP_HEROES", {}}},
         [](SceneWorld& w) {
             EXPECT_EQ(w.state(w.hero).pathLength, 0u);
             EXPECT_EQ(w.state(w.hero).walk.lastHandled, ActorWalk::kNoPoint);
             EXPECT_EQ(w.state(w.hero).animationName, "fightlook");
             // Sentry had the same path length but is no hero, so his path stays.
             EXPECT_EQ(w.state(w.sentry).pathLength, 3u);
         }},
        {"ACTOR_MORPH hands its names to the morph",
         none,
         {{"ACTOR_MORPH", {word("sentry"), word("wolf"), word("wolf_mesh"), word("howl")}},
          {"ACTOR_MORPH", {word("door"), word("wolf")}}},
         [](SceneWorld& w) { EXPECT_EQ(w.morphs.calls, (std::vector<std::string>{"sentry wolf wolf_mesh howl"})); }},
        {"Missing objects and functions do nothing",
         none,
         {{"GO_RUNFUN", {word("crate"), word("Open")}},
          {"GO_RUNFUN", {word("nobody"), word("Open")}},
          {"ASSIGN_ITEM", {word("hero"), word("nothing")}},
          {"WALKTO", {word("door"), word("gate")}},
          {"WALK_ON_SCENERY_TRACK", {word("hero"), word("track")}}},
         [](SceneWorld& w) {
             EXPECT_EQ(w.state(w.hero).placed, 0);
             EXPECT_EQ(w.door->host->actor.actions.size(), 0u);
         }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.label);
        // A new World for each case, so nothing a case changes can reach the next.
        SceneWorld w;
        one.before(w);
        // A command that fails ends the whole test here, and the cases after it are not run.
        for (const Command& command : one.commands) ASSERT_TRUE(w.run(command.name, command.args).ok());
        one.check(w);
    }
}

// Every object's engine state and the variables the commands write, with
// the scene's wait, the explosions and what the effects and morphs were asked.
std::string describe(SceneWorld& w)
{
    std::string out;
    // A missing variable prints as "-", so one list of names serves for actors, items and doors.
    // Numbers print as floats, so an int 1 and a float 1 look the same in the description.
    const auto var = [](const Object& object, std::string_view name) -> std::string {
        const VarSlot* found = SceneWorld::slot(object, name);
        if (!found) return "-";
        return found->value.isString() ? std::string(found->value.asString()) : std::to_string(found->value.toFloat());
    };
    // Both Worlds are built by the same constructor and create their objects in the same order, so
    // the lines of two descriptions match up.
    for (Object* object : w.world.runtime.objects) {
        out += std::string(object->name) + ": enabled " + std::to_string(object->enabled);
        if (const Host* host = object->host) {
            const ActorState& state = host->actor;
            out += " deleted " + std::to_string(host->deleted) + " hero " + std::to_string(host->heroFlags) + "/" +
                   std::to_string(host->hero) + " weapon " + std::string(host->heldWeapon.mesh) + "/" +
                   std::to_string(host->heldWeapon.twoHanded) + "/" + std::to_string(host->heldWeapon.shown) +
                   " set " + std::to_string(state.animationSet) + " anim " + std::string(state.animationName) +
                   " idle " + std::string(state.forcedIdle) + " placed " + std::to_string(state.placed) + " grid " +
                   std::to_string(state.walk.secondGrid) + " path " + std::to_string(state.pathLength) + " move " +
                   std::to_string(host->scriptedMove.active) + "/" + std::to_string(host->scriptedMove.step);
            // Stays within the host check, because queue reads the actor state through the host
            // without testing it.
            for (const std::string& action : w.queue(object)) out += " [" + action + "]";
        }
        for (std::string_view name : {"x", "y", "angle", "outside_party", "owner", "place", "count", "state", "pos_x", "pos_y"})
            out += " " + std::string(name) + "=" + var(*object, name);
        out += "\n";
    }
    const Scriptlet& scene = w.scriptlet();
    // The object waited on is not printed, as its address would differ between two equal Worlds.
    out += "wait " + std::to_string(scene.waitKind) + " " + std::to_string(scene.waitHeight) + " " +
           std::to_string(scene.waitSpeed) + "\n";
    for (const ExplosionRequest& blast : w.world.tickEffects.explosions)
        out += "blast " + std::to_string(blast.id) + " " + std::to_string(blast.x) + "\n";
    for (const std::string& call : w.effects.calls) out += call + "\n";
    for (const std::string& call : w.morphs.calls) out += "morph " + call + "\n";
    return out;
}

// Runs the commands one after another without ticking the World, so queued actions and the last
// wait are still there to be described. A failed command returns from this function only; the
// calling test goes on to its comparison.
void runScene(SceneWorld& w, const ScriptletFile& file)
{
    // Replaces the points from the constructor with the file's own. This comes before the
    // commands, which look their points up by name.
    w.world.play.scriptlet.points = file.points;
    w.world.play.scriptlet.active = 1;
    w.world.play.scriptlet.name = "actors";
    for (const ScriptletCommand& command : file.commands)
        ASSERT_TRUE(classic::runCommand(w.world, w.world.play.scriptlet, command).ok()) << command.name;
}

// Reads the scene in both forms into the same kind of scriptlet file, runs each in a World of its
// own and compares the descriptions.
TEST(SceneCommands, AProjectBlockGivesTheSameWorldAsItsClassicTwin)
{
    const std::string classicText = fixtures::actorSceneScriptlet();
    // The classic text holds the commands, a zero byte and then the points, so the fixture must
    // contain that byte.
    const size_t split = classicText.find('\0');
    Result<std::vector<ScriptletCommand>> commands = scriptlets::parseCommands(std::string_view(classicText).substr(0, split));
    Result<std::vector<ScriptletPoint>> points = scriptlets::parsePoints(std::string_view(classicText).substr(split + 1));
    ASSERT_TRUE(commands.ok() && points.ok());
    const ScriptletFile classicFile{std::move(*commands), std::move(*points), false};
    // Both forms must give 30 commands, so a parser that drops some is caught here and not only
    // through its effect on the World.
    ASSERT_EQ(classicFile.commands.size(), 30u);

    // The parser gets this arena for the module, so it must live until the block has been turned
    // into a scene.
    std::pmr::monotonic_buffer_resource arena;
    ParseDiagnostic diagnostic;
    const Result<Module*> module = parseModule(arena, fixtures::actorSceneBlock(), "actors.qms", diagnostic);
    ASSERT_TRUE(module.ok()) << diagnostic.message;
    // Takes the first block of the first declaration, so the fixture has to begin with the scene.
    const Block& block = *(*module)->decls.begin()[0].blocks.begin();
    // Hands every text through unchanged, so the names in the block must already be those of the
    // classic scene.
    const auto asIs = [](std::string_view text) -> Result<std::string> { return std::string(text); };
    const Result<ScriptletFile> projectFile = classic::sceneFromBlock(block, asIs);
    ASSERT_TRUE(projectFile.ok());
    ASSERT_EQ(projectFile->commands.size(), 30u);

    SceneWorld classicWorld;
    SceneWorld projectWorld;
    runScene(classicWorld, classicFile);
    runScene(projectWorld, *projectFile);
    const std::string seen = describe(classicWorld);
    // Two scenes that both did nothing would also be equal, which is why the checks below look for
    // real changes in the classic World.
    EXPECT_EQ(describe(projectWorld), seen);
    // The scene acted: the door opens, the stack merged, the rocket flies.
    EXPECT_EQ(SceneWorld::slot(*classicWorld.door, "state")->value.toInt(), 1);
    // The stacks of 3 and 4 have become one of 7.
    EXPECT_EQ(SceneWorld::number(*classicWorld.ammo1, "count"), 7.0f);
    EXPECT_EQ(classicWorld.world.tickEffects.explosions.size(), 1u);
    // The wait of ACTOR_GOINDOWN is still pending, since no tick has run to end it.
    EXPECT_EQ(classicWorld.scriptlet().waitKind, 7);
}

} // namespace
} // namespace qm
