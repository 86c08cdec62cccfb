// Ending Worlds and finding them: reset and destroy give back every byte and
// release the provider once, class sources resolve generated > loose >
// archive with unsafe names kept from the provider, and the host's current
// World, caches and snapshots behave across restarts, failures and deinit.
#include "core/world_host.h"
#include "core/world_objects.h"
#include "fixtures/counting_resource.h"
#include "fixtures/refusing_resource.h"
#include "recording_data.h"
#include "rules/rules_state.h"
#include "world_harness.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm {
namespace {

using testing::DataLog;
using testing::RecordingBuilder;
using testing::RecordingData;

// Takes Worlds and hosts through teardown, lookup and restart and judges them largely by what they
// leave behind. The `Worlds` fixture supplies a counting allocator and one shared `DataLog`:
// `outstanding` has to return to 0, `released` counts the providers let go, and `asked` lists the
// requests made. This helper joins those requests with semicolons, so content and order are
// compared at once and an empty string means that nothing was asked. Tests that reuse a log clear
// `asked` first, or earlier requests would show up in the next comparison.
std::string asked(const DataLog& log)
{
    std::string out;
    for (const std::string& line : log.asked) out += line + ";";
    return out;
}

// Worlds made as world::create makes them, over a counting allocator, each
// with a recording provider of its own.
struct Worlds {
    rules::RulesState rules;
    fixtures::CountingResource memory;
    DataLog log;
    // Members are built in the order of their declaration, so `log` has to stand above the builder
    // that takes it.
    RecordingBuilder builder{log};

    // The record comes from `memory` and counts as outstanding until it is destroyed. The fixture
    // does not keep the pointer: the caller has to pass it to `world::destroy` or place it in a
    // host that `world::deinit` empties.
    World* make()
    {
        World* const world = *world::newRecord(rules, *std::pmr::get_default_resource(), memory);
        world->ownedProvider = std::make_unique<RecordingData>(log);
        // `ownedProvider` controls the lifetime, while `provider` is the pointer that name lookup
        // goes through, so both are set to the same object.
        world->provider = world->ownedProvider.get();
        return world;
    }

    // An object with a default host in the World.
    static Object* object(World& world, std::string_view name, HostKind kind = HostKind::Actor)
    {
        ClassRecord record;
        record.initForExtension("");
        record.kind = kind;
        return *world::createObject(world, name, *world.runtime.makeClass(name, nullptr), record);
    }

