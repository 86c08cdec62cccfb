/*
 * Connects a new World to the services and loaders of the level layer. Both worldLayers overloads
 * return a context pointer paired with the prepare function that knows its type; prepare casts the
 * context back and ends in prepareInWorld, which sets the World's pointers. The pairing matters
 * because the context travels as void*, so a pointer given to the wrong function would be read as
 * another type.
 */
#include "level/sim/world_layers.h"

#include "classic/classes/layer.h"
#include "level/actors/actor_anim.h"
#include "level/actors/morph_start.h"
#include "level/sim/ammo_stacks.h"
#include "level/scenes/dialogs.h"
#include "level/scenes/level_scene_services.h"
#include "level/scenes/scene_actors.h"
#include "level/scenes/scriptlets.h"
#include "level/sim/walk_areas.h"
#include "loaders/levels/game_data.h"

namespace qm::level {
namespace {

Status prepareInWorld(const SharedLayerParts& parts, World& world)
{
    // Installing the classic layer comes first, so an error here returns before any service of the
    // World is changed.
    QM_TRY_ASSIGN(classic::Layer* const layer, classic::install(world.runtime));
    layer->shared = parts.sharedFiles;
    // A null part leaves the service the World already has. The teardown and the log below are
    // assigned without a test, so null there replaces what was set.
    if (parts.battle != nullptr) world.tickServices.battle = parts.battle;
    world.battleTeardown = parts.battleTeardown;
    world.battle.battleLog = parts.battleLog;
    if (parts.textMotion != nullptr) world.tickServices.texts = parts.textMotion;
    if (parts.stance != nullptr) world.services.stance = parts.stance;
    if (parts.strikeEffects != nullptr) world.services.strikeEffects = parts.strikeEffects;
    if (parts.combatTexts != nullptr) world.services.combatTexts = parts.combatTexts;
    if (parts.blasts != nullptr) world.tickServices.blasts = parts.blasts;
    if (parts.experience != nullptr) world.tickServices.experience = parts.experience;
    if (parts.effectSpawns != nullptr) world.services.effectSpawns = parts.effectSpawns;
    if (parts.spriteFrames != nullptr) world.services.spriteFrames = parts.spriteFrames;
    if (parts.battleActions != nullptr) world.services.battleActions = parts.battleActions;
    world.services.ammoStacks = &inventoryAmmoStacks();
    // The animation service lives in the World's memory, which ends with it.
    std::pmr::polymorphic_allocator<> memory(&world.stringArena);
    world.services.animation = memory.new_object<actorAnim::WorldAnimation>(world);
    world.services.morphs = morph::makeService(world.stringArena);
    world.sceneServices.actors = memory.new_object<SceneActors>();
    world.sceneServices.dialogs = &dialogService();
    world.sceneServices.scriptlets = &scriptletService();
    world.sceneServices.walkAreas = &walkAreaService();
    // A World without a provider keeps its loaders untouched, and textLanguage then has no effect.
    if (world.provider) {
        world.play.loader = scene::providerLoader(*world.provider);
        world.play.dialogLoader = dialogs::providerLoader(*world.provider, parts.textLanguage);
    }
    return success();
}

Status prepareWith(const SharedLayerParts& parts, World& world)
{
    // The allocations in prepareInWorld may throw; here that becomes a Status.
    return catchOutOfMemory([&]() -> Status { return prepareInWorld(parts, world); });
}

Status prepareParts(void* parts, World& world)
{
    // A null context stands for default parts, so worldLayers() without arguments works. The
    // temporary lives until prepareWith returns.
    return prepareWith(parts != nullptr ? *static_cast<const SharedLayerParts*>(parts) : SharedLayerParts{}, world);
}

Status prepareFiles(void* sharedFiles, World& world)
{
    SharedLayerParts parts;
    parts.sharedFiles = static_cast<classic::SharedFiles*>(sharedFiles);
    return prepareWith(parts, world);
}

} // namespace

WorldLayers worldLayers(const SharedLayerParts* parts)
{
    WorldLayers layers;
    // The context is only read back as the parts.
    layers.context = const_cast<SharedLayerParts*>(parts);
    layers.prepare = &prepareParts;
    return layers;
}

// A bare nullptr fits both overloads equally and does not compile; pass a typed pointer or no
// argument.
WorldLayers worldLayers(classic::SharedFiles* sharedFiles)
{
    WorldLayers layers;
    layers.context = sharedFiles;
    layers.prepare = &prepareFiles;
    return layers;
}

} // namespace qm::level
