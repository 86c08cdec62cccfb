// Ending Worlds and finding them: destroy gives back every byte without
// asking for more and releases the provider once, class sources resolve
// generated > loose > archive with unsafe names kept from the provider, and
// the host's current World, caches and snapshots behave across restarts,
// failed restores and deinit.
#include "core/creation/world_host.h"
#include "script/values/arena.h"
#include "core/classes/world_objects.h"
#include "fixtures/counting_resource.h"
#include "fixtures/memory_game_data.h"
#include "fixtures/refusing_resource.h"
#include "rules/lookups/rules_state.h"
#include "core/world_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

std::string hostJoined(const std::vector<std::string>& lines)
{
    // Each line is closed by a semicolon, so an empty list gives "" and two equal requests stay
    // visible as "c.act;c.act;".
    std::string out;
    for (const std::string& line : lines) out += line + ";";
    return out;
}

// An object with a default host in the World.
Object* makeObject(World& world, std::string_view name)
{
    ClassRecord record;
    record.initForExtension("");
    // The kind is set after the record has been initialised, so that Actor is what stands when the
    // object is made.
    record.kind = HostKind::Actor;
    // The object's name serves as the class name too. Both results are taken without a check, so
    // this helper is for Worlds whose allocator still gives memory.
    return *world::createObject(world, name, *world.runtime.makeClass(name, nullptr), record);
}

// What the layers above give each World of these tests: "Anna", as the
// level would, and the walk changes a restore lays back, noted and failing
// with `failure` when set.
struct HostLayers final : WalkAreaService {
    std::vector<std::string> walks;  // "<area> on <World's level>"
    Error failure = Error::None;

    Status setAreaWalkable(World& world, std::string_view area, bool, int32_t) override
    {
        // The call is noted before the failure is returned, so a test can see that a restore got
        // as far as the walk change even when it fails there.
        walks.push_back(std::string(area) + " on " + std::string(world.levelName));
        if (failure != Error::None) return failure;
        return success();
    }
    Status testFloorChange(World&, std::string_view, int32_t) override { return success(); }

    static Status prepare(void* context, World& world)
    {
        // Each new World needs the service set here, before a saved level is laid, or the walk
        // changes of that level would not reach this object.
        world.sceneServices.walkAreas = static_cast<HostLayers*>(context);
        // Anna must exist before a restore runs, because the saved record of that name is laid
        // onto her.
        makeObject(world, "Anna");
        return success();
    }
};

// A saved level: Anna as a hero, and one walk change.
LevelRecord& addSavedLevel(LevelSnapshot& snapshot, std::string_view name)
{
    LevelRecord level;
    // The name is copied into the snapshot's own memory, since `name` may be a view of a caller's
    // string. The other texts are literals and last for the whole run.
    level.name = *arena::copyText(snapshot.memory(), name);
    ObjectRecord anna;
    anna.name = "Anna";
    anna.className = "Anna";
    anna.kind = 5;
    anna.enabled = true;
    anna.heroFlag = true;
    EXPECT_TRUE(snapshot::append(snapshot.memory(), level.objects, anna).ok());
    EXPECT_TRUE(snapshot::append(snapshot.memory(), level.walkOverrides, AreaWalkOverride{"bridge", 0, true}).ok());
    // The level is appended last, when its objects and walk changes are complete.
    EXPECT_TRUE(snapshot::append(snapshot.memory(), snapshot.levels, level).ok());
    // The result refers to the newest entry inside the snapshot, so use it before appending
    // another level, which may move the entries.
    return snapshot.levels.back();
}

// Snapshots take their memory from new and delete and not from the counting allocator. A snapshot
// that is still kept therefore does not disturb a check that the Worlds gave everything back.
LevelSnapshot emptySnapshot() { return LevelSnapshot::make(*std::pmr::new_delete_resource()).value(); }

bool heroFlagged(const World& world, std::string_view name)
{
    // An object that does not exist or has no host counts as no hero, so callers need no check of
    // their own. The hero mark is the lowest bit of the flags.
    const Object* const object = world.runtime.findObject(name);
    return object && object->host && (object->host->heroFlags & 1) != 0;
}

