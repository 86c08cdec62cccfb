/*
 * Translates classic field names to the engine's, depending on the kind of object that holds the
 * field. Two constant tables carry the data: kNameMap has the renamings of each kind, and kKinds
 * has the kinds' names and parents. engineFieldName climbs from a kind to its parents through
 * kindParent and takes the first renaming it meets, so a kind inherits its parent's names and can
 * override them. There is no changing state, so calls may come in any order.
 */
#include "classic/name_map.h"

#include "platform/text.h"

#include <array>

namespace qm::classic {

namespace {

// One renaming, valid for its kind and for the kinds below it unless they have a row of their own
// for the same classic name.
struct Row {
    std::string_view classic;
    std::string_view engine;
    ClassicKind kind;
};

using K = ClassicKind;

// The same classic name may appear once per kind with different results: "spriteFile" is
// "portrait" for an actor, "icon" for an item and "sprite" for a bitmap animation. Rows are found
// by kind and name, so the groups may stand in any order. The array size has to grow with each
// added row, or the table does not compile.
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
    // The index of the parent's row in kKinds.
    int8_t parent;  // -1: none
};

// A row's position is its ClassicKind code, so the rows have to keep the order of that
// enumeration. Each parent index is smaller than the row's own, which is what makes the climbs in
// kindDepth and engineFieldName end; a cycle here would make them run forever.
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

} // namespace

std::optional<ClassicKind> kindParent(ClassicKind kind)
{
    const auto code = static_cast<uint8_t>(kind);
    // The range check comes first, since the code is used as an index right after it. A code past
    // the table is treated like a kind without a parent.
    if (code >= kKindCount || kKinds[code].parent < 0) return std::nullopt;
    return static_cast<ClassicKind>(kKinds[code].parent);
}

uint32_t kindDepth(ClassicKind kind)
{
    uint32_t depth = 0;
    // Counts the steps up to the root: a fighter goes to actor and then to gameobject, which gives
    // 2, while gameobject itself gives 0.
    for (std::optional<ClassicKind> parent = kindParent(kind); parent; parent = kindParent(*parent)) ++depth;
    return depth;
}

std::optional<ClassicKind> baseKind(std::string_view name)
{
    // The names match in any ASCII case. A class name that is not one of the built-in kinds gives
    // none.
    for (uint8_t code = 0; code < kKindCount; ++code)
        if (text::equalsIgnoreCase(name, kKinds[code].name)) return static_cast<ClassicKind>(code);
    return std::nullopt;
}

std::string_view engineFieldName(uint8_t kind, bool hasKind, std::string_view name)
{
    // Without a known kind the search starts at GameObject, so just the fields common to all kinds
    // are renamed.
    std::optional<ClassicKind> current = hasKind && kind < kKindCount ? static_cast<ClassicKind>(kind)
                                                                      : ClassicKind::GameObject;
    // The nearest kind wins. For a weapon, "type" matches the weapon's own row and gives
    // "damage_kind" before the item's "kind" is reached, while "prFire" has no weapon row and is
    // found one step up as "resist_fire".
    for (; current; current = kindParent(*current))
        for (const Row& row : kNameMap)
            if (row.kind == *current && text::equalsIgnoreCase(row.classic, name)) return row.engine;
    // A field without a renaming keeps its name. This is the caller's own view, so it lasts only
    // as long as the text passed in, unlike the names from the table.
    return name;
}

} // namespace qm::classic
