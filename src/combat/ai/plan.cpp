#include "combat/ai/plan.h"

namespace qm::ai {

Result<AiPlanResult> plan(BattleState&, World&, uint16_t, const PlanOptions&)
{
    return AiPlanResult{};
}

} // namespace qm::ai
