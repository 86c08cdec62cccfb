// The hero natives called as scripts call them: the selected hero, whether a
// name is a hero in play or any hero stands in an area, the party switched
// off and on around the selected hero, a hero taken into the party or out
// of it with the roles following, and the party placed on an area's points.
#include "core/natives/natives.h"

#include "core/battle_scene.h"
#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/var_text.h"
#include "core/world/role_sync.h"
#include "core/world/world_services.h"
#include "loaders/levels/areas_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using testing::varText;

Value heroText(std::string_view value) { return Value::ofString(value); }

// Records the party placements asked for.
class PartyRecorder final : public ActorAnimation {
public:
    // Placements are joined in order, as in "party at gate 1;", with the area spelled as the
    // native passed it on. The other methods record nothing and merely satisfy the interface.
    std::string calls;

    void playAnim(Object&, std::string_view, bool, bool) override {}
    void pickIdle(Object&) override {}
    void useWalkAnim(Object&) override {}
    void stopWalk(Object&) override {}
    Status runActions(Object&) override { return success(); }
    Status walkOnTrack(Object&, std::string_view, int32_t, float) override { return success(); }
    std::string_view findAnim(const Object&, std::string_view name) override { return name; }
    std::optional<ModelLinks> modelLinks(const Object&) override { return std::nullopt; }
    void placePartyAtPath(std::string_view area, int32_t mode) override
    {
        calls += "party at " + std::string(area) + " " + std::to_string(mode) + ";";
    }
};

// Each test gets a fresh scene with the recorder as its animation service. Natives are called
// through their registrations with the world as context, without any script in between.
class HeroNatives : public ::testing::Test {
protected:
    PartyRecorder party;  // outlives the World that borrows it
    testing::BattleScene scene;
    // A reference into scene, so it has to be declared after it.
    World& world = scene.world;

    void SetUp() override { world.services.animation = &party; }

    // A hero from a hero class, placed, in the party unless `outside`.
    Object* hero(std::string_view name, bool outside = false)
    {
        // The class bears the hero's own name and has float fields for the position, which the
        // area test moves.
        Object* object = scene.harness.make(name, HostKind::Actor, scene.harness.makeClass(name, {{"x", TypeKind::Float},
                                                                                                  {"y", TypeKind::Float},
                                                                                                  {"z", TypeKind::Float}}),
                                            [](ClassRecord& record) {
                                                // Two separate marks on the class record. The tests
                                                // also build actors that have heroFlags alone, and
                                                // the natives do not take those for heroes.
                                                record.heroFlags = 1;
                                                record.hero = 1;
                                            });
        scene.setVar(*object, "outside_party", Value::ofInt(outside ? 1 : 0));
        object->host->actor.placed = 1;
        return object;
    }

    NativeResult call(std::string_view native, std::vector<Value> args)
    {
        NativeResult result;
        // Stays in place when no registration has the name, which answer() then reports as a
        // failure. A native has to clear it itself.
        result.error = Error::ScriptFault;
        for (const natives::Registration& registration : natives::registrations())
            if (registration.classicName == native)
                registration.fn(result, &world, world.runtime, nullptr, args.data(), static_cast<uint32_t>(args.size()));
        return result;
    }

    // For natives that answer a whole number. When the value is of another type it returns -99,
    // which no row expects, so the row's own check fails too and prints its label.
    int32_t answer(std::string_view native, std::vector<Value> args)
    {
        const NativeResult result = call(native, std::move(args));
        EXPECT_EQ(result.error, Error::None) << native;
        EXPECT_TRUE(result.value.isInt()) << native;
        return result.value.isInt() ? result.value.asInt() : -99;
    }

    // One digit per object in the order of creation, so "1011" with ayla, bram, cato and dog means
    // that only bram is disabled.
    std::string enabled() const
    {
        std::string out;
        for (const Object* object : world.runtime.objects) out += std::to_string(object->enabled);
        return out;
    }
};

TEST_F(HeroNatives, TheSelectedHeroAndWhoIsAHero)
{
    world.selectedHero = "Ayla";
    const NativeResult selected = call("GUI_GetSelectedHero", {});
    ASSERT_TRUE(selected.value.isString());
    world.selectedHero = "Bram";  // the answer is a copy
    EXPECT_EQ(selected.value.asString(), "Ayla");

    hero("ayla");
    hero("bram", true)->enabled = 1;
    hero("cato")->enabled = 0;
    scene.harness.make("dog", HostKind::Actor);
    // Carries heroFlags but is neither an actor nor built from a hero class, so the flag alone
    // must not make it a hero.
    scene.harness.make("banner", HostKind::Anim, nullptr, [](ClassRecord& record) { record.heroFlags = 1; });
    struct Row {
        std::string_view name;
        int32_t answer;
    };
    // Being in play is what counts, not the party: bram is outside it and answers 1, while cato
    // belongs to it but is disabled and answers 0. Names match in any case.
    const Row rows[] = {{"AYLA", 1}, {"bram", 1}, {"cato", 0}, {"dog", 0}, {"banner", 0}, {"nobody", 0}};
    for (const Row& row : rows) EXPECT_EQ(answer("GUI_IsHero", {heroText(row.name)}), row.answer) << row.name;
    EXPECT_EQ(answer("GUI_IsHero", {}), 0);
}