// Worlds over a level in memory and a counting allocator.
struct Worlds {
    rules::RulesState rules;
    fixtures::CountingResource memory;
    // `builder` holds a reference to `level`, so `level` has to be declared before it.
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    HostLayers layers;

    // A World as creation leaves it, made without creation.
    World* make()
    {
        World* const world = *world::newRecord(rules, *std::pmr::get_default_resource(), memory);
        // The World owns the provider through `ownedProvider`, while `provider` is the plain
        // pointer that the code uses. Both must name the same object, or the release would not
        // match the use.
        world->ownedProvider = std::make_unique<fixtures::MemoryGameData>(level);
        world->provider = world->ownedProvider.get();
        // The builder counts the providers it makes. This one is made past it, so it is counted by
        // hand to keep `released` and `made` comparable.
        ++level.made;
        return world;
    }

    WorldHost host()
    {
        // The host holds pointers to the members of this Worlds, so the Worlds must outlive it.
        // The tests declare it first for that reason.
        WorldHost made;
        made.maker.rules = &rules;
        made.maker.worldAllocator = &memory;
        made.maker.builder = &builder;
        made.maker.layers = {&layers, &HostLayers::prepare};
        return made;
    }

    void keep(WorldHost& host, std::string_view name)
    {
        // The snapshot is made on first use, so several levels can be kept one after another in
        // the same one.
        if (!host.keptSnapshot) host.keptSnapshot = emptySnapshot();
        addSavedLevel(*host.keptSnapshot, name);
    }

    // Every World made is gone again.
    void expectAllReleased() const
    {
        // Comparing the two counts catches a provider released twice as well as one that was not
        // released.
        EXPECT_EQ(level.released, level.made);
        EXPECT_EQ(memory.outstanding, 0u);
    }
};

TEST(WorldTeardown, DestroyNeverAsksForMemory)
{
    rules::RulesState rules;
    fixtures::RefusingResource memory;
    World* const world = *world::newRecord(rules, *std::pmr::get_default_resource(), memory);
    for (const std::string_view name : {"door", "hero"}) makeObject(*world, name);
    // Memory is refused only from here on, after the World and its objects were made.
    memory.refuse = true;
    world::destroy(world);
    // `refused` would be set by any request during the destroy, even one whose failure was
    // swallowed.
    EXPECT_FALSE(memory.refused);
    // Destroying no World is allowed and does nothing.
    world::destroy(nullptr);

    // The allocator still refuses, and a new World now fails. That also shows the refusal was
    // really in force during the destroy above.
    EXPECT_EQ(world::newRecord(rules, *std::pmr::get_default_resource(), memory).error(), Error::OutOfMemory);
}

TEST(WorldTeardown, ResetEmptiesTheWorldAndDestroyReleasesTheProviderOnce)
{
    Worlds worlds;
    World* const world = worlds.make();
    for (const std::string_view name : {"door", "hero", "sword"}) makeObject(*world, name);
    // The parts of the World are filled so that reset has something to empty, including particles
    // nested inside an emitter.
    world->effects.sprites.resize(40);
    world->effects.emitters.resize(2);
    world->effects.emitters[1].particles.resize(10);
    world->effects.effectTick = 9;
    world->sound.videos.resize(3);
    world->battle.active = 1;
    world->battle.fighters.resize(5);
    world->levelName = "L01";
    GameData* const provider = world->provider;
    // More than the bare record is outstanding, so the contents are drawn from the counted
    // allocator and the final check for zero covers them too.
    EXPECT_GT(worlds.memory.outstanding, sizeof(World));

    world::reset(*world);
    EXPECT_TRUE(world->runtime.objects.empty());
    EXPECT_EQ(world->runtime.findObject("door"), nullptr);
    EXPECT_EQ(world->battle.active, 0);
    EXPECT_TRUE(world->effects.sprites.empty());
    EXPECT_TRUE(world->effects.emitters.empty());
    EXPECT_EQ(world->effects.effectTick, 0u);
    // A reset keeps the provider, because the emptied World can still be used. Only destroy
    // releases it.
    EXPECT_EQ(world->provider, provider);
    EXPECT_EQ(worlds.level.released, 0u);

    world::destroy(world);
    EXPECT_EQ(worlds.level.released, 1u);
    EXPECT_EQ(worlds.memory.outstanding, 0u);
}

