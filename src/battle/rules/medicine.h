// Items heroes use on others: medicine on a fighter next to the user in a
// battle or on anyone outside the grid rules, the built-in medicine effect
// (heal with the healer's bonus, rage, calm, ungas, wake), the spending of
// one unit of a stack, the "Out of range" refusal, and items handed from one
// hero to another with the counts the inventory asks about.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {
struct BattleFighter;
struct BattleState;
struct Object;
struct World;
}

namespace qm::battle {

enum class MedicineKind : uint8_t { Heal = 0, Rage = 1, Calm = 2, Ungas = 3, Wake = 4 };

inline constexpr int32_t kMedicineItemKind = 20;

struct MedicineResult {
    int32_t heal = 0;   // the medicine's heal points; 0 when nothing was healed
    int32_t bonus = 0;  // the healer's extra points
    MedicineKind kind = MedicineKind::Heal;
    bool valid = false;  // a medicine effect was found
};

// What a use on a tile came to.
enum class TileUse : uint8_t { NotApplicable = 0, Refused = 1, Used = 2 };

// The word of a kind as the battle log writes it.
std::string_view medicineWord(MedicineKind kind);

// The built-in effect of a medicine on the target's "hp": H is the item's
// "hp", the kind its Medicine row's (one of the row's alternatives drawn
// from the shared generator when it lists some), the bonus floor(B × H /
// 100) with B the user's HealBonus pct. A heal never lowers "hp" and stops
// at "max_hp" when that is above 0. The heal sound is queued at a target of
// gender 0. Errors: OutOfMemory.
Result<MedicineResult> applyMedicine(World& world, Object* user, Object& target, Object& item);

// The selected hero gives the medicine to the hero on the tile: refused with
// "Out of range" unless they stand side by side (or it is the hero itself).
// Errors: those of the hooks and the floating texts.
Result<TileUse> useMedicineOnTile(BattleState& battle, World& world, Object& item, int32_t x, int32_t y);

// Medicine outside the grid rules: no range, no turn, no battle effects.
// Gives whether it was used. Errors: those of the hooks.
Result<bool> useMedicine(World& world, Object& user, Object& target, Object& item);

// One unit of the item is used up: below 2 left, the item is gone.
void spendOne(Object& item);

// "30" alone, or "30+15" with a bonus of 1 or more.
std::string healText(int32_t heal, int32_t bonus);

// The fighter wakes: asleep no more, a fresh walk and action, its idles.
void wake(World& world, BattleFighter& fighter);

// "Out of range" over the fighter whose object it is; nothing for another.
// Errors: OutOfMemory.
Status showOutOfRange(BattleState& battle, World& world, Object& object);

// Both objects have fighters whose tiles lie at most 1 apart in a straight line.
bool fightersAdjacent(std::span<const BattleFighter> fighters, const Object* a, const Object* b);

// How many of the item the holder has: an ammunition stack's "count", else
// the carried items and weapons of the same classic id the holder owns.
int32_t heldCount(World& world, const Object& holder, const Object& item);
// Whether the item's owner carries another of its kind (always for ammunition).
bool ownerHoldsAnother(World& world, const Object& item);

// Moves the item from the giver's hands or backpack into the receiver's
// backpack, merging ammunition into a stack it has. Call after the item
// hooks allowed the give.
void giveTo(World& world, Object& giver, Object& receiver, Object& item);

} // namespace qm::battle
