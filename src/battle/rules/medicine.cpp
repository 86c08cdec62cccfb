/*
 * Applies medicine items to fighters and other objects, and holds the item operations around them:
 * spending one, counting copies and handing an item over. Use on a battle tile and direct use
 * share one path: the item's use hook may take over, otherwise applyMedicine raises "hp" and
 * reports the result, the caller shows a text and spendOne takes one item. The tile path works on
 * the fighter list as well, so it also checks turn and distance, applies the medicine's kind to
 * the fighter's counters, writes the log and marks the user as having acted. Its checks come
 * before the hook, so a refused use costs neither item nor turn.
 */
#include "battle/rules/medicine.h"

#include "battle/rules/turn_cycle.h"
#include "battle/rules/weapon_stance.h"
#include "core/battle/battle_log.h"
#include "core/camera/projection.h"
#include "core/hooks/item_hooks.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/battle_state.h"
#include "core/world/world.h"
#include "core/world/world_services.h"
#include "crt_rand/crt_rand.h"
#include "level/sim/ammo_stacks.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <algorithm>
#include <optional>

namespace qm::battle {
namespace {

constexpr uint32_t kOutOfRangeTextId = 514;
constexpr std::string_view kOutOfRangeText = "Out of range";
constexpr std::string_view kHealSound = "health2";
constexpr std::string_view kUseMedicineAnimation = "use_medicine";
constexpr uint8_t kRefusedTextKind = 7;
constexpr int32_t kAmmunitionKind = 10;
constexpr int32_t kRageMedicineTurns = 2;
constexpr int32_t kGivenInHand = 11;
constexpr int32_t kGivenToBackpack = 1;
constexpr uint8_t kWokenDefendingStance = 4;

// The heal sound at the target's point of the picture, for a target of
// gender 0. Errors: OutOfMemory.
Status queueHealSound(World& world, const Object& target)
{
    if (objectVars::gender(target) != 0) return success();
    const std::string_view styled = world.rules.style().interfaceSounds.heal;
    const PicturePoint at = projection::projectObject(world, target);
    return catchOutOfMemory([&]() -> Status {
        world.sound.sounds.push_back(SoundRequest{styled.empty() ? kHealSound : styled, at.x, at.y, 1, 0});
        return success();
    });
}

// The item's Medicine row, or the row of one of its alternatives.
rows::MedicineRow medicineRow(World& world, Object& item)
{
    // A row without alternatives is returned as it is and draws no random number.
    const rules::RowKey key = objectVars::ruleKey(world.runtime, item, world.rules);
    rows::MedicineRow row = rules::itemRows(world.rules, key).medicine;
    if (row.randomIds.empty()) return row;
    // The draw is reduced to an index shared by both lists: with three ids, a draw of 7 picks
    // index 1.
    const size_t pick = static_cast<size_t>(crt_rand::global.next()) % row.randomIds.size();
    int32_t id = row.randomIds[pick];
    // A name at the picked index takes precedence over the id beside it; a name the catalogue
    // doesn't know gives id 0. The name list may be shorter than the id list, hence the size
    // check.
    if (pick < row.randomNames.size() && !row.randomNames[pick].empty()) {
        const std::optional<uint32_t> named = world.rules.catalogue().idByName(row.randomNames[pick]);
        id = named ? static_cast<int32_t>(*named) : 0;
    }
    // The alternative's row is final: its own randomIds are not followed.
    return rules::itemRows(world.rules, rules::RowKey{{}, {}, static_cast<uint32_t>(id)}).medicine;
}

// Without a user the lookup still takes place, with an empty key.
int32_t healBonusPct(World& world, Object* user)
{
    const rules::RowKey key = user ? objectVars::ruleKey(world.runtime, *user, world.rules) : rules::RowKey{};
    return rules::fighterRows(world.rules, key).pct;
}

// "hp" after a heal of `points`: never lowered, at most "max_hp" when that
// is above 0.
void raiseHp(Object& target, int64_t points)
{
    if (!objectVars::hp(target)) return;
    const int64_t hp = objectVars::hpInt(target);
    const int64_t cap = objectVars::maxHpInt(target);
    int64_t healed = hp + points;
    if (cap > 0) healed = std::min(healed, cap);
    // This comes after the cap so that a target already above its maximum is not pulled down: hp
    // 120, maximum 100 and 10 points give 130, then 100, then 120 again.
    healed = std::max(healed, hp);
    objectVars::setHp(target, static_cast<int32_t>(std::clamp<int64_t>(healed, INT32_MIN, INT32_MAX)));
}

// Changes only the fighter's turn state; the hit points were already dealt with in applyMedicine.
// Rage sets its counter instead of adding to it, so a second dose does not stack.
void applyKind(World& world, BattleFighter& target, MedicineKind kind)
{
    switch (kind) {
    case MedicineKind::Rage: target.rageTurns = kRageMedicineTurns; break;
    case MedicineKind::Calm: target.rageTurns = 0; break;
    case MedicineKind::Ungas: target.gasTurns = 0; break;
    case MedicineKind::Wake: wake(world, target); break;
    case MedicineKind::Heal: break;
    }
}

BattleFighter* fighterAt(BattleState& battle, int32_t x, int32_t y)
{
    // Negative coordinates are ruled out before the casts, which would turn them into large
    // unsigned values. The pointer returned leads into battle.fighters and is good only until that
    // list grows.
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= battle.columns || static_cast<uint32_t>(y) >= battle.rows)
        return nullptr;
    const size_t cell = static_cast<size_t>(y) * battle.columns + static_cast<size_t>(x);
    if (cell >= battle.occupancy.size() || battle.occupancy[cell] == kNoFighter) return nullptr;
    const uint16_t index = battle.occupancy[cell];
    return index < battle.fighters.size() ? &battle.fighters[index] : nullptr;
}

BattleFighter* fighterOfObject(BattleState& battle, const Object* object)
{
    // Without this test a null object would match the first fighter that has no object.
    if (!object) return nullptr;
    for (BattleFighter& fighter : battle.fighters)
        if (fighter.object == object) return &fighter;
    return nullptr;
}

// Ownership is a matter of names: "owner" holds the owner's name, compared without regard to ASCII
// case.
bool sameOwner(const Object& object, std::string_view owner)
{
    return text::equalsIgnoreCase(varString<"owner">(object), owner);
}

// Bit 0 of deleted is the mark spendOne sets, so a used-up item stops counting as carried even
// while its object is still in the list.
bool carriedItem(const Object& object)
{
    return object.host && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon) &&
           (object.host->deleted & 1) == 0 && objectVars::placeInt(object) > 0;
}

} // namespace