// Notes each battle it is asked to let go of, by its fighters' names.
class NotedTeardown final : public BattleTeardown {
public:
    std::vector<std::string> battles;

    void deinit(World& world) override
    {
        BattleState& battle = world.battle;
        std::string names;
        // The names are read through the fighters' objects, so this works only while those objects
        // are alive. The teardown must therefore be asked before the World lets go of its objects.
        for (const BattleFighter& fighter : battle.fighters) names += std::string(fighter.object->name) + " ";
        battles.push_back(names);
        battle.fighters.clear();
        battle.active = 0;
    }
};

TEST(WorldTeardown, TheBattleSystemLetsGoOfAnActiveBattleFirst)
{
    struct Case {
        const char* name;
        bool active;
        bool destroy;  // else reset
        std::vector<std::string> battles;
    };
    // The expected text ends in a space because each name is followed by one. The last case still
    // has three fighters in its list but expects no call, so `active` alone decides and not the
    // length of the list.
    const Case cases[] = {
        {"a reset in battle", true, false, {"hero m1 barrel "}},
        {"a destroy in battle", true, true, {"hero m1 barrel "}},
        {"no battle", false, false, {}},
    };
    for (const Case& c : cases) {
        Worlds worlds;
        NotedTeardown teardown;
        World* const world = worlds.make();
        world->battleTeardown = &teardown;
        world->battle.active = c.active ? 1 : 0;
        for (const std::string_view name : {"hero", "m1", "barrel"}) {
            BattleFighter fighter;
            fighter.object = makeObject(*world, name);
            world->battle.fighters.push_back(fighter);
        }
        if (c.destroy) {
            world::destroy(world);
        } else {
            world::reset(*world);
            // The reset drops the pointer to the teardown, so the destroy that follows does not
            // report the same battle a second time.
            EXPECT_EQ(world->battleTeardown, nullptr) << c.name << ": an emptied World asks no one";
            world::destroy(world);
        }
        // One entry for each case in battle: the teardown is asked once, and with all three
        // fighters still named.
        EXPECT_EQ(teardown.battles, c.battles) << c.name;
        worlds.expectAllReleased();
    }
}

