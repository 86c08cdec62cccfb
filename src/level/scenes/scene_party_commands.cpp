// The party's scene commands: placing the party, taking a hero in or out,
// and stopping every hero where it stands.
#include "level/scenes/scene_commands.h"

#include "core/creation/level_population.h"
#include "core/objects/host.h"
#include "level/actors/actor_anim.h"
#include "level/actors/party_placement.h"
#include "level/actors/walking.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

namespace qm::level::sceneCommands {
namespace {

constexpr std::string_view kClassicLook = "fightlook";

// The heroes' look animation: the rules' while they are current, else the
// classic one (a fall-back under the engine's own rules).
std::string_view heroLook(World& world)
{
    if (world.rules.isCurrent()) {
        const std::string_view look = world.rules.style().sharedAnimations.fightLook;
        if (!look.empty()) return look;
    }
    world.rules.countClassicFallback();
    return kClassicLook;
}

} // namespace

Status placeHeroes(World& world, Scriptlet&, const SceneArgs& args)
{
    placePartyAtPath(world, args.text(0), args.integer(1));
    return success();
}

Status setHero(World& world, Scriptlet&, const SceneArgs& args)
{
    Object* const actor = findActor(world, args.text(0));
    if (!actor) return success();
    Host& host = *actor->host;
    host.heroFlags = static_cast<uint8_t>((host.heroFlags & ~1u) | (args.flag(1) ? 1u : 0u));
    host.hero = 1;
    setVarInt<"outside_party">(*actor, args.number(1) == 0.0f ? 1 : 0);
    return world::syncRoles(world, world.battle.active == 1 ? &world.battle : nullptr);
}

Status stopHeroes(World& world, Scriptlet&, const SceneArgs&)
{
    for (Object* object : world.runtime.objects) {
        if (!object->host || (object->host->heroFlags & 1) == 0) continue;
        ActorState& state = object->host->actor;
        QM_TRY(walking::resetPath(world, state));
        actorAnim::playAnim(state, heroLook(world), false, true);
    }
    return success();
}

} // namespace qm::level::sceneCommands
