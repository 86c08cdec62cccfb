/*
 * Decides who acts at each place of a side's turn. For the enemies' side the fighters are sorted
 * by the answers of a priority hook; for the other side the place is the list index itself. The
 * order is not stored: a lookup for the enemies asks the hooks again and sorts anew, so a changed
 * answer counts from the next lookup on.
 */
#include "battle/enemies/turn_order.h"

#include "core/world/world.h"
#include "script/runtime/hook_families.h"

#include <limits>

namespace qm::battle {

namespace {

// The answer read as an int; 0 without one. Most answers are ints already.
int32_t priorityOf(const CallResult& answer)
{
    if (!answer.answered) return 0;
    return answer.value.isInt() ? answer.value.asInt() : answer.value.toInt();
}

} // namespace

Result<int32_t> turnPriority(World& world, Object& fighter)
{
    Value args[] = {Value::ofString("enemy")};
    const CallResult answer = world.runtime.callEvent(fighter, traits::hookMethod<"Fighter.TurnPriority">(), args);
    if (answer.error != Error::None) return answer.error;
    return priorityOf(answer);
}

Result<TurnOrder> turnOrder(BattleState& battle, World& world)
{
    // Each key packs the priority, highest first, over the list index, so
    // that one array is shifted and equal priorities keep their list order.
    std::array<uint64_t, kMaxFighters> keys{};
    uint32_t count = 0;
    const TraitMethod& method = traits::hookMethod<"Fighter.TurnPriority">();
    for (uint16_t index = 0; index < battle.fighters.size() && count < kMaxFighters; ++index) {
        int32_t priority = 0;
        if (Object* object = battle.fighters[index].object) {
            Value args[] = {Value::ofString("enemy")};
            const CallResult answer = world.runtime.callEvent(*object, method, args);
            if (answer.error != Error::None) return answer.error;
            priority = priorityOf(answer);
        }
        // Subtracting in 64 bits keeps the rank within 0 to 2^32 - 1 for every int, so it fits the
        // key's upper half. Priority 5 gives 2147483642 and priority 0 gives 2147483647, so 5
        // sorts first.
        const auto rank = static_cast<uint64_t>(int64_t{std::numeric_limits<int32_t>::max()} - priority);
        const uint64_t key = rank << 32 | index;
        uint32_t at = count;
        // Larger keys shift up one place until the new key fits.
        for (; at > 0 && keys[at - 1] > key; --at) keys[at] = keys[at - 1];
        keys[at] = key;
        ++count;
    }
    TurnOrder order;
    order.count = count;
    for (uint32_t at = 0; at < count; ++at) order.fighters[at] = static_cast<uint16_t>(keys[at] & 0xFFFF);
    return order;
}

Result<uint16_t> fighterAt(BattleState& battle, World& world, uint8_t side, uint32_t position)
{
    if (side != 1) return static_cast<uint16_t>(position);
    QM_TRY_ASSIGN(const TurnOrder order, turnOrder(battle, world));
    // A place past the sorted ones falls back to the list index of the same number.
    if (position >= order.count) return static_cast<uint16_t>(position);
    return order.fighters[position];
}

} // namespace qm::battle