TEST(WorldTeardown, ResolveNamePrefersGeneratedThenLooseThenArchive)
{
    testing::WorldHarness harness;
    World& world = harness.world;
    fixtures::MemoryLevel level;
    fixtures::MemoryGameData data(level);
    world.provider = &data;
    // a.act exists in all three places, b.act in two and c.act only in the archive, so each source
    // gets a case in which it is the first to have the text.
    level.scripts = {{"a.act", "archive a"}, {"b.act", "archive b"}, {"c.act", "archive c"}};
    level.overrides = {{"a.act", "loose a"}, {"b.act", "loose b"}};
    world.generatedSources.emplace("a.act", "generated a");
    world.generatedSources.emplace("Z.act", "generated Z");

    struct Case {
        std::string_view name;
        std::string_view text;
        std::string_view asked;  // the loose files, then the archive
    };
    // The requests show the path taken. A generated text asks the provider nothing, a loose file
    // is found at the first request, and an archive text needs both. A name that is found nowhere
    // gives an empty text and no error, and an empty or unsafe name does not reach the provider.
    const Case cases[] = {
        {"a.act", "generated a", ""},
        {"b.act", "loose b", "b.act;"},
        {"c.act", "archive c", "c.act;c.act;"},
        {"d.act", "", "d.act;d.act;"},
        {"z.act", "", "z.act;z.act;"},  // generated sources match exact bytes
        {"", "", ""},
        {"../x", "", ""},
        {"/etc/passwd", "", ""},
        {"a\\..\\b", "", ""},
        {"C:x.act", "", ""},
    };
    for (const Case& c : cases) {
        // The list of requests is emptied for each case, since it would otherwise grow over the
        // whole table.
        level.asked.clear();
        const Result<std::string_view> text = world::resolveName(world, c.name);
        ASSERT_TRUE(text.ok()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
        EXPECT_EQ(hostJoined(level.asked), c.asked) << c.name;
    }

    world::installNameResolver(world);
    EXPECT_EQ(world.runtime.nameResolver.resolve(world.runtime.nameResolver.context, "c.act"), "archive c");

    level.scriptFailure = Error::InputOutput;
    EXPECT_EQ(world::resolveName(world, "c.act").error(), Error::InputOutput);
    // The installed callback returns plain text and cannot carry an error, so a failed read looks
    // like an empty source there, while resolveName itself reports it.
    EXPECT_EQ(world.runtime.nameResolver.resolve(world.runtime.nameResolver.context, "c.act"), "");
    // Without a provider only the generated sources are left. Other names then give an empty text
    // and still count as a success.
    world.provider = nullptr;
    EXPECT_EQ(*world::resolveName(world, "c.act"), "");
    EXPECT_EQ(*world::resolveName(world, "a.act"), "generated a");
}

TEST(WorldHostCaches, KeptWorldsAreFoundIgnoringCase)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    World* const kept = worlds.make();
    World* const rebuilt = worlds.make();
    // The keys are put in lower case. A lookup lowers the name it is asked for, so "HaLL" finds
    // "hall", and a key with capitals would not be found.
    host.keptWorlds.emplace("l01", kept);
    host.rebuiltWorlds.emplace("hall", rebuilt);

    struct Case {
        std::string_view name;
        World* world;
    };
    const Case cases[] = {{"L01", kept}, {"l01", kept}, {"HaLL", rebuilt}, {"L02", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        const Result<World*> found = world::resolveWorld(host, c.name);
        ASSERT_TRUE(found.ok()) << c.name;
        EXPECT_EQ(*found, c.world) << c.name;
    }
    // Finding a World does not make it current, and the empty list of levels shows that nothing
    // was built for it.
    EXPECT_EQ(host.current, nullptr);
    EXPECT_TRUE(worlds.level.levels.empty());
    // The host owns both cached Worlds, so they end here and not with the test's own objects.
    world::deinit(host);
}

TEST(WorldHostCaches, SnapshotsOnlyUnderSafeNamesOfAtMost64Bytes)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    // The builder is set to fail, which makes a found snapshot visible: NoSuchLevel means the
    // record was found and its World was attempted, a null World means that no record was used.
    worlds.builder.failure = Error::NoSuchLevel;
    const std::string longest(64, 'a');
    const std::string tooLong(65, 'a');
    // Records are kept under the unsafe and the overlong names as well, so when those find nothing
    // it is the name that was turned down and not the record that was absent.
    for (const std::string_view name : {std::string_view(longest), std::string_view(tooLong), std::string_view("../x"),
                                        std::string_view("/etc/passwd"), std::string_view("a\\..\\b"),
                                        std::string_view("Hall")})
        worlds.keep(host, name);

    struct Case {
        std::string_view name;
        Error error;  // None: none, and no level asked for
    };
    // 65 bytes is refused and 64 is accepted. "L02" and "hall2" are fine as names but have no
    // record, and "hall2" shows that the whole name has to match. "HALL" finds "Hall".
    const Case cases[] = {
        {tooLong, Error::None},        {"../x", Error::None},           {"/etc/passwd", Error::None},
        {"a\\..\\b", Error::None},      {"L02", Error::None},            {"hall2", Error::None},
        {longest, Error::NoSuchLevel}, {"HALL", Error::NoSuchLevel},
    };
    for (const Case& c : cases) {
        worlds.level.levels.clear();
        const Result<World*> found = world::resolveWorld(host, c.name);
        if (c.error == Error::None) {
            ASSERT_TRUE(found.ok()) << c.name;
            EXPECT_EQ(*found, nullptr) << c.name;
            EXPECT_EQ(hostJoined(worlds.level.levels), "") << c.name;
        } else {
            EXPECT_EQ(found.error(), c.error) << c.name;
            // The level is asked for under the name the caller used and not the one in the record.
            EXPECT_EQ(hostJoined(worlds.level.levels), std::string(c.name) + ";") << c.name;
        }
    }
    EXPECT_EQ(host.keptSnapshot->levels.back().name, "Hall");  // a failed creation keeps the snapshot
    EXPECT_TRUE(host.rebuiltWorlds.empty());
    worlds.expectAllReleased();
}

