// The row lookups engine code asks with an object's RowKey: the rows of a
// fighter, an object, a weapon and an item gathered into one record each,
// memoised per rules version; the memo is rebuilt on the first lookup after
// the rules change, and by `resetMemo` whenever the catalogue or texts the
// records come from are replaced, which also resolves every catalogue entity
// ahead of play. Records carry their key's names by value; the rows they
// point at live while the rules they came from stay loaded.
#pragma once

#include "rules/lookups/row_key.h"
#include "rules/rows/row_types.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::rules {

// A RowKey whose names the record owns.
struct OwnedKey {
    std::string className;
    std::string ownName;
    uint32_t classicId = 0;

    RowKey view() const { return {className, ownName, classicId}; }
};

struct FighterRows {
    OwnedKey key;
    std::string_view displayText;
    const rows::IdleChatterRow* chatter = nullptr;
    const rows::HiddenWeaponsRow* hiddenWeapons = nullptr;
    // The healer's bonus numbers; 0 without a HealBonus row.
    int32_t pct = 0;
    int32_t hit = 0;
    int32_t damage = 0;
    int32_t walk = 0;
    bool hasAttackRow = false;
    bool hasWaitRow = false;
};

struct ObjectRows {
    OwnedKey key;
    std::string_view displayText;
    const rows::ResistRow* resist = nullptr;
    std::string_view killIcon;
    bool hasAttackRow = false;
};

struct WeaponRows {
    OwnedKey key;
    std::string_view displayText;
    std::string_view sound;  // only from a WeaponSound row keyed by name
    std::string_view skillIcon;
    // An FxAs row's non-zero `as` (signed, as the row holds it), else the key's classic id.
    int32_t effectId = 0;
    bool noCounter = false;
    bool shock = false;
    bool sparks = false;
    bool silentFrames = false;
};

struct ItemRows {
    OwnedKey key;
    std::string_view displayText;
    rows::MedicineRow medicine;  // a copy; without a row: empty, the key's id, heal
};

FighterRows fighterRows(RulesState& state, const RowKey& key);
ObjectRows objectRows(RulesState& state, const RowKey& key);
WeaponRows weaponRows(RulesState& state, const RowKey& key);
ItemRows itemRows(RulesState& state, const RowKey& key);

// The key priority (0 none, 1 to 3) of a MonsterAttack row's fighter and of
// a Resist row's fighter.
int attackRowPriority(const RulesState& state, const rows::MonsterAttackRow& row, const RowKey& key);
int resistRowPriority(const RulesState& state, const rows::ResistRow& row, const RowKey& key);
// The best WeaponFlags row, or null.
const rows::WeaponFlagsRow* weaponFlagsRow(RulesState& state, const RowKey& key);
// The best HealBonus row; without one, a row of the key's id and four zeros.
rows::HealBonusRow healBonusRow(RulesState& state, const RowKey& key);

// Starts a new memo generation for the current rules and resolves every
// entity of the installed table (kinds 0 to 3) into it.
void resetMemo(RulesState& state);

// How many lookups ran (hits and misses) and how many records were
// computed, since the state was made.
struct LookupCounts {
    uint64_t lookups = 0;
    uint64_t computed = 0;
};
LookupCounts lookupCounts(const RulesState& state);

} // namespace qm::rules
