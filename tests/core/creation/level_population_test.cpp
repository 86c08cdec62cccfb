// The party arriving in a level: carried objects found or made, their state
// and component values laid back, subscriptions re-made, new heroes put
// beside the leader, roles settled and stale belongings removed; and the
// actor lookup with its count of missing names.
#include "core/battle_scene.h"
#include "core/block_world.h"
#include "core/world_harness.h"

#include "core/classes/block_objects.h"
#include "core/creation/level_population.h"
#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qm {
namespace {

using testing::BattleScene;
using testing::BlockWorld;
using testing::WorldHarness;

// Reads the count without adding an entry, so a check for 0 does not change the size of the map
// that is tested afterwards.
uint32_t missingCount(const World& world, std::string_view name)
{
    const auto found = world.missingNames.find(name);
    return found == world.missingNames.end() ? 0 : found->second;
}

// A miss is counted only when no object at all has the name. A disabled actor or an object of
// another kind gives a null actor too, but leaves the count alone.
TEST(FindActor, OnlyEnabledActorsAndOnlyUnknownNamesCounted)
{
    struct Case {
        std::string_view asked;
        bool found;
        uint32_t counted;
    };
    const Case cases[] = {
        {"Bob", true, 0},
        {"BOB", true, 0},      // names ignore ASCII case
        {"sleeper", false, 0},  // disabled: none, not counted
        {"chest", false, 0},    // not an actor: none, not counted
        {"nobody", false, 1},
    };
    // One harness serves all the cases, so counts carry over: "nobody" is at 1 after the loop and
    // the extra lookup below brings it to 2.
    WorldHarness harness;
    harness.make("Bob", HostKind::Actor);
    harness.make("sleeper", HostKind::Actor)->enabled = 0;
    harness.make("chest", HostKind::Item);
    for (const Case& c : cases) {
        const Result<Object*> actor = world::findActor(harness.world, c.asked);
        ASSERT_TRUE(actor.ok()) << c.asked;
        EXPECT_EQ(*actor != nullptr, c.found) << c.asked;
        if (c.found) {
            // The name is the stored one even when "BOB" was asked for, which shows that both
            // spellings reach the same object.
            EXPECT_EQ((*actor)->name, "Bob");
        }
        EXPECT_EQ(missingCount(harness.world, c.asked), c.counted) << c.asked;
    }
    // Each miss counts once more under the one kept copy of the name.
    const std::string asked = "nobody";
    ASSERT_TRUE(world::findActor(harness.world, asked).ok());
    EXPECT_EQ(missingCount(harness.world, "nobody"), 2u);
    EXPECT_EQ(harness.world.missingNames.size(), 1u);
}

// The bits in before are deliberately stale in many rows, so the result has to come from the party
// flag and the side rather than from what was set earlier.
struct Fighter {
    std::string_view name;
    bool hero = false;                  // a party hero
    std::optional<BattleSide> side;     // a fighter of the battle on this side
    uint8_t before = 0;                 // role bits
    uint8_t after = 0;
};

TEST(SyncRoles, FromThePartyAndTheBattleSides)
{
    constexpr uint8_t both = kRoleHero | kRoleEnemy;
    struct Case {
        std::string_view name;
        std::optional<BattlePhase> phase;  // none: no battle
        std::vector<Fighter> fighters;
    };
    // During a battle a party hero keeps Hero whatever the side, so one on the enemy side gets
    // both bits. Others take their bit from the side: Hero or Enemy, and none for Neutral,
    // Civilian or no side.
    const std::vector<Case> cases = {
        {"NoBattle",
         std::nullopt,
         {{"hero", true, std::nullopt, kRoleEnemy, kRoleHero},
          {"guard", false, std::nullopt, both, 0}}},
        {"HeroTurn",
         BattlePhase::Player,
         {{"hero", true, BattleSide::Hero, kRoleEnemy, kRoleHero},
          {"traitor", true, BattleSide::Enemy, 0, both},
          {"ally", false, BattleSide::Hero, kRoleEnemy, kRoleHero},
          {"orc", false, BattleSide::Enemy, kRoleHero, kRoleEnemy},
          {"cat", false, BattleSide::Neutral, both, 0},
          {"farmer", false, BattleSide::Civilian, kRoleHero, 0},
          {"rock", false, std::nullopt, kRoleEnemy, 0}}},
        // A battle won or lost counts as none: Enemy is taken from everyone.
        {"Won",
         BattlePhase::Won,
         {{"hero", true, BattleSide::Hero, 0, kRoleHero},
          {"traitor", true, BattleSide::Enemy, both, kRoleHero},
          {"ally", false, BattleSide::Hero, kRoleEnemy, 0},
          {"orc", false, BattleSide::Enemy, both, 0}}},
        {"Lost",
         BattlePhase::Lost,
         {{"hero", true, BattleSide::Hero, 0, kRoleHero}, {"orc", false, BattleSide::Enemy, kRoleEnemy, 0}}},
    };
    for (const Case& c : cases) {
        BattleScene scene;
        std::vector<Object*> objects;
        for (const Fighter& f : c.fighters) {
            // The party flag is written into the class record from which the harness makes the
            // object, before any role is settled.
            Object* object = scene.harness.make(f.name, HostKind::Actor, nullptr,
                                                [&](ClassRecord& record) { record.heroFlags = f.hero ? 1 : 0; });
            object->roleBits = f.before;
            objects.push_back(object);
        }
        if (c.phase) {
            scene.startBattle();
            // The phase is set after the battle has started, so that the case's own phase is the
            // one syncRoles sees.
            scene.world.battle.phase = *c.phase;
            // An object without a side never becomes a fighter, which is how "rock" stands in the
            // level without taking part in the battle.
            for (size_t i = 0; i < objects.size(); ++i)
                if (c.fighters[i].side) scene.fighter(*objects[i], *c.fighters[i].side, 0, 0);
        }
        // Without a battle a null pointer is passed, and the party flag alone then decides the
        // roles.
        ASSERT_EQ(world::syncRoles(scene.world, c.phase ? &scene.world.battle : nullptr).error(), Error::None) << c.name;
        for (size_t i = 0; i < objects.size(); ++i)
            EXPECT_EQ(objects[i]->roleBits, c.fighters[i].after) << c.name << " " << c.fighters[i].name;
    }
}


// Each call appends to the same string, a loss with a leading "-", so the text records both which
// changes were told and in what order.
constexpr std::string_view kRoleNotes = R"(component Note for fighter {
    var string seen;
    fn OnRoleGained(role) { seen += role + " "; }
    fn OnRoleLost(role) { seen += "-" + role + " "; }
}
fighter scout { attach Note(); }
)";

