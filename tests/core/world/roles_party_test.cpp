// Roles and their events, the trait mask they switch, the party, the
// weapons an object owns and the stances of held weapons.
#include "core/world_harness.h"

#include "core/objects/inventory.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/objects/roles.h"
#include "platform/log.h"
#include "rules/rows/game_constant.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/runtime_harness.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

using roles::Role;
using testing::ScriptHarness;
using testing::WorldHarness;

// Drives roles, party selection, weapon ownership and stance updates on small sets of objects and
// compares the outcome with expected values. The role tests load the component scripts below,
// attach one to a fighter and call `roles::setRole`; this native lets a handler fail with an
// engine error instead of a script fault. The party and weapon tests make objects in a
// `WorldHarness` and publish rule rows where limits, party order or attack zones matter. Creation
// order counts there, because it decides who comes first when nothing else does. Table rows get a
// new harness, so no state carries over between them.
void starve(NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) { result.error = Error::OutOfMemory; }

// `Note` appends to the fighter's `seen` variable, a gain as `Hero` and a loss as `-Enemy`, so the
// string shows which events ran and with which role. `Broken` faults inside the script by
// returning the name `nothing`, while `Starved` passes on the native's out-of-memory error.
// `Pusher` names no role itself; its test binds it to one when attaching it.
constexpr std::string_view kRoleHandlers =
    "component Probe for fighter { }\n"
    "component Note for fighter { fn OnRoleGained(role) { seen += role; } fn OnRoleLost(role) { seen += \"-\" + role; } }\n"
    "component Starved for fighter { fn OnRoleGained(role) { return Starve(); } fn OnRoleLost(role) { return Starve(); } }\n"
    "component Broken for fighter { fn OnRoleLost(role) { return nothing; } }\n"
    "component Pusher for fighter { fn CanPush() { return 1; } }\n";

// Events follow a change of the role bit: granting a role already held, or taking one that is
// absent, succeeds and leaves `seen` empty. An engine error from a handler comes back from
// `setRole`, whereas a script fault ends as one log line and the take still goes through.
TEST(Roles, GrantAndTakeWithTheirEvents)
{
    struct Row {
        std::string_view component;
        uint8_t before;
        Role role;
        bool grant;
        Error error;
        uint8_t after;
        std::string_view seen;
        size_t warnings;
    };
    constexpr Row rows[] = {
        {"Note", 0, Role::Hero, true, Error::None, kRoleHero, "Hero", 0},
        {"Note", kRoleHero, Role::Hero, true, Error::None, kRoleHero, "", 0},
        {"Note", kRoleEnemy, Role::Hero, false, Error::None, kRoleEnemy, "", 0},
        {"Note", kRoleHero | kRoleEnemy, Role::Enemy, false, Error::None, kRoleHero, "-Enemy", 0},
        {"Note", kRoleHero, Role::Enemy, true, Error::None, kRoleHero | kRoleEnemy, "Enemy", 0},
        // A failed grant keeps the role; a failed take keeps it too.
        {"Starved", 0, Role::Hero, true, Error::OutOfMemory, kRoleHero, "", 0},
        {"Starved", kRoleEnemy, Role::Enemy, false, Error::OutOfMemory, kRoleEnemy, "", 0},
        // A handler's script fault is the event's warning, not a failure of the take.
        {"Broken", kRoleHero, Role::Hero, false, Error::None, 0, "", 1},
    };
    for (const Row& row : rows) {
        ScriptHarness harness;
        ASSERT_TRUE(harness.runtime.registerNative("Starve", nullptr, starve, NativeDescriptor{"int()", "", {}}));
        ASSERT_TRUE(harness.load(kRoleHandlers)) << harness.loadError;
        Object& fighter = *harness.addObject("fighter1");
        // The handlers append to `seen`, so it has to exist as a string before an event can run.
        harness.setVar(fighter, "seen", Value::ofString(""), TypeKind::String);
        // Written directly and not through `setRole`, so the starting roles raise no events.
        fighter.roleBits = row.before;
        ASSERT_NE(harness.attachComponent(fighter, row.component), nullptr);
        // Capturing starts after loading and attaching, so the count covers just the lines logged
        // from here on.
        log::Capture capture;
        EXPECT_EQ(roles::setRole(harness.runtime, fighter, row.role, row.grant), row.error) << row.component;
        EXPECT_EQ(fighter.roleBits, row.after) << row.component;
        EXPECT_EQ(fighter.varById(*names::intern("seen"))->value.asString(), row.seen) << row.component;
        EXPECT_EQ(capture.lines().size(), row.warnings) << row.component;
    }
}

