/*
 * Builds a World in one fixed run: the record and its data provider first, then the Runtime's
 * set-up and natives, the project's modules, the geometry, the objects, the party, and last the
 * start events, display and battle. Each step relies on what earlier ones left in the World, so
 * moving one changes what later scripts and lookups find. The first error stops the run, and the
 * half-built World is destroyed before the error is returned.
 */
#include "core/creation/world_create.h"

#include "core/creation/battle_setup.h"
#include "core/hooks/host_hooks.h"
#include "core/creation/level_entry.h"
#include "core/creation/level_objects.h"
#include "core/creation/level_population.h"
#include "core/natives/natives.h"
#include "core/creation/shared_modules.h"
#include "core/creation/world_host.h"
#include "core/creation/world_modules.h"
#include "core/creation/world_start.h"
#include "loaders/levels/game_data.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"

#include <memory>

namespace qm::world {
namespace {

// The Runtime's resolver, the provider's pieces the World keeps, the shared
// battle block and the level name; the layers above fill in theirs.
Status setUp(World& world, const WorldMaker& maker, std::string_view levelName, const WorldOptions& options)
{
    installNameResolver(world);
    world.modelCache = maker.modelCache;
    // Without a block from the caller the World points at its own, so later code can use the
    // pointer without a test.
    world.sharedBattleBlock = options.sharedBattleBlock ? options.sharedBattleBlock : &world.ownBattleBlock;
    QM_TRY_ASSIGN(world.levelName, arena::copyText(world.stringArena, levelName));
    // A first choice only; chooseSelectedHero may replace it once the objects exist.
    if (const rows::CampaignRow* campaign = campaignRow(world.rules)) world.selectedHero = campaign->leader;
    if (maker.layers.prepare) QM_TRY(maker.layers.prepare(maker.layers.context, world));
    return success();
}

Status readGeometry(World& world, const WorldOptions& options)
{
    QM_TRY_ASSIGN(GeometryRead read, world.provider->readLevelGeometry());
    for (const LevelFileWarning& warning : read.warnings) log::warn(warning.text);
    world.geometry = std::move(read.geometry);
    // One empty slot for each path, so this has to follow the move of the geometry.
    world.pathLinkObjects.assign(world.geometry.paths.size(), nullptr);
    world.resolver = options.resolver;
    return success();
}

void chooseSelectedHero(World& world, const WorldOptions& options)
{
    if (options.selectedHero.empty()) return;
    // Needs the level's objects and party to be there already. A name no object has leaves the
    // earlier choice, and a match takes the object's own name instead of the caller's text.
    if (const Object* hero = world.runtime.findObject(options.selectedHero)) world.selectedHero = hero->name;
}

Status populate(World& world, const WorldOptions& options)
{
    // populateLevel syncs the roles itself, so the sync below serves only a World without a
    // carried party.
    if (options.carry) return populateLevel(*options.carry, world);
    return syncRoles(world, world.battle.active ? &world.battle : nullptr);
}

// Everything after the provider is in the World, in its fixed order.
Status build(World& world, const WorldMaker& maker, std::string_view levelName, const WorldOptions& options)
{
    return catchOutOfMemory([&]() -> Status {
        QM_TRY(setUp(world, maker, levelName, options));
        // Comes before the modules, because their check is made against the natives registered
        // here.
        QM_TRY(natives::registerAll(world));
        natives::installHostHooks(world);
        if (world.rules.projectRules()) {
            QM_TRY(maker.modules ? maker.modules->lend(world) : loadModules(world));
            QM_TRY(makeGameObject(world));
        }
        QM_TRY(readGeometry(world, options));
        QM_TRY(createLevelObjects(world));
        QM_TRY(createStartObjects(world));
        // Made before initObjects, so these heroes are there when it runs; populate then finds
        // them by name and restores their saved state.
        if (options.carry) QM_TRY(createCarriedHeroes(world, *options.carry));
        chooseSelectedHero(world, options);
        QM_TRY(initObjects(world));
        QM_TRY(startLevel(world));
        // Stands before the start events, so they run with the carried party in place and the
        // roles settled.
        QM_TRY(populate(world, options));
        QM_TRY(runStartEvents(world));
        removeTestKit(world);
        QM_TRY(prepareDisplay(world, maker.models));
        QM_TRY(setUpBattle(world));
        QM_TRY(onLevelShown(world));
        chooseBattleMusic(world);
        return onLevelEnter(world);
    });
}

} // namespace

Result<World*> create(const WorldMaker& maker, std::string_view levelName, const WorldOptions& options)
{
    // The rules and both allocators must be set, as they are dereferenced unchecked. From here on
    // each failing path has to destroy the record.
    QM_TRY_ASSIGN(World* const world, newRecord(*maker.rules, *maker.hostAllocator, *maker.worldAllocator));
    if (!maker.builder) {
        destroy(world);
        return Error::NoSource;
    }
    Result<std::unique_ptr<GameData>> data = maker.builder->create(levelName);
    if (!data) {
        destroy(world);
        return data.error();
    }
    // The World owns the provider and also keeps a plain pointer to it. Both are set before build,
    // which reads the geometry through that pointer.
    world->ownedProvider = std::move(*data);
    world->provider = world->ownedProvider.get();
    if (const Status built = build(*world, maker, levelName, options); !built) {
        destroy(world);
        return built.error();
    }
    return world;
}

} // namespace qm::world
