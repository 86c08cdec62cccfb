/*
 * Turns a mark left on a struck fighter into a counter-attack, and plays the reaction of a fighter
 * who was hit. A search over the fighters consumes marks until one of them yields a weapon; that
 * fighter is then selected, put in the counter phase, presented with text, sound and animation,
 * logged and given fresh ranges. The attack itself is not carried out here. The hit reaction is
 * separate and reads the struck fighter recorded in the battle state.
 */
#include "battle/enemies/counter_attacks.h"

#include "battle/rules/battle_grid.h"
#include "battle/rules/turn_cycle.h"
#include "core/battle/battle_log.h"
#include "core/objects/host.h"
#include "core/objects/inventory.h"
#include "core/world/world.h"

namespace qm::battle {
namespace {

constexpr uint32_t kCounterTextId = 516;
constexpr std::string_view kCounterText = "Counterattack";
constexpr uint8_t kCounterTextKind = 10;
constexpr std::string_view kSelectSound = "selecthero";
constexpr std::string_view kDefendEnd = "defend_end";
constexpr std::string_view kHit = "hit";
constexpr uint8_t kCounterStance = 7;

void playOnce(World& world, Object& object, std::string_view name)
{
    ActorAnimation& animation = *world.services.animation;
    animation.playAnim(object, animation.findAnim(object, name), false, true);
}

// The counter-attacker turns to face the battle: the floating text, the
// selection sound, its stance and the weapon in its hand.
Status presentCounter(World& world, Object& object)
{
    std::string_view text = world.rules.catalogue().textById(kCounterTextId);
    // The catalogue's text wins; the built-in word stands in when the catalogue gives an empty
    // one.
    if (text.empty()) text = kCounterText;
    QM_TRY(world.services.combatTexts->show(world, object, text, kCounterTextKind));
    std::string_view sound = world.rules.style().interfaceSounds.selectHero;
    if (sound.empty()) sound = kSelectSound;
    QM_TRY(catchOutOfMemory([&]() -> Status {
        world.sound.sounds.push_back(SoundRequest{sound});
        return success();
    }));
    if (object.host && object.host->kind == HostKind::Actor) {
        playOnce(world, object, kDefendEnd);
        object.host->actor.animationSet = kCounterStance;
    }
    Object* held = inventory::itemInPlace(world.runtime.objects, object, inventory::kInHand);
    // Anything in the hand that is not a weapon counts as an empty hand, so the stance update gets
    // null for it.
    if (held && !(held->host && held->host->kind == HostKind::Weapon)) held = nullptr;
    if (world.currentLevel) world.services.stance->updateWeaponStance(world, object, held);
    return success();
}

} // namespace

Result<bool> counterAttacks(BattleState& battle, World& world)
{
    for (uint16_t index = 0; index < battle.fighters.size(); ++index) {
        BattleFighter& fighter = battle.fighters[index];
        if (!fighter.counterPending) continue;
        // The mark goes before the checks, so a removed or weaponless fighter is not tried again.
        // With marks on fighters 2 and 4, both armed, one call starts 2 and returns, and 4 keeps
        // its mark for the next call.
        fighter.counterPending = 0;
        if (fighter.removed) continue;
        Object* const weapon = pickWeapon(world, fighter);
        if (!weapon) continue;
        fighter.weapon = weapon;
        battle.phase = BattlePhase::Counter;
        battle.selected = index;
        battle.hasSelected = 1;
        if (fighter.object) {
            QM_TRY(catchOutOfMemory([&]() -> Status {
                world.selectedHero.assign(fighter.object->name);
                return success();
            }));
            QM_TRY(presentCounter(world, *fighter.object));
        }
        battleLog::writeLine(battle.battleLog,
                             {battleLog::plain("  "), battleLog::name(nameOf(fighter)), battleLog::plain(": counterattack\n")});
        QM_TRY(refreshSelectedRanges(battle, world));
        return true;
    }
    return false;
}

Status playHitReaction(BattleState& battle, World& world, uint16_t attacker)
{
    if (!battle.hasStruckFighter || battle.struckFighter >= battle.fighters.size()) return success();
    const BattleFighter& struck = battle.fighters[battle.struckFighter];
    if (struck.removed || !struck.object) return success();
    Object& object = *struck.object;
    if (object.host) object.host->actor.restarted = 1;
    playOnce(world, object, kHit);
    // Without an attacker's object the burst has no direction to come from; the hit animation has
    // already started and the call still succeeds.
    if (attacker >= battle.fighters.size() || !battle.fighters[attacker].object) return success();
    return world.services.strikeEffects->bloodBurst(world, object, *battle.fighters[attacker].object);
}

} // namespace qm::battle