TEST_F(HeroNatives, AnyHeroInAnAreaCountsEnabledPlacedHeroesInOrOutOfTheParty)
{
    // The corners are picture coordinates, not floor coordinates: a hero is inside when its place
    // on the picture falls in this square of 100 by 100.
    const std::vector<levelText::Vec3> square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    world.geometry.areas = {{.name = "Yard", .points = square, .outline = levelFiles::areaOutline(square)}};
    // Kept outside the party for the whole test, so the first row's 1 shows that membership is not
    // asked for.
    Object* ayla = hero("ayla", true);
    // Stands inside the area, placed, through all the rows. Those that answer 0 therefore also
    // show that an actor who is no hero does not count.
    Object* guard = scene.harness.make("guard", HostKind::Actor);
    // The fixed view shows the floor point (x, y) at about (0.87x - 0.5y, ...): put both at picture (50, 50).
    const WorldPoint inside = projection::unproject(world.camera, 50.0f, 50.0f, 0.0f);
    // x = 500 lies well to the right of the area's edge at 100, at the same height as the inside
    // point.
    const WorldPoint outside = projection::unproject(world.camera, 500.0f, 50.0f, 0.0f);
    guard->host->actor.placed = 1;
    objectVars::setPosition(*guard, inside.x, inside.y, inside.z);
    struct Row {
        std::string_view what;
        WorldPoint at;
        uint8_t placed;
        uint8_t enabled;
        std::string_view area;
        int32_t answer;
    };
    // Each row changes one condition of the first, which alone answers 1. Position, placed and
    // enabled are set anew every time, so the order of the rows does not matter. "YARD" finds the
    // area named "Yard".
    const Row rows[] = {
        {"inside, outside the party", inside, 1, 1, "YARD", 1},
        {"outside the area", outside, 1, 1, "yard", 0},
        {"not placed", inside, 0, 1, "yard", 0},
        {"disabled", inside, 1, 0, "yard", 0},
        {"no such area", inside, 1, 1, "field", 0},
    };
    for (const Row& row : rows) {
        objectVars::setPosition(*ayla, row.at.x, row.at.y, row.at.z);
        ayla->host->actor.placed = row.placed;
        ayla->enabled = row.enabled;
        EXPECT_EQ(answer("HeroInArea", {heroText(row.area)}), row.answer) << row.what;
    }
}

TEST_F(HeroNatives, DisableThenEnableTheParty)
{
    hero("ayla");
    hero("bram");
    hero("cato", true);
    scene.harness.make("dog", HostKind::Actor);
    world.selectedHero = "AYLA";
    // Only bram is switched off: ayla is the selected hero, matched in any case, cato is outside
    // the party and dog is no hero.
    EXPECT_EQ(answer("DisableHeroes", {}), 0);
    EXPECT_EQ(enabled(), "1011");  // the selected hero and the heroes outside the party keep their state
    // cato and dog are disabled by hand so that EnableHeroes would show if it touched them. It
    // brings bram back and leaves both off: "1100".
    world.runtime.findObject("cato")->enabled = 0;
    world.runtime.findObject("dog")->enabled = 0;
    EXPECT_EQ(answer("EnableHeroes", {}), 0);
    EXPECT_EQ(enabled(), "1100");
    world.selectedHero = "";
    EXPECT_EQ(answer("DisableHeroes", {}), 0);  // no selected hero: every party hero
    EXPECT_EQ(enabled(), "0000");
}

