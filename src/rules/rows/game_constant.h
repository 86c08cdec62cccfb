// The game constants a Value row sets, by the codes rows store in `name`.
#pragma once

#include <cstdint>

namespace qm::rows {

enum class GameConstant : uint8_t {
    IdleTicks = 0,
    PartyMax = 1,
    KillExpPm = 2,
    LevelPoints = 3,
    StatCap = 4,
    SkillStep = 5,
    CritPm = 6,
    RagePm = 7,
    SideBonus = 8,
    BackBonus = 9,
    CounterStep = 10,
    LoseOnHeroDeath = 11,
};

} // namespace qm::rows