TEST(WorldHostCaches, ASnapshotIsRebuiltOnce)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    worlds.keep(host, "Hall");
    const Result<World*> first = world::resolveWorld(host, "HALL");
    ASSERT_TRUE(first.ok());
    ASSERT_NE(*first, nullptr);
    EXPECT_EQ((*first)->levelName, "HALL");  // the name as asked for
    EXPECT_NE((*first)->runtime.findObject("anna"), nullptr);
    // The new World can look up other Worlds through its host, and it shares the host's one battle
    // block instead of having its own.
    EXPECT_EQ((*first)->resolver.context, &host);
    EXPECT_EQ((*first)->sharedBattleBlock, &host.sharedBattleBlock);
    EXPECT_EQ(host.current, nullptr);
    // An empty name marks the record as spent. Without that the same level could be built from it
    // a second time.
    EXPECT_EQ(host.keptSnapshot->levels[0].name, "");
    EXPECT_TRUE(heroFlagged(**first, "anna"));

    // The second lookup finds the World among the rebuilt ones, even though the name is now
    // spelled in another case.
    const Result<World*> second = world::resolveWorld(host, "hall");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, *first);
    const Result<World*> throughTheWorld = (*first)->resolver.resolve((*first)->resolver.context, "Hall");
    EXPECT_EQ(*throughTheWorld, *first);
    // Three lookups led to one build and one walk change.
    EXPECT_EQ(hostJoined(worlds.level.levels), "HALL;");
    EXPECT_EQ(hostJoined(worlds.layers.walks), "bridge on HALL;");
    world::deinit(host);
    worlds.expectAllReleased();
}

TEST(WorldHostCaches, AFailedRestoreOfASnapshotDestroysItsWorld)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    worlds.keep(host, "Hall");
    // The failure comes from the walk change, so the World has already been made when the restore
    // breaks off and has to be destroyed again.
    worlds.layers.failure = Error::BadSave;
    EXPECT_EQ(world::resolveWorld(host, "hall").error(), Error::BadSave);
    // The record keeps its name and is not spent, so a later lookup can try it again.
    EXPECT_EQ(host.keptSnapshot->levels[0].name, "Hall");
    EXPECT_TRUE(host.rebuiltWorlds.empty());
    EXPECT_EQ(host.current, nullptr);
    worlds.expectAllReleased();
}

TEST(WorldHostRestart, TheNewWorldBecomesCurrent)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    // The null pointer at the end means that no saved level is laid, which is why no walk change
    // is noted in this test.
    const Result<World*> first = world::restart(host, "L01", WorldOptions{}, nullptr);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(host.current, *first);
    EXPECT_EQ((*first)->levelName, "L01");
    EXPECT_TRUE((*first)->resolver.present);
    EXPECT_EQ((*first)->sharedBattleBlock, &host.sharedBattleBlock);

    const Result<World*> second = world::restart(host, "L02", WorldOptions{}, nullptr);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(host.current, *second);
    // The second restart ended the first World, so one provider is released while the second World
    // is still running.
    EXPECT_EQ(worlds.level.released, 1u);
    EXPECT_TRUE(worlds.layers.walks.empty());
    world::dropWorld(host);
    EXPECT_EQ(host.current, nullptr);
    worlds.expectAllReleased();
}