std::string_view medicineWord(MedicineKind kind)
{
    switch (kind) {
    case MedicineKind::Rage: return "rage";
    case MedicineKind::Calm: return "calm";
    case MedicineKind::Ungas: return "ungas";
    case MedicineKind::Wake: return "wake";
    default: return "heal";
    }
}

// The item's own "hp" is the number of points it heals. The target's counters are not touched
// here; the returned kind tells a caller that has a fighter what to apply.
Result<MedicineResult> applyMedicine(World& world, Object* user, Object& target, Object& item)
{
    const int32_t points = objectVars::hpInt(item);
    // Returns before the row is read, so an item without points draws no random alternative.
    if (points == 0) {
        QM_TRY(queueHealSound(world, target));
        return MedicineResult{};
    }
    const rows::MedicineRow row = medicineRow(world, item);
    // Kinds above 4 are read as 4.
    const auto kind = static_cast<MedicineKind>(std::min<uint8_t>(row.kind, 4));
    // These leave "hp" alone but still report a valid result, so the tile path applies the kind
    // and logs the use while a heal of 0 shows no text.
    if (points < 0 || kind == MedicineKind::Ungas || kind == MedicineKind::Wake) {
        QM_TRY(queueHealSound(world, target));
        return MedicineResult{0, 0, kind, true};
    }
    // Multiplied in 64 bits, then divided with the fraction dropped: 15 percent of 30 points is
    // 450 / 100 = 4, and the target is raised by 34. The result reports 30 and 4 as computed, even
    // where the maximum cut the gain short.
    const int64_t bonus = int64_t{healBonusPct(world, user)} * points / 100;
    raiseHp(target, int64_t{points} + bonus);
    QM_TRY(queueHealSound(world, target));
    return MedicineResult{points, static_cast<int32_t>(bonus), kind, true};
}