TEST(Roles, AComponentBoundToARoleCountsOnlyWhileItIsHeld)
{
    ScriptHarness harness;
    ASSERT_TRUE(harness.load(kRoleHandlers)) << harness.loadError;
    Object& fighter = *harness.addObject("fighter1");
    // The last argument ties the component to the Enemy role. The fighter holds no role yet, so
    // the `CanPush` it defines must not show in the trait mask.
    ASSERT_NE(harness.attachComponent(fighter, "Pusher", {}, kRoleEnemy), nullptr);
    const uint32_t bit = *traits::bitOf("CanPush");
    EXPECT_FALSE(fighter.traitMask.test(bit));
    EXPECT_EQ(roles::setRole(harness.runtime, fighter, Role::Enemy, true), Error::None);
    EXPECT_TRUE(fighter.traitMask.test(bit));
    // Granting an unrelated role must leave the bit alone; a mask built from the newest role alone
    // would lose it here.
    EXPECT_EQ(roles::setRole(harness.runtime, fighter, Role::Hero, true), Error::None);
    EXPECT_TRUE(fighter.traitMask.test(bit));
    EXPECT_EQ(roles::setRole(harness.runtime, fighter, Role::Enemy, false), Error::None);
    EXPECT_FALSE(fighter.traitMask.test(bit));
}

// One object for the party tests, by default a live actor who counts as a hero. A `heroFlags` of 0
// or 2 does not qualify, as the rows with `x` and `two` show. The name is a view, so its text must
// outlive this struct.
struct Hero {
    std::string_view name;
    uint8_t heroFlags = 1;
    uint8_t deleted = 0;
    HostKind kind = HostKind::Actor;
};

// Computes the party anew and copies the names, so the result does not depend on the objects
// afterwards.
std::vector<std::string> partyNames(WorldHarness& harness)
{
    std::vector<std::string> names;
    const world::Party party = world::party(harness.world);
    for (Object* member : party.objects()) names.emplace_back(member->name);
    return names;
}

void addHeroes(WorldHarness& harness, const std::vector<Hero>& heroes)
{
    // List order becomes object order, which ranks the heroes that the campaign row does not name.
    for (const Hero& hero : heroes)
        harness.make(hero.name, hero.kind, nullptr, [&](ClassRecord& record) {
            // The flags go into the host record before `createObject` receives it, so the object
            // starts out with them.
            record.heroFlags = hero.heroFlags;
            record.deleted = hero.deleted;
        });
}

rows::ValueRow valueRow(rows::GameConstant constant, int32_t value)
{
    rows::ValueRow row;
    row.name = static_cast<uint8_t>(constant);
    row.value = value;
    return row;
}

// The value is held between 3 and 12: 2 and -5 both give 3, and 20 gives 12. With no row the limit
// is 6. In the fourth case the unrelated constant is skipped and 4 wins over the later 10.
TEST(Party, TheLimitComesFromTheFirstPartyMaxRow)
{
    struct Row {
        std::vector<rows::ValueRow> values;
        uint32_t limit;
    };
    const std::vector<Row> rows = {
        {{valueRow(rows::GameConstant::PartyMax, 2)}, 3},
        {{valueRow(rows::GameConstant::PartyMax, 20)}, 12},
        {{}, 6},
        {{valueRow(rows::GameConstant::IdleTicks, 9), valueRow(rows::GameConstant::PartyMax, 4),
          valueRow(rows::GameConstant::PartyMax, 10)},
         4},
        {{valueRow(rows::GameConstant::PartyMax, -5)}, 3},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        harness.publish(row.values, {});
        std::vector<Hero> heroes;
        std::vector<std::string> names;
        // Fourteen heroes exceed the upper bound of 12, so the limit and not the supply decides
        // the size. The names are complete before `heroes` takes views of them; a vector still
        // growing could move its strings and leave the views dangling.
        for (int i = 0; i < 14; ++i) names.push_back("h" + std::to_string(i));
        for (const std::string& name : names) heroes.push_back({name});
        addHeroes(harness, heroes);
        EXPECT_EQ(world::partyLimit(harness.rules), row.limit);
        const std::vector<std::string> party = partyNames(harness);
        // A wrong size must stop the test, because the loop below would read past the end of a
        // shorter party.
        ASSERT_EQ(party.size(), row.limit);
        for (uint32_t i = 0; i < row.limit; ++i) EXPECT_EQ(party[i], names[i]);
    }
}

