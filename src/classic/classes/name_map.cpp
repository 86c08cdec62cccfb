/*
 * Translates classic variable names into engine field names through tables worked out at compile
 * time. buildSlots() folds the name rows and the parent links of the kinds into one hash table,
 * which already holds the winning row for each kind, so engineFieldName() never walks the parents
 * at run time. The functions on kinds read the small kind table directly. Nothing here changes
 * after compilation, so calls need no order or set-up.
 */
#include "classic/classes/name_map.h"

#include "core/catalogue/name_hash.h"
#include "platform/text.h"

#include <array>
#include <cstddef>

namespace qm::classic {

namespace {

// A row holds for its kind and the kinds below it, unless a nearer kind has a row of the same
// name. One classic name can thus stand for several fields: "spriteFile" is "portrait" for an
// Actor and "icon" for an Item.
struct Row {
    std::string_view classic;
    std::string_view engine;
    ClassicKind kind;
};

using K = ClassicKind;

// The size must equal the number of rows: with too few rows the rest would be filled with empty
// names, and too many do not compile.
constexpr std::array<Row, 96> kNameMap = {{
    {"nameID", "classic_id", K::GameObject},
    {"funcID", "action", K::GameObject},
    {"funcID1", "action1", K::GameObject},
    {"funcID2", "action2", K::GameObject},
    {"funcID3", "action3", K::GameObject},

    {"frontPlane", "near_plane", K::Level},
    {"backPlane", "far_plane", K::Level},
    {"rotxy", "ortho_rotation_radians", K::Level},
    {"viewX", "eye_x", K::Level},
    {"viewY", "eye_y", K::Level},
    {"viewZ", "eye_z", K::Level},
    {"aimX", "target_x", K::Level},
    {"aimY", "target_y", K::Level},
    {"aimZ", "target_z", K::Level},
    {"angle", "fov", K::Level},
    {"actorScale", "actor_scale", K::Level},
    {"speedScale", "speed_scale", K::Level},
    {"zLevel", "floor_z", K::Level},
    {"cameraScale", "camera_scale", K::Level},
    {"aspectRatio", "aspect_ratio", K::Level},
    {"camBan", "camera_bank", K::Level},
    {"advVar", "progress", K::Level},
    {"levelMode", "mode", K::Level},
    {"shadowActive", "shadows", K::Level},
    {"bossmonsterLevel", "boss", K::Level},

    {"xSize", "grid_columns", K::CombatLevel},
    {"ySize", "grid_rows", K::CombatLevel},
    {"centerX", "grid_origin_x", K::CombatLevel},
    {"centerY", "grid_origin_y", K::CombatLevel},
    {"centerZ", "grid_origin_z", K::CombatLevel},
    {"rotation", "grid_rotation_radians", K::CombatLevel},
    {"width", "grid_width", K::CombatLevel},
    {"height", "grid_height", K::CombatLevel},
    {"turnNo", "turn", K::CombatLevel},
    {"killedEnemies", "enemies_killed", K::CombatLevel},

    {"rotSpeed", "turn_speed", K::Actor},
    {"spriteFile", "portrait", K::Actor},
    {"meshFile", "mesh", K::Actor},
    {"sex", "gender", K::Actor},

    {"classType", "battle_class", K::Fighter},
    {"counterAttack", "counter_attack", K::Fighter},
    {"charSize", "footprint_tiles", K::Fighter},
    {"explodeWeapon", "blast_weapon", K::Fighter},
    {"aiMode", "ai_mode", K::Fighter},
    {"moveLock", "move_locked", K::Fighter},
    {"attackLock", "attack_locked", K::Fighter},
    {"avoidEnumerate", "outside_party", K::Fighter},
    {"aicAttack", "ai_attack_weight", K::Fighter},
    {"aicDefense", "ai_threat_weight", K::Fighter},
    {"aicPlayerDist", "ai_opponent_distance_weight", K::Fighter},
    {"aicGuardDist", "ai_guard_distance_weight", K::Fighter},
    {"prFire", "resist_fire", K::Fighter},
    {"prElect", "resist_electricity", K::Fighter},
    {"prDist", "resist_decoy", K::Fighter},
    {"prEnergy", "resist_energy", K::Fighter},
    {"prFreeze", "resist_freeze", K::Fighter},
    {"prTranq", "resist_sleep", K::Fighter},
    {"prGas", "resist_gas", K::Fighter},

    {"radius", "walk_block_radius", K::Item},
    {"Owner", "owner", K::Item},
    {"spriteFile", "icon", K::Item},
    {"meshFile", "mesh", K::Item},
    {"useAnim", "use_anim", K::Item},
    {"walk_x", "approach_x", K::Item},
    {"walk_y", "approach_y", K::Item},
    {"walk_angle", "approach_angle", K::Item},
    {"type", "kind", K::Item},
    {"prFire", "resist_fire", K::Item},
    {"prElect", "resist_electricity", K::Item},
    {"prDist", "resist_decoy", K::Item},
    {"prEnergy", "resist_energy", K::Item},
    {"prFreeze", "resist_freeze", K::Item},
    {"prTranq", "resist_sleep", K::Item},
    {"prGas", "resist_gas", K::Item},
    {"prFlam", "resist_flammable", K::Item},
    {"counter", "count", K::Item},

    {"ammoUsed", "ammo", K::Weapon},
    {"classType", "class", K::Weapon},
    {"type", "damage_kind", K::Weapon},
    {"secondaryWeapon", "secondary", K::Weapon},
    {"effect_range", "blast_radius", K::Weapon},
    {"move_range_effect", "move_penalty", K::Weapon},
    {"accuracy_effect", "accuracy_bonus", K::Weapon},
    {"longAttack", "long_attack", K::Weapon},
    {"extraExperience", "bonus_experience", K::Weapon},
    {"lightArmor", "light_armor_pct", K::Weapon},
    {"mediumArmor", "medium_armor_pct", K::Weapon},
    {"heavyArmor", "heavy_armor_pct", K::Weapon},

    {"noHint", "hint_hidden", K::ActiveArea},
    {"noExamine", "examine_hidden", K::ActiveArea},

    {"speed", "frames_per_second", K::BitmapAnimation},
    {"cur_frame", "frame", K::BitmapAnimation},
    {"old_frame", "prev_frame", K::BitmapAnimation},
    {"spriteFile", "sprite", K::BitmapAnimation},
    {"zbufFile", "depth_sprite", K::BitmapAnimation},

    {"unistate", "one_shot", K::ActiveBitmapAnimation},
}};

struct KindRow {
    std::string_view name;
    int8_t parent;  // -1: none
};

// Indexed by the values of ClassicKind, so the order must match that enum. Parent links must end
// at -1, since the walks stop nowhere else: weapon (6) leads to item (5), then to gameobject (0).
constexpr std::array<KindRow, kKindCount> kKinds = {{
    {"gameobject", -1},
    {"level", 0},
    {"combatlevel", 1},
    {"actor", 0},
    {"fighter", 3},
    {"item", 0},
    {"weapon", 5},
    {"activearea", 0},
    {"bitmapanimation", 0},
    {"activebitmapanimation", 8},
}};

// The map resolved once, at compile time: an open-addressed table keyed by
// the case-folded hash of each distinct classic name, whose slot holds, per
// kind, the row the kind's walk up its parents would find first. A lookup
// is one hash and (almost always) one case-insensitive compare, however
// long the map grows.
constexpr uint8_t kNoRow = 0xff;
constexpr size_t kSlotCount = 256;
// The first bound lets a row index fit a byte without meeting kNoRow. The second keeps at least
// half of the slots empty, here 96 * 2 = 192 <= 256, and slotOf() needs an empty slot to end the
// search for an unknown name.
static_assert(kNameMap.size() < kNoRow && kNameMap.size() * 2 <= kSlotCount);

struct Slot {
    uint8_t nameRow = kNoRow;  // a row that spells the slot's name; kNoRow: an empty slot
    // Starts as zeros, and 0 is a real row, so the entries mean nothing until buildSlots() claims
    // the slot; test nameRow first.
    std::array<uint8_t, kKindCount> rowOfKind{};
    std::array<uint8_t, kKindCount> stepsOfKind{};  // how far up from the kind its row's kind stands
};

// The hash has to ignore case just as the comparison in slotOf() does, or another spelling of a
// name would start at the wrong slot.
constexpr size_t firstSlot(std::string_view name) { return core::nameHash(name) % kSlotCount; }

// The slot of the name, or the empty slot where it belongs.
constexpr size_t slotOf(const std::array<Slot, kSlotCount>& slots, std::string_view name)
{
    size_t at = firstSlot(name);
    // Linear probing that wraps from slot 255 to 0. Slots are never emptied again, so the first
    // empty one proves that the name is absent.
    while (slots[at].nameRow != kNoRow && !text::equalsIgnoreCase(kNameMap[slots[at].nameRow].classic, name))
        at = (at + 1) % kSlotCount;
    return at;
}

// How many parents up from the kind `ancestor` stands; -1 when it is no ancestor.
constexpr int stepsUp(int8_t kind, int8_t ancestor)
{
    // From Weapon up to GameObject takes 2 steps and from Weapon to itself 0; from Item to Weapon
    // gives -1, because the walk only goes up.
    for (int steps = 0; kind >= 0; kind = kKinds[kind].parent, ++steps)
        if (kind == ancestor) return steps;
    return -1;
}

// For each kind, the row its walk up the parents finds first: the nearest
// kind wins, and within one kind the earlier row.
constexpr std::array<Slot, kSlotCount> buildSlots()
{
    std::array<Slot, kSlotCount> slots{};
    for (size_t row = 0; row < kNameMap.size(); ++row) {
        Slot& slot = slots[slotOf(slots, kNameMap[row].classic)];
        // The first row of a name claims the slot, and later rows of the same name share it
        // whatever their kind.
        if (slot.nameRow == kNoRow) {
            slot.nameRow = static_cast<uint8_t>(row);
            slot.rowOfKind.fill(kNoRow);
        }
        // Offers the row to its own kind and to each kind below it. For "type", the Item row
        // reaches Weapon at 1 step; the later Weapon row, at 0 steps, replaces it there, so a
        // weapon gets "damage_kind" and an item keeps "kind".
        for (int8_t kind = 0; kind < static_cast<int8_t>(kKindCount); ++kind) {
            const int steps = stepsUp(kind, static_cast<int8_t>(kNameMap[row].kind));
            if (steps < 0) continue;
            // With ">=", a tie keeps the row that came first.
            if (slot.rowOfKind[kind] != kNoRow && steps >= slot.stepsOfKind[kind]) continue;
            slot.rowOfKind[kind] = static_cast<uint8_t>(row);
            slot.stepsOfKind[kind] = static_cast<uint8_t>(steps);
        }
    }
    return slots;
}

constexpr std::array<Slot, kSlotCount> kSlots = buildSlots();

constexpr size_t longestName()
{
    size_t longest = 0;
    for (const Row& row : kNameMap) longest = row.classic.size() > longest ? row.classic.size() : longest;
    return longest;
}

constexpr size_t kLongestName = longestName();

} // namespace

std::optional<ClassicKind> kindParent(ClassicKind kind)
{
    const auto code = static_cast<uint8_t>(kind);
    // The range test comes first because an enum value may hold a code past the last kind, which
    // must not index the table.
    if (code >= kKindCount || kKinds[code].parent < 0) return std::nullopt;
    return static_cast<ClassicKind>(kKinds[code].parent);
}

uint32_t kindDepth(ClassicKind kind)
{
    uint32_t depth = 0;
    // For Weapon this counts Item and GameObject, giving 2; GameObject itself gives 0.
    for (std::optional<ClassicKind> parent = kindParent(kind); parent; parent = kindParent(*parent)) ++depth;
    return depth;
}

std::optional<ClassicKind> baseKind(std::string_view name)
{
    // The position in the table is the code of the kind, so a match converts straight to the enum.
    for (uint8_t code = 0; code < kKindCount; ++code)
        if (text::equalsIgnoreCase(name, kKinds[code].name)) return static_cast<ClassicKind>(code);
    return std::nullopt;
}

std::string_view engineFieldName(uint8_t kind, bool hasKind, std::string_view name)
{
    // A name longer than the longest in the map cannot match, so it is returned without hashing.
    if (name.size() > kLongestName) return name;
    // A missing or unknown kind still gets the GameObject rows, so "nameID" becomes "classic_id"
    // for it too.
    const uint8_t resolvedKind = hasKind && kind < kKindCount ? kind : static_cast<uint8_t>(ClassicKind::GameObject);
    const Slot& slot = kSlots[slotOf(kSlots, name)];
    if (slot.nameRow == kNoRow) return name;
    const uint8_t row = slot.rowOfKind[resolvedKind];
    // A known name can lack a row for this kind: "type" on a Level stays "type". The view returned
    // is then the caller's own, with the caller's lifetime.
    return row == kNoRow ? name : kNameMap[row].engine;
}

} // namespace qm::classic
