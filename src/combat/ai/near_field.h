// The near field: how far the fighter's square is from touching the square
// of the fighter it keeps near (straight steps 1, diagonal 1.5), for the
// scoring's "near" name.
#pragma once

#include "combat/ai/plan_record.h"

namespace qm::ai {

// Fills the near layer when the scoring names a fighter to stay near and a
// fighter of that name stands on the field (not removed); else leaves the
// plan without one.
void buildNearField(AiPlan& plan);

} // namespace qm::ai
