#include "battle/enemies/turn_order.h"

#include "core/world/world.h"
#include "script/runtime/hook_families.h"

namespace qm::battle {

Result<int32_t> turnPriority(World& world, Object& fighter)
{
    Value args[] = {Value::ofString("enemy")};
    const CallResult answer = world.runtime.callEvent(fighter, traits::hookMethod<"Fighter.TurnPriority">(), args);
    if (answer.error != Error::None) return answer.error;
    if (!answer.answered) return 0;
    return answer.value.toInt();
}

Result<TurnOrder> turnOrder(BattleState& battle, World& world)
{
    TurnOrder order;
    std::array<int32_t, kMaxFighters> priorities{};
    for (uint16_t index = 0; index < battle.fighters.size() && order.count < kMaxFighters; ++index) {
        int32_t priority = 0;
        if (Object* object = battle.fighters[index].object) {
            QM_TRY_ASSIGN(priority, turnPriority(world, *object));
        }
        // Insertion keeps equal priorities in list order: a newcomer goes
        // after every fighter whose priority is not lower, so all zeros
        // leave the list as it is.
        uint32_t at = order.count;
        while (at > 0 && priorities[at - 1] < priority) {
            priorities[at] = priorities[at - 1];
            order.fighters[at] = order.fighters[at - 1];
            --at;
        }
        priorities[at] = priority;
        order.fighters[at] = index;
        ++order.count;
    }
    return order;
}

Result<uint16_t> fighterAt(BattleState& battle, World& world, uint8_t side, uint32_t position)
{
    if (side != 1) return static_cast<uint16_t>(position);
    QM_TRY_ASSIGN(const TurnOrder order, turnOrder(battle, world));
    if (position >= order.count) return static_cast<uint16_t>(position);
    return order.fighters[position];
}

} // namespace qm::battle
