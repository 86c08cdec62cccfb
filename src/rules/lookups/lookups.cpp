/*
 * Finds which table rows apply to a fighter, object, weapon or item, and remembers the answers for
 * one rules version. The four record lookups go through memoised, which resets the memo when the
 * version has changed, then returns a stored record or has a compute function build one from the
 * row indexes. resetMemo rebuilds those indexes and then runs the lookups for the catalogue's
 * entries, so their records are ready beforehand. The memo belongs to the RulesState and is
 * changed here without a lock, so lookups on one state must not run at the same time.
 */
#include "rules/lookups/lookups.h"

#include "platform/text.h"
#include "rules/lookups/lookup_memo.h"

#include <new>

namespace qm::rules {

// Must agree with OwnedKeyEqual, which ignores letter case: two keys it calls equal have to hash
// alike, so both names go through the folding hash. Multiplying by 31 between the parts makes it
// matter which name is the class and which the own name.
size_t OwnedKeyHash::operator()(const RowKey& key) const
{
    const FoldedHash fold;
    size_t hash = fold(key.className);
    hash = hash * 31 + fold(key.ownName);
    return hash * 31 + key.classicId;
}

bool OwnedKeyEqual::operator()(const RowKey& a, const RowKey& b) const
{
    return a.classicId == b.classicId && text::equalsIgnoreCase(a.className, b.className) &&
           text::equalsIgnoreCase(a.ownName, b.ownName);
}

namespace {

// The best row of a table through its index, or null.
template <class Row>
const Row* bestRow(const RulesState& state, const RowIndex& index, const RowKey& key)
{
    // The position counts rows in the table the index was built from, so Row must be that table's
    // type. The compiler cannot check this, as each index is a plain RowIndex.
    const std::optional<uint32_t> position = index.best(key, state.catalogue());
    return position ? &state.lookupTables().rows<Row>()[*position] : nullptr;
}

// A record of the key with its display text, the rest to be filled.
template <class Record>
Record startRecord(const RulesState& state, const RowKey& key)
{
    Record out;
    // The names are copied into strings, so a stored record does not depend on the caller's text
    // staying alive.
    out.key = {std::string(key.className), std::string(key.ownName), key.classicId};
    out.displayText = state.catalogue().textById(key.classicId);
    return out;
}

FighterRows computeFighter(RulesState& state, const RowKey& key)
{
    const TableIndexes& indexes = state.lookupMemo().indexes;
    auto out = startRecord<FighterRows>(state, key);
    out.chatter = bestRow<rows::IdleChatterRow>(state, indexes.idleChatter, key);
    out.hiddenWeapons = bestRow<rows::HiddenWeaponsRow>(state, indexes.hiddenWeapons, key);
    // Without a matching row the four bonus values keep the defaults of the record type.
    if (const auto* bonus = bestRow<rows::HealBonusRow>(state, indexes.healBonus, key)) {
        out.pct = bonus->pct;
        out.hit = bonus->hit;
        out.damage = bonus->damage;
        out.walk = bonus->walk;
    }
    // For these two tables only the existence of a match is recorded, not which row won.
    out.hasAttackRow = indexes.monsterAttack.best(key, state.catalogue()).has_value();
    out.hasWaitRow = indexes.wdelayHero.best(key, state.catalogue()).has_value();
    return out;
}

ObjectRows computeObject(RulesState& state, const RowKey& key)
{
    const TableIndexes& indexes = state.lookupMemo().indexes;
    auto out = startRecord<ObjectRows>(state, key);
    out.resist = bestRow<rows::ResistRow>(state, indexes.resist, key);
    if (const auto* icon = bestRow<rows::KillIconRow>(state, indexes.killIcon, key)) out.killIcon = icon->icon;
    out.hasAttackRow = indexes.monsterAttack.best(key, state.catalogue()).has_value();
    return out;
}

WeaponRows computeWeapon(RulesState& state, const RowKey& key)
{
    const TableIndexes& indexes = state.lookupMemo().indexes;
    auto out = startRecord<WeaponRows>(state, key);
    // A weapon uses its own id for effects unless its FxAs row gives another; an `as` of 0 counts
    // as no row. Weapon 52 without such a row keeps 52.
    out.effectId = static_cast<int32_t>(key.classicId);
    if (const auto* fxAs = bestRow<rows::FxAsRow>(state, indexes.fxAs, key); fxAs && fxAs->as != 0)
        out.effectId = fxAs->as;
    // A match on the id alone gives no sound: the built-in row for 1037 has an empty name and is
    // passed over here, while a row that names the weapon is taken.
    if (const auto* sound = bestRow<rows::WeaponSoundRow>(state, indexes.weaponSound, key);
        sound && !sound->weapon.name.empty())
        out.sound = sound->sound;
    if (const auto* icon = bestRow<rows::SkillIconRow>(state, indexes.skillIcon, key)) out.skillIcon = icon->icon;
    if (const auto* flags = bestRow<rows::WeaponFlagsRow>(state, indexes.weaponFlags, key)) {
        out.noCounter = flags->noCounter;
        out.shock = flags->shock;
        out.sparks = flags->sparks;
        out.silentFrames = flags->silentFrames;
    }
    return out;
}

ItemRows computeItem(RulesState& state, const RowKey& key)
{
    const TableIndexes& indexes = state.lookupMemo().indexes;
    auto out = startRecord<ItemRows>(state, key);
    // An item without a Medicine row still gets its classic id in the medicine part, beside that
    // row type's default values.
    if (const auto* medicine = bestRow<rows::MedicineRow>(state, indexes.medicine, key)) out.medicine = *medicine;
    else out.medicine.item = {{}, key.classicId};
    return out;
}

// The names part depends on the table alone, the copies part on the catalogue too, which is why
// only the latter is rebuilt each time.
template <class Row>
void buildIndex(RowIndex& index, const rows::RowTables& tables, rows::RefKey Row::*member,
                const CatalogueView& catalogue, bool names)
{
    if (names) index.buildNames(tables.rows<Row>(), member);
    index.buildCopies(tables.rows<Row>(), member, catalogue);
}

void buildIndexes(TableIndexes& indexes, const rows::RowTables& tables, const CatalogueView& catalogue,
                  uint32_t version)
{
    // True on the first build, after a version change, and after a build that was cut short, since
    // namesVersion is then still empty. A second reset at version 7 after a complete build at 7
    // rebuilds only the copies.
    const bool names = indexes.namesVersion != version;
    indexes.namesVersion.reset();  // until every index is whole
    using namespace rows;
    buildIndex(indexes.idleChatter, tables, &IdleChatterRow::hero, catalogue, names);
    buildIndex(indexes.hiddenWeapons, tables, &HiddenWeaponsRow::hero, catalogue, names);
    buildIndex(indexes.healBonus, tables, &HealBonusRow::healer, catalogue, names);
    buildIndex(indexes.monsterAttack, tables, &MonsterAttackRow::fighter, catalogue, names);
    buildIndex(indexes.wdelayHero, tables, &WdelayHeroRow::hero, catalogue, names);
    buildIndex(indexes.resist, tables, &ResistRow::fighter, catalogue, names);
    buildIndex(indexes.killIcon, tables, &KillIconRow::fighter, catalogue, names);
    buildIndex(indexes.fxAs, tables, &FxAsRow::weapon, catalogue, names);
    buildIndex(indexes.weaponSound, tables, &WeaponSoundRow::weapon, catalogue, names);
    buildIndex(indexes.skillIcon, tables, &SkillIconRow::weapon, catalogue, names);
    buildIndex(indexes.weaponFlags, tables, &WeaponFlagsRow::weapon, catalogue, names);
    buildIndex(indexes.medicine, tables, &MedicineRow::item, catalogue, names);
    indexes.namesVersion = version;
}

// The four lookups' shared steps: a fresh memo after a version change, a
// copy of the stored record on a hit, else the record computed and stored
// (unless memory runs out, when it is only returned).
template <class Record, class Compute>
Record memoised(RulesState& state, MemoMap<Record> LookupMemo::*map, const RowKey& key, Compute compute)
{
    LookupMemo& memo = state.lookupMemo();
    // The memo's version starts empty, which differs from any number, so the first lookup also
    // builds the indexes. This has to come before the search, or records of the old rules could be
    // returned.
    if (memo.version != state.version()) resetMemo(state);
    ++memo.counts.lookups;
    MemoMap<Record>& records = memo.*map;
    // The search takes the borrowed key as it is, so a hit needs no owned copy of the names. The
    // record itself is returned by value and stays usable after the maps are cleared.
    if (const auto found = records.find(key); found != records.end()) return found->second;
    ++memo.counts.computed;
    Record record = compute(state, key);
    (void)catchOutOfMemory([&]() -> Status {
        records.emplace(record.key, record);
        return success();
    });
    return record;
}

} // namespace

FighterRows fighterRows(RulesState& state, const RowKey& key)
{
    return memoised(state, &LookupMemo::fighters, key, computeFighter);
}

ObjectRows objectRows(RulesState& state, const RowKey& key)
{
    return memoised(state, &LookupMemo::objects, key, computeObject);
}

WeaponRows weaponRows(RulesState& state, const RowKey& key)
{
    return memoised(state, &LookupMemo::weapons, key, computeWeapon);
}

ItemRows itemRows(RulesState& state, const RowKey& key) { return memoised(state, &LookupMemo::items, key, computeItem); }

int attackRowPriority(const RulesState& state, const rows::MonsterAttackRow& row, const RowKey& key)
{
    return keyPriority(row.fighter.name, row.fighter.id, key, state.catalogue());
}

int resistRowPriority(const RulesState& state, const rows::ResistRow& row, const RowKey& key)
{
    return keyPriority(row.fighter.name, row.fighter.id, key, state.catalogue());
}

// Reads the index directly, leaving the memo maps and counts alone unless a reset is due. It
// therefore needs its own version check, or the index could belong to older tables. The result
// points into the tables and is null when no row matches.
const rows::WeaponFlagsRow* weaponFlagsRow(RulesState& state, const RowKey& key)
{
    if (state.lookupMemo().version != state.version()) resetMemo(state);
    return bestRow<rows::WeaponFlagsRow>(state, state.lookupMemo().indexes.weaponFlags, key);
}

// Unlike weaponFlagsRow this returns a copy, and when no row matches a default row carrying the
// key's classic id, so the caller has no null to handle.
rows::HealBonusRow healBonusRow(RulesState& state, const RowKey& key)
{
    if (state.lookupMemo().version != state.version()) resetMemo(state);
    if (const auto* row = bestRow<rows::HealBonusRow>(state, state.lookupMemo().indexes.healBonus, key)) return *row;
    rows::HealBonusRow none;
    none.healer = {{}, key.classicId};
    return none;
}

void resetMemo(RulesState& state)
{
    LookupMemo& memo = state.lookupMemo();
    memo.fighters.clear();
    memo.objects.clear();
    memo.weapons.clear();
    memo.items.clear();
    // Set before the loop below, because the lookups it calls compare this version: if it were
    // still the old one, each would call resetMemo again without end.
    memo.version = state.version();
    (void)catchOutOfMemory([&]() -> Status {
        // The indexes must be rebuilt before the loop, since the compute functions read their rows
        // through them.
        buildIndexes(memo.indexes, state.lookupTables(), state.catalogue(), state.version());
        return success();
    });
    // Entries whose keys differ only in letter case share one record: the second finds what the
    // first stored. Keys outside the catalogue are computed when first asked for.
    for (const EntityEntry& entry : state.catalogue().entries()) {
        const RowKey key{entry.name, entry.secondName, entry.classicId};
        switch (entry.kind) {
        case EntityEntry::Kind::Fighter: (void)fighterRows(state, key); break;
        case EntityEntry::Kind::Object: (void)objectRows(state, key); break;
        case EntityEntry::Kind::Weapon: (void)weaponRows(state, key); break;
        case EntityEntry::Kind::Item: (void)itemRows(state, key); break;
        case EntityEntry::Kind::None: break;
        }
    }
}

// The counts run on across resets and include the lookups resetMemo makes itself, so they are not
// a count of outside calls alone.
LookupCounts lookupCounts(const RulesState& state) { return state.lookupMemo().counts; }

} // namespace qm::rules