// Heroes named in the campaign row are seated first, the rest follow in object order. Case and
// surrounding spaces do not matter, and empty items or unknown names such as `ghost` are skipped.
// No limit is published, so in the last case seven named heroes meet the default of 6 and `g` is
// left out.
TEST(Party, ThePartyOrderComesFirst)
{
    struct Row {
        std::string_view panelFirst;
        std::vector<Hero> heroes;  // in creation order
        std::vector<std::string> party;
    };
    const std::vector<Row> rows = {
        {"a, b,,c", {{"c"}, {"b"}, {"d"}, {"a"}}, {"a", "b", "c", "d"}},
        {" A a ,b", {{"b"}, {"a"}}, {"a", "b"}},
        {"ghost, a", {{"b"}, {"a"}}, {"a", "b"}},
        // Non-heroes named are passed over; a deleted hero yields its place to the next in object order.
        {"item, two, a",
         {{"item", 1, 0, HostKind::Item}, {"two", 2}, {"a", 1, 1}, {"b"}, {"c"}},
         {"b", "c"}},
        {"", {{"x", 0}, {"y"}}, {"y"}},
        {"c,b,a,f,e,d,g", {{"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}}, {"c", "b", "a", "f", "e", "d"}},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        rows::CampaignRow campaign;
        campaign.panelFirst = row.panelFirst;
        harness.publish({}, {campaign});
        addHeroes(harness, row.heroes);
        EXPECT_EQ(partyNames(harness), row.party) << row.panelFirst;
    }
}

// The first five weapons each miss one condition: the owner's full name, the weapon kind, not
// being deleted, a string as owner, and a zone with a row. Twenty that meet them all then compete
// for 16 places.
TEST(Party, WeaponsOwnedBy)
{
    WorldHarness harness;
    Object* owner = harness.make("Bob", HostKind::Actor);
    Class* weaponClass = harness.makeClass("gun", {{"owner", TypeKind::String}, {"class", TypeKind::Int}});
    // Class 3 has an attack-zone row, class 9 none.
    std::vector<rows::PatternRow> patterns(1);
    patterns[0].classicId = 3;
    rows::RowTables tables;
    tables.set<rows::PatternRow>(patterns);
    ASSERT_TRUE(harness.rules.publishLookup(tables).ok());
    auto weapon = [&](std::string_view name, Value ownerName, HostKind kind = HostKind::Weapon, uint8_t deleted = 0,
                      int32_t zone = 3) {
        Object* made = harness.make(name, kind, weaponClass, [&](ClassRecord& record) { record.deleted = deleted; });
        objectVars::owner(*made)->value = ownerName;
        // A null result would mean that the zone was not set, and the weapon could then be passed
        // over for the wrong reason.
        EXPECT_NE(setVarInt<"class">(*made, zone), nullptr);
        return made;
    };
    std::vector<Object*> expected;
    // A longer name that begins with the owner's must not match.
    weapon("other", Value::ofString("Bobby"));
    weapon("item", Value::ofString("bob"), HostKind::Item);
    weapon("gone", Value::ofString("bob"), HostKind::Weapon, 1);
    weapon("number", Value::ofInt(0));
    weapon("zoneless", Value::ofString("bob"), HostKind::Weapon, 0, 9);
    // The owner is spelled `BOB` and `bob` in turn to show that case is ignored. The first 16 made
    // are the ones expected; the other four are dropped and the count stays at 16.
    for (int i = 0; i < 20; ++i) {
        Object* made = weapon("w" + std::to_string(i), Value::ofString(i % 2 ? "BOB" : "bob"));
        if (expected.size() < 16) expected.push_back(made);
    }
    std::array<Object*, world::kOwnedWeaponsCapacity> out{};
    const uint32_t count = world::weaponsOwnedBy(harness.rules, harness.world.runtime.objects, *owner, out);
    ASSERT_EQ(count, 16u);
    EXPECT_EQ(std::vector<Object*>(out.begin(), out.end()), expected);
}

// Records stance updates in call order as actor, colon, weapon. A null weapon is written as `-`,
// which keeps a call for an actor without a weapon apart from no call at all.
class StanceLog final : public WeaponStance {
public:
    std::vector<std::string> calls;
    void updateWeaponStance(World&, Object& actor, Object* weapon) override
    {
        calls.push_back(std::string(actor.name) + ":" + (weapon ? std::string(weapon->name) : "-"));
    }
};

// Actors whose `hero` is 1 are updated in every row, armed or not. The `combatlevel` class adds
// two more: `hero2`, whose weapon has no mesh, and `guard`, whose `hero` is 0 but whose weapon has
// one. `bare` has neither a `hero` value nor a mesh and gets no call.
TEST(Party, HeldWeaponStances)
{
    struct Row {
        std::string_view level;  // the level object's class; empty: no level object
        std::vector<std::string> calls;
    };
    const std::vector<Row> rows = {
        {"", {"hero:gun", "carrier:-", "unarmed:-"}},
        {"town", {"hero:gun", "carrier:-", "unarmed:-"}},
        {"combatlevel", {"hero:gun", "carrier:-", "unarmed:-", "hero2:gun3", "guard:gun2"}},
    };
    for (const Row& row : rows) {
        WorldHarness harness;
        StanceLog stances;
        harness.world.services.stance = &stances;
        // The class name is what varies between the rows with a level; the object is called
        // `level` in both.
        if (!row.level.empty()) harness.world.currentLevel = harness.make("level", HostKind::Level,
                                                                          harness.makeClass(row.level));
        auto actor = [&](std::string_view name, uint8_t hero) {
            // This is `hero`, a different field from the `heroFlags` that the party tests set.
            return harness.make(name, HostKind::Actor, nullptr, [&](ClassRecord& record) { record.hero = hero; });
        };
        // Each item lies in its holder's hand: its "owner" names the holder, its "place" is the hand.
        auto held = [&](Object* holder, std::string_view name, HostKind kind, std::string_view mesh = {}) {
            Class* cls = harness.makeClass(name, {{"mesh", TypeKind::String}, {"owner", TypeKind::String},
                                                  {"place", TypeKind::Int}});
            Object* made = harness.make(name, kind, cls);
            if (!mesh.empty()) objectVars::mesh(*made)->value = Value::ofString(mesh);
            objectVars::owner(*made)->value = Value::ofString(holder->name);
            objectVars::setPlace(*made, inventory::kInHand);
            return made;
        };
        held(actor("hero", 1), "gun", HostKind::Weapon);
        // A held item that is not a weapon counts as no weapon, even with a mesh, hence the
        // expected `carrier:-`.
        held(actor("carrier", 1), "lamp", HostKind::Item, "lamp");
        actor("unarmed", 1);
        held(actor("hero2", 2), "gun3", HostKind::Weapon);
        held(actor("guard", 0), "gun2", HostKind::Weapon, "rifle");
        held(actor("bare", 0), "gun4", HostKind::Weapon);
        held(actor("porter", 0), "box", HostKind::Item, "box");
        // The holder is an item and not an actor, so its weapon brings no call even in the combat
        // level, although it has a mesh.
        held(harness.make("rack", HostKind::Item), "gun5", HostKind::Weapon, "rifle");
        world::updateHeldWeaponStances(harness.world);
        EXPECT_EQ(stances.calls, row.calls) << row.level;
    }
}

} // namespace
} // namespace qm