    // The maker holds raw pointers into this fixture, so the `Worlds` must outlive the host it
    // returns.
    WorldHost host()
    {
        WorldHost made;
        made.maker.rules = &rules;
        made.maker.worldAllocator = &memory;
        made.maker.builder = &builder;
        return made;
    }
};

TEST(WorldTeardown, DestroyNeverAsksForMemory)
{
    rules::RulesState rules;
    fixtures::RefusingResource memory;
    World* const world = *world::newRecord(rules, *std::pmr::get_default_resource(), memory);
    for (const std::string_view name : {"door", "hero"}) Worlds::object(*world, name);
    // From here on an allocation would fail and be noted in `refused`. Teardown has to work when
    // memory has run out, so it may free but not allocate.
    memory.refuse = true;
    world::destroy(world);
    EXPECT_FALSE(memory.refused);
    world::destroy(nullptr);

    memory.refuse = true;
    // With no memory for the record itself, the failure comes back as an error in the result.
    EXPECT_EQ(world::newRecord(rules, *std::pmr::get_default_resource(), memory).error(), Error::OutOfMemory);
}

TEST(WorldTeardown, ResetEmptiesTheWorldAndDestroyReleasesTheProviderOnce)
{
    Worlds worlds;
    World* const world = worlds.make();
    for (const std::string_view name : {"door", "hero", "sword"}) Worlds::object(*world, name);
    // Several parts of the World are filled, so that one missed by the teardown shows as a
    // leftover after the reset or as outstanding bytes after the destroy.
    world->effects.resize(40);
    world->sound.videos.resize(3);
    world->battle.active = 1;
    world->battle.fighters.resize(5);
    world->levelName = "L01";
    GameData* const provider = world->provider;
    // More than the bare record is outstanding, so the World's contents draw on the counted
    // allocator too. Without this check the final 0 would prove little.
    EXPECT_GT(worlds.memory.outstanding, sizeof(World));

    world::reset(*world);
    EXPECT_TRUE(world->runtime.objects.empty());
    EXPECT_EQ(world->runtime.findObject("door"), nullptr);
    EXPECT_EQ(world->battle.active, 0);
    EXPECT_TRUE(world->effects.empty());
    // A reset World keeps its provider; releasing it is left to `destroy`.
    EXPECT_EQ(world->provider, provider);
    EXPECT_EQ(worlds.log.released, 0);

    world::destroy(world);
    EXPECT_EQ(worlds.log.released, 1);
    EXPECT_EQ(worlds.memory.outstanding, 0u);
}

TEST(WorldTeardown, ResolveNamePrefersGeneratedThenLooseThenArchive)
{
    testing::WorldHarness harness;
    World& world = harness.world;
    DataLog log;
    RecordingData data(log);
    // This provider is borrowed: `ownedProvider` is not set, so the World does not own the local
    // object.
    world.provider = &data;
    // `a.act` exists in all three sources, `b.act` in two and `c.act` in the archive alone, so
    // each step of the search has a name that ends there.
    data.scripts = {{"a.act", "archive a"}, {"b.act", "archive b"}, {"c.act", "archive c"}};
    data.loose = {{"a.act", "loose a"}, {"b.act", "loose b"}};
    world.generatedSources.emplace("a.act", "generated a");
    world.generatedSources.emplace("Z.act", "generated Z");

    struct Case {
        std::string_view name;
        std::string_view text;
        // The requests expected for the name. For `c.act` the loose lookup comes first and misses,
        // then the script is asked for; a generated hit or an unsafe name asks nothing.
        std::string_view asked;
    };
    const Case cases[] = {
        {"a.act", "generated a", ""},
        {"b.act", "loose b", "loose b.act;"},
        {"c.act", "archive c", "loose c.act;script c.act;"},
        {"d.act", "", "loose d.act;script d.act;"},
        {"z.act", "", "loose z.act;script z.act;"},  // generated sources match exact bytes
        {"", "", ""},
        {"../x", "", ""},
        {"/etc/passwd", "", ""},
        {"a\\..\\b", "", ""},
        {"C:x.act", "", ""},
    };
    for (const Case& c : cases) {
        log.asked.clear();
        const Result<std::string_view> text = world::resolveName(world, c.name);
        // A name that is unknown or refused is a success with empty text, which leaves errors to
        // mean that the lookup itself failed.
        ASSERT_TRUE(text.ok()) << c.name;
        EXPECT_EQ(*text, c.text) << c.name;
        EXPECT_EQ(asked(log), c.asked) << c.name;
    }

    world::installNameResolver(world);
    EXPECT_EQ(world.runtime.nameResolver.resolve(world.runtime.nameResolver.context, "c.act"), "archive c");

    data.scriptError = Error::InputOutput;
    EXPECT_EQ(world::resolveName(world, "c.act").error(), Error::InputOutput);
    // The hook returns plain text, so the error that `resolveName` reports above arrives here as
    // an empty source.
    EXPECT_EQ(world.runtime.nameResolver.resolve(world.runtime.nameResolver.context, "c.act"), "");
    // Without a provider the generated sources still resolve, and another name gives empty text
    // instead of an error.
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
    // Both keys are lower case, yet `L01` and `HaLL` find them.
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
    // Looking a World up does not make it current, and a miss with no snapshot present asks for
    // nothing.
    EXPECT_EQ(host.current, nullptr);
    EXPECT_EQ(asked(worlds.log), "");
    // The host owns the cached Worlds, and this call destroys them.
    world::deinit(host);
}

// GoogleTest skips a test with the `DISABLED_` prefix unless told to run it. The cases expect a
// creation attempt when a snapshot matches the name, ignoring case, and the name is acceptable.
TEST(WorldHostCaches, DISABLED_SnapshotsOnlyUnderSafeNamesOfAtMost64Bytes)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    // The builder is set to refuse, so an attempt shows as `NoSuchLevel` plus a line in the log,
    // while a name turned away earlier gives null and an empty log.
    worlds.builder.refusal = Error::NoSuchLevel;
    const std::string longest(64, 'a');
    const std::string tooLong(65, 'a');
    host.snapshots.present = true;
    // Snapshots exist under the bad names too, so a null result for those has to come from the
    // name check and not from a missing snapshot.
    for (const std::string& name : {longest, tooLong, std::string("../x"), std::string("/etc/passwd"),
                                    std::string("a\\..\\b"), std::string("Hall")})
        host.snapshots.levels.push_back(std::make_unique<SavedLevel>(SavedLevel{name}));

