/*
 * Finds a fighter's effect row by scanning the rows in order; the first match wins, so where rows
 * overlap their order decides.
 */
#include "fx/flight/fighter_fx.h"

#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include <optional>

namespace qm::fighterFx {
namespace {

constexpr int64_t kUnknownName = -1;

// Ids pass through int32_t before widening, so one above 0x7FFFFFFF becomes the same negative
// number that a signed key holds.
int64_t resolvedKey(const World& world, const rows::RefKey& key)
{
    if (key.name.empty()) return static_cast<int32_t>(key.id);
    const std::optional<uint32_t> id = world.rules.catalogue().idByName(key.name);
    return id ? static_cast<int64_t>(static_cast<int32_t>(*id)) : kUnknownName;
}

bool leftOut(const rows::RefKey& key) { return key.name.empty() && key.id == 0; }

} // namespace

const rows::FighterFxRow* find(World& world, int32_t key, int32_t source)
{
    for (const rows::FighterFxRow& row : world.rules.current().rows<rows::FighterFxRow>()) {
        if (resolvedKey(world, row.fighter) != key) continue;
        if (leftOut(row.weapon) || resolvedKey(world, row.weapon) == source) return &row;
    }
    return nullptr;
}

} // namespace qm::fighterFx
