#include "core/creation/world_host.h"

#include "core/creation/world_restore.h"
#include "core/snapshots/snapshot_copy.h"

#include "loaders/levels/game_data.h"
#include "loaders/store/safe_path.h"
#include "platform/text.h"
#include "script/values/arena.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qm::world {
namespace {

constexpr size_t kMaxCachedName = 64;
static_assert(rules::kFlagRowCells == kImmunityCells, "the immunity cells are the battle's row-flag cells");

Result<World*> resolveFromWorld(void* host, std::string_view levelName)
{
    return resolveWorld(*static_cast<WorldHost*>(host), levelName);
}

std::string_view resolveForRuntime(void* context, std::string_view name)
{
    World& world = *static_cast<World*>(context);
    Result<std::string_view> text = resolveName(world, name);
    if (!text) {
        world.runtime.nameResolver.failure = text.error();
        return std::string_view();
    }
    return *text;
}

// What every World of the host is made with besides the caller's choices:
// the host as world resolver and the host's battle block.
WorldOptions hostOptions(WorldHost& host, const WorldOptions& options)
{
    WorldOptions made = options;
    made.resolver = WorldResolver{&host, &resolveFromWorld, true};
    made.sharedBattleBlock = &host.sharedBattleBlock;
    return made;
}

Result<std::string_view> copyToArena(World& world, const std::vector<uint8_t>& bytes)
{
    return arena::copyText(world.stringArena,
                           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// An emptied World stays a World for its owner's sake; its pools take two
// small blocks of the world allocator, and running out of memory in a
// teardown stops the program.
void rebuildEmpty(World& world, rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
                  std::pmr::memory_resource& worldAllocator) noexcept
{
    std::construct_at(&world, rules, hostAllocator, worldAllocator);
}

void destroyAll(std::unordered_map<std::string, World*>& worlds)
{
    for (auto& [name, world] : worlds) destroy(world);
    worlds.clear();
}

// The battle system lets go of a battle still active first.
void tearDownBattle(World& world)
{
    if (world.battle.active && world.battleTeardown) world.battleTeardown->deinit(world);
}

} // namespace

Result<World*> newRecord(rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
                         std::pmr::memory_resource& worldAllocator)
{
    return catchOutOfMemory([&]() -> Result<World*> {
        std::pmr::polymorphic_allocator<World> allocator(&worldAllocator);
        return allocator.new_object<World>(rules, hostAllocator, worldAllocator);
    });
}

void reset(World& world)
{
    // The members' own destructors free, in reverse order of declaration: the
    // battle, the lists, the hosts' pool, the Runtime with its arenas, the
    // deferred calls' texts and the string arena. The provider outlives the
    // reset: destroy releases it afterwards.
    std::unique_ptr<GameData> provider = std::move(world.ownedProvider);
    GameData* const lent = world.provider;
    rules::RulesState& rules = world.rules;
    std::pmr::memory_resource& hostAllocator = world.hostAllocator;
    std::pmr::memory_resource& worldAllocator = world.worldAllocator;
    tearDownBattle(world);
    std::destroy_at(&world);
    rebuildEmpty(world, rules, hostAllocator, worldAllocator);
    world.ownedProvider = std::move(provider);
    world.provider = lent;
}

void destroy(World* world)
{
    if (!world) return;
    // The destructor is the reset here: it frees what reset frees without
    // leaving an empty World behind, so destroy never asks for memory.
    std::unique_ptr<GameData> provider = std::move(world->ownedProvider);
    std::pmr::memory_resource& worldAllocator = world->worldAllocator;
    tearDownBattle(*world);
    std::destroy_at(world);
    provider.reset();
    std::pmr::polymorphic_allocator<World>(&worldAllocator).deallocate(world, 1);
}

Result<std::string_view> resolveName(World& world, std::string_view name)
{
    if (!world.generatedSources.empty()) {
        if (const auto found = world.generatedSources.find(name); found != world.generatedSources.end())
            return found->second;
    }
    // A class name from data that could climb out of the data folder is a
    // class that does not exist.
    if (!world.provider || !isSafePath(name)) return std::string_view();
    if (std::optional<std::vector<uint8_t>> loose = world.provider->findOverride(name))
        return copyToArena(world, *loose);
    QM_TRY_ASSIGN(std::optional<std::vector<uint8_t>> script, world.provider->readScript(name));
    if (!script) return std::string_view();
    return copyToArena(world, *script);
}

void installNameResolver(World& world)
{
    world.runtime.nameResolver.context = &world;
    world.runtime.nameResolver.resolve = &resolveForRuntime;
}

void dropWorld(WorldHost& host)
{
    destroy(host.current);
    host.current = nullptr;
}

Result<World*> restart(WorldHost& host, std::string_view levelName, const WorldOptions& options,
                       LevelRecord* saved)
{
    dropWorld(host);
    QM_TRY(SafePath::checkName(levelName));
    QM_TRY_ASSIGN(World* const world, create(host.maker, levelName, hostOptions(host, options)));
    host.current = world;
    if (!saved) return world;
    if (const Status restored = restore(*saved, *world); !restored) {
        dropWorld(host);
        return restored.error();
    }
    saved->name = {};
    if (!options.selectedHero.empty()) {
        if (const Object* const hero = world->runtime.findObject(options.selectedHero)) {
            QM_TRY(catchOutOfMemory([&]() -> Status {
                world->selectedHero.assign(hero->name);
                return success();
            }));
        }
    }
    return world;
}

Result<World*> resolveWorld(WorldHost& host, std::string_view name)
{
    if (name.size() > kMaxCachedName) return static_cast<World*>(nullptr);
    return catchOutOfMemory([&]() -> Result<World*> {
        const std::string lowered = text::toLower(name);
        for (const auto* cache : {&host.keptWorlds, &host.rebuiltWorlds}) {
            if (const auto found = cache->find(lowered); found != cache->end()) return found->second;
        }
        if (!host.keptSnapshot || !isSafeName(name)) return static_cast<World*>(nullptr);
        LevelRecord* snapshot = nullptr;
        for (LevelRecord& kept : host.keptSnapshot->levels) {
            if (text::equalsIgnoreCase(kept.name, name)) {
                snapshot = &kept;
                break;
            }
        }
        if (!snapshot) return static_cast<World*>(nullptr);

        WorldOptions options;
        options.runtimeTrace = 1;
        QM_TRY_ASSIGN(World* const world, create(host.maker, name, hostOptions(host, options)));
        if (const Status restored = restore(*snapshot, *world); !restored) {
            destroy(world);
            return restored.error();
        }
        snapshot->name = {};
        const Result<World*> entered = catchOutOfMemory([&]() -> Result<World*> {
            host.rebuiltWorlds.emplace(lowered, world);
            return world;
        });
        if (!entered) destroy(world);
        return entered;
    });
}

Status captureSnapshot(const WorldHost& host, LevelSnapshot& snapshot)
{
    if (!host.current) return Error::NoWorld;
    return catchOutOfMemory([&]() -> Status {
        const World& current = *host.current;
        snapshot.current = current.levelName;
        snapshot.hero = current.selectedHero;
        std::copy_n(host.sharedBattleBlock.rowFlags.rowCells.begin(), kImmunityCells, snapshot.immunity.begin());
        QM_TRY(snapshot::captureLevel(snapshot, current));
        for (const auto* cache : {&host.keptWorlds, &host.rebuiltWorlds}) {
            for (const auto& [name, world] : *cache) QM_TRY(snapshot::captureLevel(snapshot, *world));
        }
        if (!host.keptSnapshot) return success();
        // A level with a live World is saved from the World.
        for (const LevelRecord& kept : host.keptSnapshot->levels) {
            if (kept.name.empty() || snapshot.findLevel(kept.name)) continue;
            QM_TRY(snapshot::copyLevel(snapshot, kept));
        }
        return success();
    });
}

void deinit(WorldHost& host)
{
    dropWorld(host);
    destroyAll(host.keptWorlds);
    destroyAll(host.rebuiltWorlds);
    host.keptSnapshot.reset();
    host.sharedBattleBlock = BattleBlock{};
}

Status keepAcrossWorlds(WorldHost& host, std::pmr::memory_resource& upstream)
{
    return catchOutOfMemory([&]() -> Status {
        host.memory = std::make_unique<WorldMemory>(upstream);
        host.modules = std::make_unique<SharedModules>();
        host.maker.worldAllocator = host.memory.get();
        host.maker.modules = host.modules.get();
        return success();
    });
}

} // namespace qm::world