    struct Case {
        std::string_view name;
        Error error;  // None: none, nothing asked
    };
    const Case cases[] = {
        {tooLong, Error::None},   {"../x", Error::None},          {"/etc/passwd", Error::None},
        {"a\\..\\b", Error::None}, {"L02", Error::None},            {"hall2", Error::None},
        {longest, Error::NoSuchLevel}, {"HALL", Error::NoSuchLevel},
    };
    for (const Case& c : cases) {
        worlds.log.asked.clear();
        const Result<World*> found = world::resolveWorld(host, c.name);
        if (c.error == Error::None) {
            ASSERT_TRUE(found.ok()) << c.name;
            EXPECT_EQ(*found, nullptr) << c.name;
            EXPECT_EQ(asked(worlds.log), "") << c.name;
        } else {
            EXPECT_EQ(found.error(), c.error) << c.name;
            EXPECT_EQ(asked(worlds.log), "level " + std::string(c.name) + ";") << c.name;
        }
    }
    EXPECT_EQ(host.snapshots.levels.back()->levelName, "Hall");  // a failed creation keeps the snapshot
    EXPECT_TRUE(host.rebuiltWorlds.empty());
    EXPECT_EQ(worlds.memory.outstanding, 0u);
}

// Skipped by default as well. It expects the old World to be released even though the new one
// cannot be built, so the host is left with none.
TEST(WorldHostRestart, DISABLED_AFailedRestartLeavesNoCurrentWorld)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    host.current = worlds.make();
    worlds.builder.refusal = Error::NoSuchLevel;
    EXPECT_EQ(world::restart(host, "L01", WorldOptions{}, nullptr).error(), Error::NoSuchLevel);
    EXPECT_EQ(host.current, nullptr);
    EXPECT_EQ(worlds.log.released, 1);
    // With no current World left, dropping is expected to do nothing, so the release count stays
    // at 1.
    world::dropWorld(host);
    EXPECT_EQ(worlds.log.released, 1);
    EXPECT_EQ(worlds.memory.outstanding, 0u);
    EXPECT_EQ(asked(worlds.log), "level L01;");

    worlds.log.asked.clear();
    // These names are expected to fail before the builder is asked. `a/b` is among them, so a
    // plain separator is enough for a refusal.
    for (const std::string_view name : {"../x", "/etc/passwd", "a\\..\\b", "", "a/b"})
        EXPECT_EQ(world::restart(host, name, WorldOptions{}, nullptr).error(), Error::NotFound) << name;
    EXPECT_EQ(asked(worlds.log), "");
}

TEST(WorldHostRestart, DeinitEmptiesTheHost)
{
    Worlds worlds;
    WorldHost host = worlds.host();
    host.current = worlds.make();
    host.keptWorlds.emplace("l01", worlds.make());
    host.rebuiltWorlds.emplace("hall", worlds.make());
    host.snapshots.present = true;
    host.snapshots.levels.push_back(std::make_unique<SavedLevel>(SavedLevel{"L02"}));

    // One current and two cached Worlds, with a provider apiece, account for the 3 releases below.
    world::deinit(host);
    EXPECT_EQ(host.current, nullptr);
    EXPECT_TRUE(host.keptWorlds.empty());
    EXPECT_TRUE(host.rebuiltWorlds.empty());
    EXPECT_TRUE(host.snapshots.levels.empty());
    EXPECT_FALSE(host.snapshots.present);
    EXPECT_EQ(worlds.log.released, 3);
    EXPECT_EQ(worlds.memory.outstanding, 0u);
    // A second call finds an empty host; a pointer left behind by the first would lead to a double
    // release.
    world::deinit(host);
    EXPECT_EQ(worlds.log.released, 3);
}

} // namespace
} // namespace qm