Result<TileUse> useMedicineOnTile(BattleState& battle, World& world, Object& item, int32_t x, int32_t y)
{
    if (battle.phase != BattlePhase::Player || battle.action.kind != BattleActionKind::None || !battle.hasSelected ||
        battle.selected >= battle.fighters.size())
        return TileUse::NotApplicable;
    // Kept as an index because a hook may grow the fighter list, which would leave a pointer or
    // reference to the user's fighter dangling.
    const uint16_t userIndex = battle.selected;
    {
        const BattleFighter& user = battle.fighters[userIndex];
        if (!user.object || user.acted || user.removed || user.freezeTurns > 0 || user.sleepTurns > 0)
            return TileUse::NotApplicable;
    }
    BattleFighter* const targetFighter = fighterAt(battle, x, y);
    if (!targetFighter || targetFighter->side != BattleSide::Hero || !targetFighter->object)
        return TileUse::NotApplicable;
    Object& user = *battle.fighters[userIndex].object;
    Object& target = *targetFighter->object;
    // Distance is tested before the item's kind, so a hero out of reach gets the refusal text
    // whatever the item is.
    if (!fightersAdjacent(battle.fighters, &user, &target)) {
        QM_TRY(showOutOfRange(battle, world, user));
        return TileUse::Refused;
    }
    if (varInt<"kind">(item) != kMedicineItemKind) return TileUse::NotApplicable;
    // A hook that handles the use replaces the heal, the log, the spending and the animation
    // below; the user's action is still used up.
    QM_TRY_ASSIGN(const bool handled, natives::itemOnUse(world, user, item, &target));
    if (!handled) {
        QM_TRY_ASSIGN(const MedicineResult result, applyMedicine(world, &user, target, item));
        if (result.valid) {
            // Hooks may have grown the fighter list: the target is found again.
            if (BattleFighter* const healed = fighterOfObject(battle, &target)) applyKind(world, *healed, result.kind);
            if (result.heal > 0) {
                QM_TRY(world.services.combatTexts->show(world, target, healText(result.heal, result.bonus),
                                                        CombatTexts::kHeal));
            }
            battleLog::writeMedicine(battle.battleLog, battle.turn, user.name, target.name, item.name,
                                     medicineWord(result.kind), result.heal, result.bonus);
        }
        // Outside the validity test, so the item is spent even when the medicine had no result to
        // apply.
        spendOne(item);
        world.services.animation->playAnim(user, kUseMedicineAnimation, false, true);
        // Looked up afresh after the hooks. Using a medicine costs the user one rage turn, and as
        // this follows applyKind, a user who takes a Rage medicine itself goes from 2 to 1 at
        // once.
        BattleFighter& acting = battle.fighters[userIndex];
        if (acting.rageTurns > 0) --acting.rageTurns;
    }
    // Has to come after applyKind, since wake clears acted and would otherwise give the user its
    // action back.
    battle.fighters[userIndex].acted = 1;
    QM_TRY(refreshSelectedRanges(battle, world));
    return TileUse::Used;
}

// False means the item is no medicine and nothing was done. There is no fighter to work on here,
// so the result's kind has no effect; a use handled by the hook leaves spending to the hook.
Result<bool> useMedicine(World& world, Object& user, Object& target, Object& item)
{
    if (varInt<"kind">(item) != kMedicineItemKind) return false;
    QM_TRY_ASSIGN(const bool handled, natives::itemOnUse(world, user, item, &target));
    if (handled) return true;
    QM_TRY_ASSIGN(const MedicineResult result, applyMedicine(world, &user, target, item));
    if (result.valid && result.heal > 0) {
        const objectVars::Position at = objectVars::position(target);
        TextEffect effect;
        effect.x = at.x;
        effect.y = at.y;
        effect.z = at.z;
        QM_TRY(effect.setText(healText(result.heal, result.bonus)));
        QM_TRY(catchOutOfMemory([&]() -> Status {
            world.tickEffects.texts.push_back(effect);
            return success();
        }));
    }
    spendOne(item);
    return true;
}

// A stack of 3 becomes 2. The last one, or an item with a count of 0, is marked deleted and
// disabled instead of being destroyed, so references held by the callers stay usable.
void spendOne(Object& item)
{
    const int32_t count = varInt<"count">(item);
    if (count < 2) {
        if (item.host) item.host->deleted |= 1;
        item.enabled = 0;
        return;
    }
    setVarInt<"count">(item, count - 1);
}

// A heal of 30 with a bonus of 4 reads "30+4"; a bonus below 1 leaves just "30".
std::string healText(int32_t heal, int32_t bonus)
{
    std::string text = std::to_string(heal);
    if (bonus >= 1) text += "+" + std::to_string(bonus);
    return text;
}

