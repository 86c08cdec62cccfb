/*
 * Carries out two battle commands for the selected fighter: defending, which ends its turn, and
 * switching to another usable weapon. Both check the battle state first and return success without
 * a change when the command does not apply, so a caller cannot tell a refusal from a success. Both
 * end by refreshing the selected fighter's ranges, which must come after the fighter has been
 * changed.
 */
#include "ui/play/party_actions.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "combat/strike/item_equip.h"
#include "core/battle/battle_queries.h"
#include "core/objects/host.h"
#include "core/world/world.h"

#include <algorithm>

namespace qm::ui::play {

namespace {

constexpr uint8_t kDefendAnimationSet = 4;

} // namespace

Status defend(BattleState& battle, World& world)
{
    if (battle.phase != BattlePhase::Player || battle.action.kind != BattleActionKind::None) return success();
    if (!battle.hasSelected || battle.selected >= battle.fighters.size()) return success();
    BattleFighter& fighter = battle.fighters[battle.selected];
    if (fighter.acted || fighter.removed || fighter.freezeTurns > 0 || fighter.sleepTurns > 0) return success();
    fighter.defending = 1;
    fighter.acted = 1;
    // Defending uses up one turn of rage, and the test keeps the counter from going below 0.
    if (fighter.rageTurns > 0) --fighter.rageTurns;
    battle.facingPick = 0;
    // The bonus too: a defender with a walk bonus must not walk on this turn.
    fighter.walkSpent = static_cast<float>(battle::walkRange(fighter) + battle::walkBonus(world, fighter));
    if (fighter.object && fighter.object->host) {
        ActorState& actor = fighter.object->host->actor;
        actor.animationSet = kDefendAnimationSet;
        // Queued actions are dropped and the set is chosen before the idle pick, so the actor goes
        // straight into its defending stance.
        actor.actions.clear();
        if (world.services.animation) world.services.animation->pickIdle(*fighter.object);
    }
    return battle::refreshSelectedRanges(battle, world);
}

Status nextWeapon(BattleState& battle, World& world)
{
    // Unlike defending, this is not barred to a fighter that has already acted.
    if (battle.phase == BattlePhase::Counter || !battle.hasSelected || battle.selected >= battle.fighters.size())
        return success();
    BattleFighter& fighter = battle.fighters[battle.selected];
    const core::FighterWeapons usable = core::weapons(world, fighter);
    const std::span<Object* const> list = usable.list();
    if (list.empty()) return success();
    const auto current = std::find(list.begin(), list.end(), fighter.weapon);
    // With weapons A, B and C, holding B gives C and holding C gives A. A held weapon that is not
    // in the list also gives A.
    Object* next = current == list.end() || current + 1 == list.end() ? list.front() : *(current + 1);
    fighter.weapon = next;
    if (fighter.object) items::equip(world, *fighter.object, *next);
    return battle::refreshSelectedRanges(battle, world);
}

} // namespace qm::ui::play
