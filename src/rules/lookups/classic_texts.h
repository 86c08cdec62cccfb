// The classic texts the battle and the inventory float or label with, read
// by id from the catalogue, each with the English words the engine shows
// when the installed texts lack it.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm::rules {

class CatalogueView;

// Ids of the texts that have an English default here.
namespace textId {
inline constexpr uint32_t kCounterattack = 516;
inline constexpr uint32_t kLuck = 519;
inline constexpr uint32_t kMiss = 520;
inline constexpr uint32_t kSkillUp = 521;
inline constexpr uint32_t kLevelUp = 524;
inline constexpr uint32_t kArmorLight = 571;
inline constexpr uint32_t kArmorMedium = 572;
inline constexpr uint32_t kArmorHeavy = 573;
inline constexpr uint32_t kHpShort = 576;
inline constexpr uint32_t kLevelShort = 577;
inline constexpr uint32_t kExperience = 578;
// The names of resistances 1 to 8 are 800 + the resistance.
inline constexpr uint32_t kResistanceBase = 800;
} // namespace textId

// The English default of the id; empty for an id without one.
std::string_view defaultText(uint32_t id);
// The catalogue's text of the id; its English default when the catalogue has
// none (or an empty one).
std::string_view textOrDefault(const CatalogueView& catalogue, uint32_t id);

} // namespace qm::rules