TEST(WorldHostRestart, WorldsKeptAcrossReuseTheMemoryOfTheWorldsBefore)
{
    Worlds worlds;
    {
        // The host lives in a block of its own. It keeps memory back for the next World until it
        // is destroyed itself, so the final check can only hold after this block.
        WorldHost host = worlds.host();
        ASSERT_TRUE(world::keepAcrossWorlds(host, worlds.memory).ok());
        // From now on Worlds draw from the host's own memory, which in turn draws from the
        // allocator that was passed in.
        EXPECT_EQ(host.maker.worldAllocator, host.memory.get());
        EXPECT_EQ(host.maker.modules, host.modules.get());
        ASSERT_TRUE(world::restart(host, "L01", WorldOptions{}, nullptr).ok());
        // The figures are taken after the first World, when the host's memory has grown to what
        // this level needs.
        const size_t asked = worlds.memory.allocations;
        const size_t held = worlds.memory.outstanding;
        // The same level is restarted each time, so each World needs what the one before gave
        // back, and the allocator behind must see no new request.
        for (const std::string_view level : {"L01", "L01", "L01"}) {
            ASSERT_TRUE(world::restart(host, level, WorldOptions{}, nullptr).ok());
            EXPECT_EQ(worlds.memory.allocations, asked);
            EXPECT_EQ(worlds.memory.outstanding, held);
        }
        world::deinit(host);
        // Nothing is in use any more, yet the memory below is still outstanding: deinit ends the
        // Worlds but keeps their memory.
        EXPECT_EQ(host.memory->inUse(), 0u);
        EXPECT_GT(worlds.memory.outstanding, 0u);  // kept for the next World
        ASSERT_TRUE(world::restart(host, "L02", WorldOptions{}, nullptr).ok());
        world::deinit(host);
    }
    worlds.expectAllReleased();
}

TEST(WorldHostRestart, ASavedLevelIsLaidOnceAndNamesTheSelectedHero)
{
    struct Case {
        std::string_view hero;
        std::string_view selected;
    };
    // "anna" finds the object and the World holds its own spelling, "Anna". A name without an
    // object selects nobody and is no error.
    const Case cases[] = {{"anna", "Anna"}, {"nobody", ""}, {"", ""}};
    for (const Case& c : cases) {
        Worlds worlds;
        WorldHost host = worlds.host();
        LevelSnapshot snapshot = emptySnapshot();
        LevelRecord& saved = addSavedLevel(snapshot, "L01");
        WorldOptions options;
        options.selectedHero = c.hero;
        const Result<World*> made = world::restart(host, "L01", options, &saved);
        ASSERT_TRUE(made.ok()) << c.hero;
        EXPECT_EQ((*made)->selectedHero, c.selected) << c.hero;
        // Laying the level spends the record, shown by its emptied name, so it cannot be laid
        // twice.
        EXPECT_EQ(saved.name, "") << c.hero;
        EXPECT_TRUE(heroFlagged(**made, "Anna")) << c.hero;
        EXPECT_EQ(hostJoined(worlds.layers.walks), "bridge on L01;") << c.hero;
        world::deinit(host);
    }
}

TEST(WorldHostRestart, AFailedRestartLeavesNoCurrentWorld)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    host.current = worlds.make();
    worlds.builder.failure = Error::NoSuchLevel;
    EXPECT_EQ(world::restart(host, "L01", WorldOptions{}, nullptr).error(), Error::NoSuchLevel);
    // The old World is ended even though no new one could be made, so a failed restart does not
    // fall back to it.
    EXPECT_EQ(host.current, nullptr);
    EXPECT_EQ(worlds.level.released, 1u);
    // Dropping with no current World does nothing, and the count of released providers stays at
    // one.
    world::dropWorld(host);
    EXPECT_EQ(worlds.level.released, 1u);
    EXPECT_EQ(hostJoined(worlds.level.levels), "L01;");

    worlds.level.levels.clear();
    // The builder would still answer NoSuchLevel, so NotFound shows that these names are turned
    // down before it is asked. "a/b" is refused too, although it does not leave its folder.
    for (const std::string_view name : {"../x", "/etc/passwd", "a\\..\\b", "", "a/b"})
        EXPECT_EQ(world::restart(host, name, WorldOptions{}, nullptr).error(), Error::NotFound) << name;
    EXPECT_TRUE(worlds.level.levels.empty());

    // A restore that fails ends the new World too: nothing is current, and
    // the saved level stays as it was.
    worlds.builder.failure = Error::None;
    worlds.layers.failure = Error::BadSave;
    LevelSnapshot snapshot = emptySnapshot();
    LevelRecord& saved = addSavedLevel(snapshot, "L01");
    EXPECT_EQ(world::restart(host, "L01", WorldOptions{}, &saved).error(), Error::BadSave);
    EXPECT_EQ(host.current, nullptr);
    EXPECT_EQ(saved.name, "L01");
    worlds.expectAllReleased();
}