TEST(SyncRoles, RolesChangeInOrderAndTellTheComponents)
{
    struct Case {
        std::string_view name;
        bool hero;
        std::optional<BattleSide> side;
        BattlePhase phase;
        uint8_t before;
        std::string_view seen;
    };
    constexpr uint8_t both = kRoleHero | kRoleEnemy;
    // Losses are told before gains, and Hero before Enemy within each group. A bit that stays is
    // not told: a party hero who starts with both and keeps Hero only reports "-Enemy ".
    const Case cases[] = {
        {"PartyOnTheEnemySide", true, BattleSide::Enemy, BattlePhase::Enemy, 0, "\"Hero Enemy \""},
        {"Party", true, BattleSide::Hero, BattlePhase::Player, both, "\"-Enemy \""},
        {"PartyAfterAWonBattle", true, BattleSide::Enemy, BattlePhase::Won, kRoleEnemy, "\"-Enemy Hero \""},
        {"AllyOfTheParty", false, BattleSide::Hero, BattlePhase::Player, kRoleEnemy, "\"-Enemy Hero \""},
        {"Enemy", false, BattleSide::Enemy, BattlePhase::Player, kRoleHero, "\"-Hero Enemy \""},
        {"EnemyAfterAWonBattle", false, BattleSide::Enemy, BattlePhase::Won, both, "\"-Hero -Enemy \""},
        {"Bystander", false, std::nullopt, BattlePhase::Player, both, "\"-Hero -Enemy \""},
    };
    for (const Case& c : cases) {
        BlockWorld project({{"n.qms", std::string(kRoleNotes)}});
        World& world = project.world;
        Object* scout = project.made("fighter scout");
        ASSERT_NE(scout, nullptr) << project.checkLog;
        ASSERT_EQ(scout->components.size(), 1u);
        scout->host->kind = HostKind::Actor;
        // The objects come from the project's blocks here, not from a class record, so the party
        // flag is written straight to the host.
        scout->host->heroFlags = c.hero ? 1 : 0;
        // Writing the bits directly tells no component anything, so "seen" is still empty when
        // syncRoles starts and holds only what that call reports.
        scout->roleBits = c.before;
        scout->rebuildTraitMask();
        // The battle is set up by hand because BlockWorld, unlike BattleScene, brings no helper
        // used here for it; a fighter is added only when the case has a side.
        world.battle.active = 1;
        world.battle.phase = c.phase;
        if (c.side) {
            BattleFighter fighter;
            fighter.object = scout;
            fighter.side = *c.side;
            world.battle.fighters.push_back(fighter);
        }
        log::Capture capture;
        ASSERT_EQ(world::syncRoles(world, &world.battle).error(), Error::None) << c.name;
        EXPECT_EQ(BlockWorld::var(*scout->components[0], "seen"), c.seen) << c.name << " " << capture.text();
    }
}

// A World a party arrives in: classes of carried objects known by name to
// the classic layer's stand-in, actors with positions and an angle, and
// items with a place and an owner.
class Arrival {
public:
    // The order of these members matters: the references point into the scene, and the classes are
    // made through the harness reference, so the scene has to be built first.
    BattleScene scene;
    World& world = scene.world;
    WorldHarness& harness = scene.harness;
    Class* actorClass = harness.makeClass("hero", {{"x", TypeKind::Float},
                                                   {"y", TypeKind::Float},
                                                   {"z", TypeKind::Float},
                                                   {"angle", TypeKind::Int},
                                                   {"hp", TypeKind::Int}});
    // The owner is declared with an open kind because the belongings test stores both text and a
    // number in it.
    Class* itemClass = harness.makeClass("thing", {{"place", TypeKind::Int}, {"owner", TypeKind::Other}});

    Arrival()
    {
        harness.classFiles["hero"] = actorClass;
        harness.classFiles["thing"] = itemClass;
    }

    // The extra function runs after the flag is set, so it can add to the record or override it.
    Object* actor(std::string_view name, uint8_t heroFlags, const std::function<void(ClassRecord&)>& fill = {})
    {
        return harness.make(name, HostKind::Actor, actorClass, [&](ClassRecord& record) {
            record.heroFlags = heroFlags;
            if (fill) fill(record);
        });
    }

    Object* item(std::string_view name, HostKind kind, int32_t place, Value owner)
    {
        Object* object = harness.make(name, kind, itemClass);
        // The lookups are dereferenced without a test, which holds because itemClass declares both
        // variables.
        object->varById(*names::intern("place"))->value = Value::ofInt(place);
        object->varById(*names::intern("owner"))->value = owner;
        return object;
    }