TEST_F(HeroNatives, AHeroJoinsOrLeavesThePartyWithItsRoles)
{
    Object* ayla = hero("ayla");
    Object* bram = hero("bram", true);
    // The host has its own copy of the flags. A hero outside the party has them at 0 while the
    // class keeps 1, and joining has to restore them.
    bram->host->heroFlags = 0;
    // Has the flags but no hero class and no outside_party variable, which varText shows as
    // "missing". The native must leave it as it is.
    Object* dog = scene.harness.make("dog", HostKind::Actor, nullptr, [](ClassRecord& record) { record.heroFlags = 1; });
    // Sets the role bits to match the party before the first row, so that later changes come from
    // the native.
    ASSERT_TRUE(world::syncRoles(world, nullptr));
    ASSERT_EQ(ayla->roleBits, kRoleHero);
    struct Row {
        std::string_view what;
        std::vector<Value> args;
        std::string_view after;  // outside_party, hero flags and roles of ayla, bram, dog
    };
    // The rows build on each other, and each lists all three objects to show that the others are
    // untouched. The second argument is read as a whole number: the text "2" lets bram join, but
    // 0.5 counts as 0 and ayla stays out until the row with 1.
    const Row rows[] = {
        {"ayla leaves", {heroText("AYLA"), Value::ofInt(0)}, "1 0 0 | 1 0 0 | missing 1 1"},
        {"bram joins by text", {heroText("bram"), heroText("2")}, "1 0 0 | 0 1 1 | missing 1 1"},
        {"one argument", {heroText("ayla")}, "1 0 0 | 0 1 1 | missing 1 1"},
        {"no hero class", {heroText("dog"), Value::ofInt(0)}, "1 0 0 | 0 1 1 | missing 1 1"},
        {"ayla comes back", {heroText("ayla"), Value::ofFloat(0.5f)}, "1 0 0 | 0 1 1 | missing 1 1"},
        {"ayla comes back with 1", {heroText("ayla"), Value::ofInt(1)}, "0 1 1 | 0 1 1 | missing 1 1"},
    };
    const auto state = [](const Object& object) {
        return varText(object, "outside_party") + " " + std::to_string(object.host->heroFlags) + " " +
               std::to_string(object.roleBits);
    };
    for (const Row& row : rows) {
        EXPECT_EQ(answer("HERO_EnableEnumerate", row.args), 0) << row.what;
        EXPECT_EQ(state(*ayla) + " | " + state(*bram) + " | " + state(*dog), row.after) << row.what;
    }
}

TEST_F(HeroNatives, PlaceHeroesNeedsAnAreaName)
{
    struct Row {
        std::string_view what;
        std::vector<Value> args;
        int32_t answer;
        std::string_view calls;
    };
    // The mode may be a number or text and is 0 when left out. The area name is passed on as
    // written, "Gate" included, and a number is not accepted as a name.
    const Row rows[] = {
        {"a name and a mode", {heroText("gate"), Value::ofInt(1)}, 1, "party at gate 1;"},
        {"the mode as text", {heroText("gate"), heroText("1")}, 1, "party at gate 1;"},
        {"no mode", {heroText("Gate")}, 1, "party at Gate 0;"},
        {"a number places nothing", {Value::ofInt(5)}, 0, ""},
        {"nothing at all", {}, 0, ""},
    };
    for (const Row& row : rows) {
        party.calls.clear();
        // Reset for each row, so that a 1 afterwards comes from this call. The camera is told to
        // centre on the hero only when a placement was asked for, which is why it equals the
        // answer.
        world.play.camera.centreOnHero = 0;
        EXPECT_EQ(answer("PlaceHeroes", row.args), row.answer) << row.what;
        EXPECT_EQ(party.calls, row.calls) << row.what;
        EXPECT_EQ(world.play.camera.centreOnHero, row.answer) << row.what;
    }
    // Held back by the run that asked for a level switch: 0, nothing placed.
    party.calls.clear();
    Runtime& runtime = world.runtime;
    {
        const Runtime::OuterCall outer(runtime);
        // The counters are raised by hand to look like a script run in progress. switchSerial is
        // then set to this run's number, which marks it as the one that asked for the switch to
        // L02.
        ++runtime.outerCalls;
        ++runtime.depth;
        world.switchTarget = "L02";
        world.deferredCalls.switchSerial = runtime.outerCalls;
        EXPECT_EQ(answer("PlaceHeroes", {heroText("gate")}), 0);
        EXPECT_EQ(answer("DisableHeroes", {}), 0);
        // Taken back by hand before the scope of outer ends, since it was also raised by hand.
        --runtime.depth;
    }
    EXPECT_EQ(party.calls, "");
    // Both calls answered 0 at once and were queued in the order they were made, so the placement
    // comes before the switching off.
    ASSERT_EQ(world.deferredCalls.calls.size(), 2u);
    EXPECT_EQ(world.deferredCalls.calls[0].kind, natives::DeferredKind::PlaceHeroes);
    EXPECT_EQ(world.deferredCalls.calls[1].kind, natives::DeferredKind::DisableHeroes);
}

} // namespace
} // namespace qm
