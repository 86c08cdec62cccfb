// The classic name map: the classic game's variable names ("nameID",
// "frontPlane") and the engine field names they stand for ("classic_id",
// "near_plane"), per classic class kind and looked up along the kind's
// parents; and the tree of classic class kinds.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::classic {

enum class ClassicKind : uint8_t {
    GameObject = 0,
    Level = 1,
    CombatLevel = 2,
    Actor = 3,
    Fighter = 4,
    Item = 5,
    Weapon = 6,
    ActiveArea = 7,
    BitmapAnimation = 8,
    ActiveBitmapAnimation = 9,
};

inline constexpr uint8_t kKindCount = 10;

// The kind's parent; none for gameobject (and for codes that are no kind).
std::optional<ClassicKind> kindParent(ClassicKind kind);

// The number of ancestors of the kind.
uint32_t kindDepth(ClassicKind kind);

// The kind named by a base class name ("item", "combatlevel", ...), ASCII
// case-insensitively; none for any other name.
std::optional<ClassicKind> baseKind(std::string_view name);

// The engine field name of a classic variable name for a class kind (the
// kind counts as gameobject without `hasKind`), or `name` itself when no row
// applies. Names compare ASCII case-insensitively; nothing is allocated.
std::string_view engineFieldName(uint8_t kind, bool hasKind, std::string_view name);

} // namespace qm::classic