TEST(WorldHostRestart, DeinitEmptiesTheHostWhichThenRestarts)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    // One World in each place where a host can hold one, besides a kept snapshot, so that deinit
    // has to empty all four.
    host.current = worlds.make();
    host.keptWorlds.emplace("l01", worlds.make());
    host.rebuiltWorlds.emplace("hall", worlds.make());
    worlds.keep(host, "L02");

    world::deinit(host);
    EXPECT_EQ(host.current, nullptr);
    EXPECT_TRUE(host.keptWorlds.empty());
    EXPECT_TRUE(host.rebuiltWorlds.empty());
    EXPECT_FALSE(host.keptSnapshot.has_value());
    EXPECT_EQ(worlds.level.released, 3u);
    EXPECT_EQ(worlds.memory.outstanding, 0u);
    // A second deinit finds nothing left to end and releases nothing again.
    world::deinit(host);
    EXPECT_EQ(worlds.level.released, 3u);

    const Result<World*> again = world::restart(host, "L01", WorldOptions{}, nullptr);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(host.current, *again);
    world::deinit(host);
    worlds.expectAllReleased();
}

TEST(WorldHostSnapshot, CapturingWithoutAWorldGivesNoWorldAndCapturesNothing)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    LevelSnapshot snapshot = emptySnapshot();
    // The host has no current World, so the capture fails before it writes anything into the
    // snapshot.
    EXPECT_EQ(world::captureSnapshot(host, snapshot).error(), Error::NoWorld);
    EXPECT_TRUE(snapshot.levels.empty());
    EXPECT_TRUE(snapshot.current.empty());
}

TEST(WorldHostSnapshot, LiveWorldsAreSavedFromTheWorldsAndOtherLevelsFromTheKeptSnapshot)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    for (const std::string_view name : {"L01", "L02", "Hall"}) worlds.keep(host, name);
    // The battle block belongs to the host and not to a World. Its value is expected back in the
    // snapshot's `immunity` at the same index.
    host.sharedBattleBlock.rowFlags.rowCells[2] = 5;
    WorldOptions options;
    options.selectedHero = "anna";
    // L01 starts without its saved record, so Anna is the plain object the layers made. The kept
    // record of L01 stays in place beside the live World.
    ASSERT_TRUE(world::restart(host, "L01", options, nullptr).ok());
    ASSERT_TRUE(world::resolveWorld(host, "Hall").ok());  // rebuilt: its kept record is spent

    LevelSnapshot snapshot = emptySnapshot();
    ASSERT_TRUE(world::captureSnapshot(host, snapshot).ok());
    EXPECT_EQ(snapshot.current, "L01");
    EXPECT_EQ(snapshot.hero, "Anna");
    EXPECT_EQ(snapshot.immunity[2], 5);
    std::vector<std::string> levels;
    for (const LevelRecord& level : snapshot.levels) levels.emplace_back(level.name);
    // The current World comes first, then the rebuilt one, then the kept levels that have no
    // World. L01 appears once although it also has a kept record, because the live World goes
    // before it.
    EXPECT_EQ(levels, (std::vector<std::string>{"L01", "Hall", "L02"}));
    // L01 comes from its World, where Anna was never made a hero.
    EXPECT_FALSE(snapshot.levels[0].objects[0].heroFlag);
    // L02 has no World, so its record is taken over from the kept snapshot together with Anna's
    // hero flag.
    EXPECT_TRUE(snapshot.levels[2].objects[0].heroFlag);
    world::deinit(host);
    worlds.expectAllReleased();
}

} // namespace
} // namespace qm
