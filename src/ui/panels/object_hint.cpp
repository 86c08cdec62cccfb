/*
 * Reads a hero's variables into the value and maximum of each stats row. The stats panel draws
 * these numbers and the level-up arrows test them against the cap, so the row order here must
 * match the panel's labels and the slide's amounts.
 */
#include "ui/panels/object_hint.h"

#include "core/world/world.h"
#include "rules/lookups/game_constants.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

namespace qm::ui {

namespace {

float experienceThreshold(const World& world, int32_t level)
{
    // The first row of the level counts; without one the threshold is 0, which statsBarFill shows
    // as an empty bar.
    for (const rows::ExpLevelRow& row : world.rules.lookupTables().rows<rows::ExpLevelRow>())
        if (row.level == level) return static_cast<float>(row.exp);
    return 0.0f;
}

} // namespace

int32_t statCap(const World& world) { return rules::gameConstant(world.rules, rows::GameConstant::StatCap); }

StatValue objectHint(const World& world, const Object& hero, size_t row)
{
    const auto number = [](int32_t value) { return static_cast<float>(value); };
    const float cap = number(statCap(world));
    switch (row) {
    case 0: return {number(varInt<"experience">(hero)), experienceThreshold(world, varInt<"level">(hero))};
    case 1: return {number(varInt<"hp">(hero)), number(varInt<"max_hp">(hero))};
    case 2: {
        // Value and maximum are equal, so any positive walk range fills its bar.
        const float walk = number(varInt<"walk_range">(hero));
        return {walk, walk};
    }
    case 3: return {number(varInt<"luck">(hero)), cap};
    case 4: return {number(varInt<"accuracy">(hero)), cap};
    case 5: return {number(varInt<"counter_attack">(hero)), cap};
    case 6: {
        const int32_t most = varInt<"max_rage">(hero);
        const int32_t rage = varInt<"rage">(hero);
        // Rage out of range is not clamped but reads 0: a rage of 7 with a maximum of 5 gives 0 of
        // 5.
        return {number(rage < 0 || rage > most ? 0 : rage), number(most)};
    }
    default: return {};
    }
}

} // namespace qm::ui