// Besides ending sleep this restores the full walk and the action, so the woken fighter can still
// move this turn. A fighter without a hosted object gets the counters only, as there is no actor
// to change.
void wake(World& world, BattleFighter& fighter)
{
    fighter.sleepTurns = 0;
    fighter.walkSpent = 0.0f;
    fighter.acted = 0;
    if (!fighter.object || !fighter.object->host) return;
    fighter.object->host->actor.animationSet = fighter.defending ? kWokenDefendingStance : kBattleStance;
    if (fighter.defending) world.services.animation->pickIdle(*fighter.object);
}

Status showOutOfRange(BattleState& battle, World& world, Object& object)
{
    // An object that is not among the battle's fighters gets no text, and that counts as success.
    if (!fighterOfObject(battle, &object)) return success();
    std::string_view text = world.rules.catalogue().textById(kOutOfRangeTextId);
    if (text.empty()) text = kOutOfRangeText;
    return world.services.combatTexts->show(world, object, text, kRefusedTextKind);
}

bool fightersAdjacent(std::span<const BattleFighter> fighters, const Object* a, const Object* b)
{
    const BattleFighter* first = nullptr;
    const BattleFighter* second = nullptr;
    for (const BattleFighter& fighter : fighters) {
        if (!first && fighter.object == a) first = &fighter;
        if (!second && fighter.object == b) second = &fighter;
    }
    // The null tests matter because the loop lets a null argument match a fighter without an
    // object.
    if (!first || !second || !a || !b) return false;
    const int64_t dx = int64_t{first->tile[0]} - second->tile[0];
    const int64_t dy = int64_t{first->tile[1]} - second->tile[1];
    // The squared distance accepts the same tile (0) and tiles sharing an edge (1), and refuses a
    // diagonal neighbour (1 + 1 = 2). A fighter is therefore adjacent to itself and can treat
    // itself.
    return dx * dx + dy * dy <= 1;
}

// Ammunition answers with the count of this one stack; other items are counted object by object,
// matched by id and owner, and the item itself is included when the holder carries it.
int32_t heldCount(World& world, const Object& holder, const Object& item)
{
    if (varInt<"kind">(item) == kAmmunitionKind) return varInt<"count">(item);
    const int32_t id = objectVars::classicIdInt(item);
    int32_t count = 0;
    for (const Object* object : world.runtime.objects)
        if (carriedItem(*object) && objectVars::classicIdInt(*object) == id && sameOwner(*object, holder.name))
            ++count;
    return count;
}

// Ammunition is reported as held without a search. For other items the item itself is left out by
// address, so only a second carried object with the same id and owner counts.
bool ownerHoldsAnother(World& world, const Object& item)
{
    if (varInt<"kind">(item) == kAmmunitionKind) return true;
    const int32_t id = objectVars::classicIdInt(item);
    const std::string_view owner = varString<"owner">(item);
    for (const Object* object : world.runtime.objects)
        if (object != &item && carriedItem(*object) && objectVars::classicIdInt(*object) == id &&
            sameOwner(*object, owner))
            return true;
    return false;
}

void giveTo(World& world, Object& giver, Object& receiver, Object& item)
{
    // Must be read before "place" is overwritten below, as it is what tells that the giver was
    // holding the item.
    if (objectVars::placeInt(item) == kGivenInHand && giver.host) {
        ActorState& actor = giver.host->actor;
        const uint8_t stance = actor.animationSet;
        // Only these four stances change to the empty-handed one; an actor in another stance keeps
        // it.
        if (stance == kPlainStance || stance == kOneHandStance || stance == kBattleStance ||
            stance == kBattleTwoHandStance) {
            const uint8_t empty = world.battle.active == 1 ? kBattleStance : kPlainStance;
            actor.animationSet = empty;
            // A new idle animation is picked only when the stance really changed and the actor is
            // idle, so a running animation is not cut off.
            if (empty != stance && isIdle(actor))
                world.services.animation->pickIdle(giver);
        }
    }
    setVarInt<"place">(item, kGivenToBackpack);
    // The name is written only where an owner slot exists and already holds a string.
    if (VarSlot* const owner = objectVars::owner(item); owner && owner->kind == TypeKind::String)
        owner->value = Value::ofString(receiver.name);
    // Runs last, when place and owner already describe the receiver's item.
    level::mergeAmmo(world, item);
}

} // namespace qm::battle