    // An actor standing on the picture point, at height 0.
    void standAt(Object& object, float pictureX, float pictureY)
    {
        // This is the inverse of what cellOf does with projectObject, so an actor put at a cell's
        // picture centre is found in that cell again.
        const WorldPoint at = projection::unproject(world.camera, pictureX, pictureY, 0.0f);
        objectVars::setPosition(object, at.x, at.y, at.z);
        // Setting the position only writes the coordinates; the flag is what makes the actor count
        // as standing in the level. A test that wants an actor not placed has to clear it after
        // this call.
        object.host->actor.placed = 1;
    }

    // May be called more than once on the same level, as the roles test does; an empty list still
    // runs the steps that follow the objects, such as settling roles.
    Status arrive(std::vector<CarriedObject> objects, std::vector<CarriedSubscription> subscriptions = {})
    {
        PartyCarry carry;
        carry.levelName = "town";
        carry.objects = std::move(objects);
        carry.subscriptions = std::move(subscriptions);
        return world::populateLevel(carry, world);
    }

    Object* find(std::string_view name) const { return world.runtime.findObject(name); }
};

// The two flags are separate: heroFlag says the object is in the party now, heroFlagSet that it
// came from a hero class. A record with 0 and 1 is therefore a hero who is outside the party.
CarriedObject carried(std::string_view name, uint8_t heroFlag, uint8_t heroFlagSet = 0, uint8_t removed = 0,
                      HostKind kind = HostKind::Actor, std::string_view className = "hero")
{
    CarriedObject object;
    object.name = name;
    object.className = className;
    object.heroFlag = heroFlag;
    object.heroFlagSet = heroFlagSet;
    object.removed = removed;
    object.kind = kind;
    return object;
}

// Gathers the four bytes so that one comparison checks them together and a failure prints them
// all.
struct Flags {
    uint8_t heroFlags = 0;
    uint8_t enabled = 1;
    uint8_t deleted = 0;
    uint8_t carried = 0;
    friend bool operator==(const Flags&, const Flags&) = default;
};

std::ostream& operator<<(std::ostream& out, const Flags& flags)
{
    // The casts are needed because a uint8_t would be printed as a character.
    return out << "hero " << int(flags.heroFlags) << " enabled " << int(flags.enabled) << " deleted "
               << int(flags.deleted) << " carried " << int(flags.carried);
}

// Needs an object with a host, since three of the four flags live there.
Flags flagsOf(const Object& object)
{
    return {object.host->heroFlags, object.enabled, object.host->deleted, object.host->carried};
}

