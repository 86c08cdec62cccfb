/*
 * Counts ticks without input and, once the threshold is reached, has the selected hero play its
 * chatter animation and start its dialog.
 */
#include "level/flow/idle_chatter.h"

#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "rules/lookups/game_constants.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>

namespace qm::level {

Status idleChatter(World& world, uint64_t& counter, uint64_t elapsed)
{
    if (world.battle.active || world.play.scriptlet.active || world.play.screen.cutscene) {
        counter = 0;
        return success();
    }
    if (world::party(world).count < 2) return success();
    counter += elapsed;
    const int32_t constant = rules::gameConstant(world.rules, rows::GameConstant::IdleTicks);
    // A negative constant becomes 0, which makes chatter due on every call that gets this far;
    // cast directly, it would be a huge threshold.
    const uint64_t threshold = static_cast<uint64_t>(std::max(constant, 0));
    if (counter < threshold) return success();
    // Reset before the lookups, so a missing hero or row waits a full stretch again. Ticks beyond
    // the threshold are not carried over.
    counter = 0;
    Object* const hero = world.runtime.findObject(world.selectedHero);
    if (!hero || !hero->host || hero->host->kind != HostKind::Actor) return success();
    const rows::IdleChatterRow* const row =
        rules::fighterRows(world.rules, objectVars::ruleKey(world.runtime, *hero, world.rules)).chatter;
    if (!row) return success();
    if (!row->anim.empty()) world.services.animation->playAnim(*hero, row->anim, false, true);
    return world.sceneServices.dialogs->start(world, hero->name, row->dialog);
}

} // namespace qm::level
