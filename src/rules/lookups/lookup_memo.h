// Inside the row lookups: the memo of one rules version, its four maps from
// key to record, and the indexes of the tables the records come from. Only
// the lookups and the RulesState that owns the memo include it.
#pragma once

#include "rules/lookups/lookups.h"
#include "rules/lookups/row_priority.h"

#include <optional>
#include <unordered_map>

namespace qm::rules {

struct OwnedKeyHash {
    using is_transparent = void;
    size_t operator()(const RowKey& key) const;
    size_t operator()(const OwnedKey& key) const { return (*this)(key.view()); }
};

struct OwnedKeyEqual {
    using is_transparent = void;
    bool operator()(const RowKey& a, const RowKey& b) const;
    bool operator()(const OwnedKey& a, const OwnedKey& b) const { return (*this)(a.view(), b.view()); }
    bool operator()(const OwnedKey& a, const RowKey& b) const { return (*this)(a.view(), b); }
    bool operator()(const RowKey& a, const OwnedKey& b) const { return (*this)(a, b.view()); }
};

template <class Record>
using MemoMap = std::unordered_map<OwnedKey, Record, OwnedKeyHash, OwnedKeyEqual>;

// One index per table a record reads, built for the tables in force: the
// names once per rules version, the copies on every memo reset.
struct TableIndexes {
    std::optional<uint32_t> namesVersion;
    RowIndex idleChatter, hiddenWeapons, healBonus, monsterAttack, wdelayHero;
    RowIndex resist, killIcon;
    RowIndex fxAs, weaponSound, skillIcon, weaponFlags;
    RowIndex medicine;
};

class LookupMemo {
public:
    std::optional<uint32_t> version;  // the rules version the memo holds
    MemoMap<FighterRows> fighters;
    MemoMap<ObjectRows> objects;
    MemoMap<WeaponRows> weapons;
    MemoMap<ItemRows> items;
    TableIndexes indexes;
    LookupCounts counts;
};

} // namespace qm::rules