TEST(PopulateLevel, ACarriedObjectIsUpdatedInPlaceOrMade)
{
    struct Case {
        std::string_view name;
        std::optional<Flags> present;  // the object the level already has
        CarriedObject record;
        std::optional<Flags> after;  // none: no such object after
    };
    // For an object already here, a current party hero keeps its enabled flag while anyone else is
    // switched on, and both lose the deleted flag. A hero who left is switched off only if the
    // level's object is marked as a hero, and marked deleted only if the record says removed.
    const Case cases[] = {
        {"PresentHeroKeepsItsEnabledFlag", Flags{0, 0, 1, 0}, carried("bob", 1), Flags{1, 0, 0, 1}},
        {"PresentObjectIsEnabled", Flags{1, 0, 1, 0}, carried("bob", 0), Flags{0, 1, 0, 1}},
        {"GoneHeroStaysBehindDeleted", Flags{1, 1, 0, 0}, carried("bob", 0, 1, 1), Flags{0, 0, 1, 0}},
        {"LeftHeroStaysBehind", Flags{1, 1, 0, 0}, carried("bob", 0, 1, 0), Flags{0, 0, 0, 0}},
        {"NoHeroHereIsLeftAlone", Flags{0, 1, 0, 0}, carried("bob", 0, 1, 1), Flags{0, 1, 0, 0}},
        {"GoneHeroNotHereIsNotMade", std::nullopt, carried("bob", 0, 1, 1), std::nullopt},
        {"RemovedObjectIsNotMade", std::nullopt, carried("bob", 1, 0, 1), std::nullopt},
        {"NewHero", std::nullopt, carried("bob", 1), Flags{1, 1, 0, 1}},
        {"NewHeroClassOutsideTheParty", std::nullopt, carried("bob", 0, 1), Flags{0, 0, 0, 1}},
        {"NewBelonging", std::nullopt, carried("bob", 0, 0, 0, HostKind::Item, "thing"), Flags{0, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        Arrival arrival;
        if (c.present) {
            Object* bob = arrival.actor("bob", c.present->heroFlags);
            bob->enabled = c.present->enabled;
            bob->host->deleted = c.present->deleted;
        }
        // Counted just before the arrival, so the difference shows whether bob was updated in
        // place or made: one more object is allowed only when he was absent before and expected
        // after.
        const size_t before = arrival.world.runtime.objects.size();
        ASSERT_EQ(arrival.arrive({c.record}).error(), Error::None) << c.name;
        const Object* bob = arrival.find("bob");
        ASSERT_EQ(bob != nullptr, c.after.has_value()) << c.name;
        EXPECT_EQ(arrival.world.runtime.objects.size(), before + (c.present || !c.after ? 0 : 1)) << c.name;
        if (!bob) continue;
        EXPECT_EQ(flagsOf(*bob), *c.after) << c.name;
        // The checks below concern what the arrival writes into a new host, so they do not apply
        // to an object the level already had.
        if (c.present) continue;
        const Host& host = *bob->host;
        EXPECT_EQ(host.kind, c.record.kind) << c.name;
        EXPECT_EQ(host.hero, c.record.heroFlagSet) << c.name;
        // Either flag makes the new object a fighter; a belonging has neither and gets 0.
        EXPECT_EQ(host.fighter, c.record.heroFlag | c.record.heroFlagSet) << c.name;
        EXPECT_EQ(host.drawn, 1) << c.name;
        EXPECT_EQ(host.fromClassFile, 0) << c.name;
        EXPECT_EQ(host.setOnInit, (std::array<uint8_t, 2>{1, 1})) << c.name;
    }
}

// A class that fails costs only its own object: the error stays None, one warning is logged, the
// problem is counted and "tom" still arrives. Running out of memory is different, as it ends the
// arrival with the error and logs nothing.
TEST(PopulateLevel, AClassThatCannotBeMadeIsAWarning)
{
    struct Case {
        std::string_view className;
        Error error;
        std::string_view log;
    };
    const Case cases[] = {
        {"cw_gone.ftr", Error::None, "warning: class cw_gone.ftr: ParseError\n"},
        // Refused before the classic layer is asked, though it knows the name.
        {"../evil.ftr", Error::None, "warning: class ../evil.ftr: NotFound\n"},
        {"/etc/passwd", Error::None, "warning: class /etc/passwd: NotFound\n"},
        {"starved", Error::OutOfMemory, ""},
    };
    for (const Case& c : cases) {
        Arrival arrival;
        arrival.harness.classFiles["../evil.ftr"] = arrival.actorClass;
        arrival.harness.classFiles["/etc/passwd"] = arrival.actorClass;
        arrival.harness.classFiles["starved"] = nullptr;
        log::Capture capture;
        // The second record names a good class and comes after the failing one, so finding "tom"
        // shows that the loop went on.
        EXPECT_EQ(arrival.arrive({carried("bob", 1, 0, 0, HostKind::Actor, c.className), carried("tom", 0)}).error(),
                  c.error)
            << c.className;
        EXPECT_EQ(capture.text(), c.log) << c.className;
        EXPECT_EQ(arrival.find("bob"), nullptr) << c.className;
        if (c.error != Error::None) continue;
        EXPECT_NE(arrival.find("tom"), nullptr) << c.className;
        EXPECT_EQ(arrival.world.loadProblems.at("class " + std::string(c.className)), 1u) << c.className;
    }
}

TEST(PopulateLevel, AGeneratedSourceIsKeptUnderItsClassName)
{
    Arrival arrival;
    arrival.harness.classFiles["wp_made"] = arrival.itemClass;
    // An older source is already kept under the same class name, so the test also covers that the
    // carried one replaces it.
    arrival.world.generatedSources["wp_made"] = "old";
    CarriedObject weapon = carried("blade", 0, 0, 0, HostKind::Weapon, "wp_made");
    weapon.generatedSource = "class wp_made";
    ASSERT_EQ(arrival.arrive({weapon}).error(), Error::None);
    EXPECT_EQ(arrival.world.generatedSources.at("wp_made"), "class wp_made");
    EXPECT_NE(arrival.find("blade"), nullptr);
}

TEST(PopulateLevel, ProjectArchetypesStandForClassPaths)
{
    BlockWorld project({{"b.qms", std::string("item knife { }\n")}});
    World& world = project.world;
    // With this hook set, a class path can be answered by a block of the project, and no class
    // file is needed.
    world.archetypeResolver = blocks::archetypeHook;
    std::vector<CarriedObject> objects;
    // The folder and the extension play no part in the match: "items\\knife.itm" finds the block
    // "item knife". The third path would end in the same name but is refused for its "..", with a
    // warning, while the unknown one is only counted as a problem.
    for (const auto& [name, path] : {std::pair{"blade", "items\\knife.itm"}, {"lost", "nowhere.itm"}, {"evil", "../knife.itm"}}) {
        CarriedObject object = carried(name, 0, 0, 0, HostKind::Item);
        object.classPath = path;
        objects.push_back(object);
    }
    PartyCarry carry;
    carry.objects = objects;
    log::Capture capture;
    ASSERT_EQ(world::populateLevel(carry, world).error(), Error::None);
    EXPECT_EQ(capture.text(), "warning: class ../knife.itm: NotFound\n");
    const Object* blade = world.runtime.findObject("blade");
    ASSERT_NE(blade, nullptr);
    EXPECT_EQ(blade->host->carried, 1);
    EXPECT_EQ(world.runtime.findObject("lost"), nullptr);
    EXPECT_EQ(world.runtime.findObject("evil"), nullptr);
    EXPECT_EQ(world.loadProblems.at("class nowhere.itm"), 1u);
    EXPECT_EQ(world.loadProblems.at("class ../knife.itm"), 1u);
}

// A component of the object with a classic method of that name.
Object* addComponent(WorldHarness& harness, Object& owner, std::string_view name, std::string_view method = "hear",
                     uint8_t aiSetup = 0)
{
    // The source is static because each method keeps a pointer to it, which must stay valid for as
    // long as any of the worlds using it.
    static const ClassicSource source{"hear", nullptr, "stand-in"};
    Class* cls = harness.makeClass(name, {{"volume", TypeKind::Int}});
    auto* classic = static_cast<ClassMethod*>(
        harness.world.runtime.worldArena().allocate(sizeof(ClassMethod), alignof(ClassMethod)));
    // The arena returns raw memory, so the method has to be constructed in place before its fields
    // are written. The arena owns it from then on, and nothing here frees it.
    std::construct_at(classic);
    classic->source = &source;
    classic->owner = cls;
    classic->name = method;
    (void)cls->methods.insert(harness.world.runtime.worldArena(), *names::intern(method), classic);
    // The component is made, given its variables and only then attached, so its owner gets it with
    // "volume" already present and at 0.
    Object* component = *Object::make(harness.world.runtime.worldArena(), name, cls);
    (void)world::initObjectVars(harness.world.runtime, *component, *cls);
    component->aiSetup = aiSetup;
    (void)owner.attach(harness.world.runtime.worldArena(), *component);
    return component;
}

int32_t intVar(const Object& object, std::string_view name)
{
    const VarSlot* slot = object.varById(*names::intern(name));
    // A missing variable reads as -1, which keeps it apart from a declared one still at its
    // initial 0.
    return slot ? slot->value.classicInt() : -1;
}

TEST(PopulateLevel, SavedStateAndComponentValuesAreLaidBack)
{
    Arrival arrival;
    Object* bob = arrival.actor("bob", 1);
    // Two components share the name "Ear". The first is marked as the fighter set-up's, so the
    // carried volume must skip it and reach the second, although the first was attached earlier.
    Object* setUp = addComponent(arrival.harness, *bob, "Ear", "hear", 1);
    Object* ear = addComponent(arrival.harness, *bob, "Ear");
    Object* eye = addComponent(arrival.harness, *bob, "Eye");
    CarriedObject record = carried("bob", 1);
    // "ghost" is not declared by bob's class. It must be dropped without a log line and without
    // giving him a new variable.
    record.variables = {{"hp", Value::ofInt(7)}, {"ghost", Value::ofInt(1)}};
    record.weaponSkills = {{101, 2, 30}, {102, 1, 5}};
    record.skillValue = 9;
    // Only the first of these finds a component: "eye" differs from "Eye" in case and "Nose" is
    // not there. Neither is reported, as the empty log shows.
    record.components = {{"Ear", {{"volume", Value::ofInt(5)}}},
                         {"eye", {{"volume", Value::ofInt(6)}}},  // names match byte for byte
                         {"Nose", {{"volume", Value::ofInt(8)}}}};
    log::Capture capture;
    ASSERT_EQ(arrival.arrive({record}).error(), Error::None);
    EXPECT_EQ(capture.text(), "");
    EXPECT_EQ(intVar(*bob, "hp"), 7);
    EXPECT_EQ(bob->varById(*names::intern("ghost")), nullptr);
    ASSERT_EQ(bob->host->weaponSkills.size(), 2u);
    EXPECT_EQ(bob->host->weaponSkills[1].classicId, 102);
    EXPECT_EQ(bob->host->weaponSkills[0].practice, 30);
    // The host must hold its own copy of the skills, because the carried vector goes away while
    // the object lives on.
    EXPECT_NE(bob->host->weaponSkills.begin(), record.weaponSkills.data());
    EXPECT_EQ(bob->host->skillValue, 9);
    // The fighter set-up's component is passed over for the first of the name.
    EXPECT_EQ(intVar(*setUp, "volume"), 0);
    EXPECT_EQ(intVar(*ear, "volume"), 5);
    EXPECT_EQ(intVar(*eye, "volume"), 0);
}

// Keeps the order of the runtime's list, so comparing the lines checks the order of subscriptions
// as well as which ones are left.
std::vector<std::string> subscriptionLines(const Runtime& runtime)
{
    std::vector<std::string> lines;
    for (const Subscription& subscription : runtime.subscriptions)
        lines.push_back(std::string(subscription.component->owner->name) + "#" +
                        std::string(subscription.component->name) + " " + std::string(subscription.event));
    return lines;
}

// Old subscriptions are dropped only for objects that arrived. Tom was not carried and keeps his;
// bob loses "OnOld" but keeps "OnPlan", because it belongs to a component of the fighter set-up.
TEST(PopulateLevel, CarriedSubscriptionsReplaceTheArrivedObjectsOwn)
{
    Arrival arrival;
    Runtime& runtime = arrival.world.runtime;
    Object* bob = arrival.actor("bob", 1);
    Object* tom = arrival.actor("tom", 0);
    // A name that itself contains "#" checks how a subscriber is split: "a#b#Ear" has to be read
    // as the object "a#b" and the component "Ear", that is, at the last "#".
    Object* hashed = arrival.actor("a#b", 0);
    Object* bobEar = addComponent(arrival.harness, *bob, "Ear");
    Object* bobBrain = addComponent(arrival.harness, *bob, "Brain", "think", 1);
    Object* tomEar = addComponent(arrival.harness, *tom, "Ear");
    addComponent(arrival.harness, *hashed, "Ear");
    ASSERT_TRUE(runtime.subscribe(*bobEar, "OnOld", "hear").ok());
    ASSERT_TRUE(runtime.subscribe(*bobBrain, "OnPlan", "think").ok());
    ASSERT_TRUE(runtime.subscribe(*tomEar, "OnTom", "hear").ok());
    log::Capture capture;
    // The method is matched without regard to case, so "Hear" finds "hear", but the component name
    // is exact, so "bob#ear" finds nothing. Plain "bob" is found as an object and then refused
    // because it is no component. Each bad entry is dropped with a warning and the rest go on.
    ASSERT_EQ(arrival
                  .arrive({carried("bob", 1)}, {{"bob#Ear", "OnNew", "Hear"},
                                                {"a#b#Ear", "OnHash", "hear"},
                                                {"nobody#Ear", "OnLost", "hear"},
                                                {"bob#Ear", "OnWrong", "missing"},
                                                {"bob", "OnOwner", "hear"},
                                                {"bob#ear", "OnCase", "hear"}})
                  .error(),
              Error::None);
    // The subscriptions that were kept come first, in their old order, and the carried ones follow
    // in the order of the carry.
    EXPECT_EQ(subscriptionLines(runtime),
              (std::vector<std::string>{"bob#Brain OnPlan", "tom#Ear OnTom", "bob#Ear OnNew", "a#b#Ear OnHash"}));
    EXPECT_EQ(capture.text(), "warning: party: no nobody#Ear to hear OnLost (dropped)\n"
                              "warning: party: bob#Ear cannot hear OnWrong with missing: NoSuchMethod (dropped)\n"
                              "warning: party: bob cannot hear OnOwner with hear: NotInComponent (dropped)\n"
                              "warning: party: no bob#ear to hear OnCase (dropped)\n");
}


struct Cell {
    int32_t column = 0;
    int32_t row = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

std::ostream& operator<<(std::ostream& out, const Cell& cell) { return out << "(" << cell.column << ", " << cell.row << ")"; }

constexpr uint32_t kMapSide = 40;
// The leader stands at height 0, so a hero found at 5 can only have taken the height from the walk
// map's cell.
constexpr int16_t kFloorHeight = 5;

// A walk map of floor cells at one height; `floor` limits the floor to those cells.
WalkMap walkMap(const std::vector<Cell>& floor = {})
{
    // An empty list means floor everywhere, not nowhere. A test that wants no map at all leaves
    // the world's walk map unset instead.
    WalkMap map;
    map.width = kMapSide;
    map.height = kMapSide;
    map.cells.assign(size_t{kMapSide} * kMapSide, WalkCell{kFloorHeight, uint8_t(floor.empty() ? 1 : 0)});
    // Cells lie row by row: cell (22, 22) is entry 22 * 40 + 22 = 902. The column and row must be
    // from 0 to 39, as they are not tested.
    for (const Cell& cell : floor) map.cells[size_t(cell.row) * kMapSide + size_t(cell.column)].flags = 1;
    return map;
}

// A cell is 8 picture units wide, so cell 20 spans 160 to 168 and its centre is 164.
float centreOf(int32_t cell) { return (float(cell) + 0.5f) * 8.0f; }

Cell cellOf(const World& world, const Object& object)
{
    const PicturePoint at = projection::projectObject(world, object);
    // Floor rather than a plain cast keeps points left of or above the picture out of cell 0: -3 /
    // 8 gives -1, where a cast would give 0.
    return {int32_t(std::floor(at.x / 8.0f)), int32_t(std::floor(at.y / 8.0f))};
}

// The leader stands in cell (20, 20). A ring is the square of cells at one distance from it, so
// ring 2 begins at its upper left corner (18, 18), and the search runs from ring 2 to ring 6.
TEST(PopulateLevel, NewHeroesStandBesideTheLeader)
{
    struct Mate {
        uint8_t heroFlags = 1;
        uint8_t placed = 1;
    };
    struct Case {
        std::string_view name;
        std::optional<std::vector<Cell>> walk;   // none: no level walk map
        std::optional<std::vector<Cell>> walk2;  // the battle walk map
        uint8_t leaderOnBattleFloor = 0;
        uint8_t leaderPlaced = 1;
        std::optional<Mate> mate;  // stands just left of cell (18, 18)
        std::string_view selected;  // the selected hero's name; "guide" stands at cell (30, 30)
        std::optional<Cell> expected;  // none: the hero keeps its saved position
    };
    // The rings of the limited floors are: (21, 21) in ring 1, (24, 23) in ring 4, (26, 20) in
    // ring 6, and (27, 20) and (20, 13) in ring 7. Only those in rings 2 to 6 may be used.
    const std::vector<Case> cases = {
        {"FirstCellOfTheNearestRing", std::vector<Cell>{}, std::nullopt, 0, 1, std::nullopt, "", Cell{18, 18}},
        {"APlacedMemberTakesNearbyCells", std::vector<Cell>{}, std::nullopt, 0, 1, Mate{}, "", Cell{20, 18}},
        {"AMemberNotPlacedTakesNone", std::vector<Cell>{}, std::nullopt, 0, 1, Mate{1, 0}, "", Cell{18, 18}},
        {"SomeoneOutsideThePartyTakesNone", std::vector<Cell>{}, std::nullopt, 0, 1, Mate{0, 1}, "", Cell{18, 18}},
        {"OnlyRingsTwoToSixAreSearched", std::vector<Cell>{{21, 21}, {24, 23}, {27, 20}}, std::nullopt, 0, 1,
         std::nullopt, "", Cell{24, 23}},
        {"TheSixthRingCounts", std::vector<Cell>{{26, 20}}, std::nullopt, 0, 1, std::nullopt, "", Cell{26, 20}},
        {"NoFreeCellKeepsTheSavedPosition", std::vector<Cell>{{21, 21}, {27, 20}, {20, 13}}, std::nullopt, 0, 1,
         std::nullopt, "", std::nullopt},
        {"NoMapKeepsTheSavedPosition", std::nullopt, std::nullopt, 0, 1, std::nullopt, "", std::nullopt},
        {"NoPlacedLeaderKeepsTheSavedPosition", std::vector<Cell>{}, std::nullopt, 0, 0, std::nullopt, "",
         std::nullopt},
        {"TheSelectedActorLeads", std::vector<Cell>{}, std::nullopt, 0, 1, std::nullopt, "GUIDE", Cell{28, 28}},
        // The hero itself, or someone not placed, does not lead.
        {"TheSelectedHeroItselfDoesNotLead", std::vector<Cell>{}, std::nullopt, 0, 1, std::nullopt, "newcomer",
         Cell{18, 18}},
        {"TheSelectedActorNotPlacedDoesNotLead", std::vector<Cell>{}, std::nullopt, 0, 1, std::nullopt, "idler",
         Cell{18, 18}},
        {"TheBattleFloorOfALeaderOnIt", std::vector<Cell>{}, std::vector<Cell>{{22, 22}}, 1, 1, std::nullopt, "",
         Cell{22, 22}},
        {"TheLevelFloorWithoutABattleMap", std::vector<Cell>{}, std::nullopt, 1, 1, std::nullopt, "", Cell{18, 18}},
        {"TheLevelFloorOfALeaderOffTheBattleFloor", std::vector<Cell>{}, std::vector<Cell>{{22, 22}}, 0, 1,
         std::nullopt, "", Cell{18, 18}},
    };
    for (const Case& c : cases) {
        Arrival arrival;
        World& world = arrival.world;
        if (c.walk) world.geometry.walk = walkMap(*c.walk);
        if (c.walk2) world.geometry.walk2 = walkMap(*c.walk2);
        Object* leader = arrival.actor("leader", 1);
        arrival.standAt(*leader, centreOf(20), centreOf(20));
        // Has to come after standAt, which sets the placed flag to 1.
        leader->host->actor.placed = c.leaderPlaced;
        leader->host->actor.onBattleFloor = c.leaderOnBattleFloor;
        // The leader's angle is 3 and the guide's is 7, so the angle of the new hero shows which
        // of the two it followed.
        leader->varById(*names::intern("angle"))->value = Value::ofInt(3);
        if (c.mate) {
            Object* mate = arrival.actor("mate", c.mate->heroFlags);
            // The mate stands at x = 148 - 2 = 146. The centres of cells 18, 19 and 20 in that row
            // are 2, 10 and 18 units away; the first two count as taken and the third is free,
            // hence the expected (20, 18).
            arrival.standAt(*mate, centreOf(18) - 2.0f, centreOf(18));
            mate->host->actor.placed = c.mate->placed;
        }
        // The guide is outside the party, so it leads only when it is the selected actor. Its ring
        // 2 then starts at (28, 28).
        Object* guide = arrival.actor("guide", 0);
        arrival.standAt(*guide, centreOf(30), centreOf(30));
        guide->varById(*names::intern("angle"))->value = Value::ofInt(7);
        arrival.actor("idler", 0);
        world.selectedHero = c.selected;
        CarriedObject record = carried("newcomer", 1);
        // The saved position is one that no cell centre would give, so finding it unchanged shows
        // that the hero was not moved.
        record.variables = {{"x", Value::ofFloat(1.0f)}, {"y", Value::ofFloat(2.0f)}, {"z", Value::ofFloat(3.0f)}};
        ASSERT_EQ(arrival.arrive({record}).error(), Error::None) << c.name;
        const Object& hero = *arrival.find("newcomer");
        const objectVars::Position position = objectVars::position(hero);
        if (!c.expected) {
            EXPECT_EQ(hero.host->actor.placed, 0) << c.name;
            EXPECT_EQ(position.x, 1.0f) << c.name;
            EXPECT_EQ(position.y, 2.0f) << c.name;
            EXPECT_EQ(position.z, 3.0f) << c.name;
            // An idle is picked only for a hero who was placed, so here the recorder must have
            // nothing.
            EXPECT_TRUE(arrival.scene.recorder.lines.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(hero.host->actor.placed, 1) << c.name;
        EXPECT_EQ(cellOf(world, hero), *c.expected) << c.name;
        EXPECT_EQ(position.z, float(kFloorHeight)) << c.name;
        // The floor flag is copied from the leader even when there is no battle map and the cell
        // came from the level's own walk map.
        EXPECT_EQ(hero.host->actor.onBattleFloor, c.leaderOnBattleFloor) << c.name;
        EXPECT_EQ(intVar(hero, "angle"), c.selected == "GUIDE" ? 7 : 3) << c.name;
        EXPECT_EQ(arrival.scene.recorder.lines, std::vector<std::string>{"newcomer picks an idle"}) << c.name;
    }
}

TEST(PopulateLevel, TheLeadersAngleKeepsTheHerosKind)
{
    struct Case {
        Value leaderAngle;
        std::optional<TypeKind> heroAngle;  // none: the hero has no angle
        std::string_view expected;
    };
    // The value is converted to the kind the hero's class declares. An integer angle drops the
    // fraction, 2.75 to 2; a number too large for it, or no value, gives 0; and true becomes 1.
    const Case cases[] = {
        {Value::ofFloat(2.75f), TypeKind::Int, "2"},
        {Value::ofFloat(-2.75f), TypeKind::Float, "-2.75"},
        {Value::ofBool(true), TypeKind::Float, "1"},
        {Value::ofFloat(1e30f), TypeKind::Int, "0"},
        {Value(), TypeKind::Int, "0"},
        {Value::ofFloat(2.0f), std::nullopt, "missing"},
    };
    for (const Case& c : cases) {
        Arrival arrival;
        World& world = arrival.world;
        world.geometry.walk = walkMap();
        // The open kind lets the leader's angle hold each case's value as it is, whether float,
        // bool or nothing.
        Class* leaderClass = arrival.harness.makeClass("chief", {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}, {"angle", TypeKind::Other}});
        Object* leader = arrival.harness.make("leader", HostKind::Actor, leaderClass, [](ClassRecord& r) { r.heroFlags = 1; });
        arrival.standAt(*leader, centreOf(20), centreOf(20));
        leader->varById(*names::intern("angle"))->value = c.leaderAngle;
        std::initializer_list<testing::Declared> declared = {{"x", TypeKind::Float}, {"y", TypeKind::Float}, {"z", TypeKind::Float}};
        Class* heroClass = arrival.harness.makeClass("newcomer", declared);
        // Added to the class before the arrival makes the hero from it. Without the declaration
        // the hero gets no angle variable, and placing him must still succeed without adding one.
        if (c.heroAngle) (void)heroClass->declarations.push(world.runtime.worldArena(), ClassDeclaration{"angle", *c.heroAngle});
        arrival.harness.classFiles["newcomer"] = heroClass;
        ASSERT_EQ(arrival.arrive({carried("newcomer", 1, 0, 0, HostKind::Actor, "newcomer")}).error(), Error::None);
        const Object& hero = *arrival.find("newcomer");
        EXPECT_EQ(hero.host->actor.placed, 1);
        EXPECT_EQ(BlockWorld::var(hero, "angle"), c.expected) << c.expected;
    }
}

// The first twelve in the order of the carry, h0 to h11, are placed and pick an idle. The last two
// are still made and found by name, but stay unplaced.
TEST(PopulateLevel, OnlyTheFirstTwelveNewHeroesArePlaced)
{
    Arrival arrival;
    arrival.world.geometry.walk = walkMap();
    Object* leader = arrival.actor("leader", 1);
    arrival.standAt(*leader, centreOf(20), centreOf(20));
    std::vector<CarriedObject> heroes;
    for (int i = 0; i < 14; ++i) heroes.push_back(carried("h" + std::to_string(i), 1));
    ASSERT_EQ(arrival.arrive(heroes).error(), Error::None);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(arrival.find("h" + std::to_string(i))->host->actor.placed, i < 12 ? 1 : 0) << i;
    EXPECT_EQ(arrival.scene.recorder.lines.size(), 12u);
}

TEST(PopulateLevel, BelongingsThePartyTookAlongAreRemoved)
{
    struct Belonging {
        std::string_view name;
        HostKind kind;
        int32_t place;
        Value owner;
    };
    // A belonging goes only when the conditions meet: an item at place 13 or a weapon at 200,
    // owned by a carried hero, and not carried itself. The other rows each break at least one of
    // these. The owner's name is compared without regard to case, so "BOB" matches bob.
    const Belonging belongings[] = {
        {"sword", HostKind::Weapon, 200, Value::ofString("BOB")},
        {"shield", HostKind::Item, 13, Value::ofString("bob")},
        {"ring", HostKind::Item, 13, Value::ofString("bob")},  // carried itself
        {"lamp", HostKind::Item, 0, Value::ofString("bob")},
        {"coin", HostKind::Item, 13, Value::ofString("tom")},   // tom is no hero
        {"axe", HostKind::Weapon, 200, Value::ofString("tom")},  // tom is not carried
        {"rope", HostKind::Item, 13, Value::ofInt(5)},           // an owner that is no text
        {"stone", HostKind::Anim, 200, Value::ofString("bob")},  // neither item nor weapon
        {"cape", HostKind::Item, 13, Value::ofString("sam")},    // sam came from a hero class
    };
    struct Case {
        std::string_view name;
        std::vector<CarriedObject> carried;
        std::vector<std::string_view> removed;
    };
    // Sam is carried with heroFlag 0 and heroFlagSet 1, and his cape is still removed, so coming
    // from a hero class is enough for an owner. With nothing carried there are no owners, and
    // everything stays.
    const std::vector<Case> cases = {
        {"CarriedOwners", {carried("bob", 1), carried("ring", 0, 0, 0, HostKind::Item, "thing"), carried("sam", 0, 1)},
         {"sword", "shield", "cape"}},
        {"NothingCarried", {}, {}},
    };
    for (const Case& c : cases) {
        Arrival arrival;
        arrival.actor("bob", 1);
        arrival.actor("tom", 0);
        arrival.actor("sam", 0, [](ClassRecord& record) { record.hero = 1; });
        for (const Belonging& b : belongings) arrival.item(b.name, b.kind, b.place, b.owner);
        ASSERT_EQ(arrival.arrive(c.carried).error(), Error::None) << c.name;
        for (const Belonging& b : belongings) {
            const Object& object = *arrival.find(b.name);
            // Rows not listed must be untouched, so both flags are checked for every belonging: a
            // removed one is marked deleted and switched off, but can still be found by name.
            const bool removed = std::find(c.removed.begin(), c.removed.end(), b.name) != c.removed.end();
            EXPECT_EQ(object.host->deleted, removed ? 1 : 0) << c.name << " " << b.name;
            EXPECT_EQ(object.enabled, removed ? 0 : 1) << c.name << " " << b.name;
        }
    }
}

TEST(PopulateLevel, RolesFollowTheArrival)
{
    Arrival arrival;
    Object* guard = arrival.actor("guard", 0);
    // A stale bit: the guard is neither in the party nor a fighter, so settling the roles has to
    // clear it.
    guard->roleBits = kRoleHero;
    arrival.scene.startBattle();
    arrival.world.battle.phase = BattlePhase::Player;
    ASSERT_EQ(arrival.arrive({carried("bob", 1), carried("orc", 0)}).error(), Error::None);
    // The orc can be made a fighter only once the first arrival has created it. The second, empty
    // arrival then settles the roles again with the orc on the enemy side.
    arrival.scene.fighter(*arrival.find("orc"), BattleSide::Enemy, 1, 1);
    ASSERT_EQ(arrival.arrive({}).error(), Error::None);
    EXPECT_EQ(arrival.find("bob")->roleBits, kRoleHero);
    EXPECT_EQ(arrival.find("orc")->roleBits, kRoleEnemy);
    EXPECT_EQ(guard->roleBits, 0);
}

} // namespace
} // namespace qm
