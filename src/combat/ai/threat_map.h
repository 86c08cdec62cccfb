// The threat map: for every tile, the sum over the opponents of the
// strongest blow each could deal there in its next turn, walking its walk
// range first (a blow above 255 counts 255).
#pragma once

#include "combat/ai/plan_record.h"

namespace qm::ai {

// Fills the scratch threat sum for the plan's opponents, in list order.
void buildThreatMap(AiPlan& plan);

// Raises the strongest blows of one opponent (a fighter index) into
// `threat`, one byte per cell, from every tile it can walk to.
void opponentThreat(AiPlan& plan, uint16_t opponent, std::span<uint8_t> threat);

} // namespace qm::ai
