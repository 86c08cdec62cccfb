// Seeded random battles for the AI's differential tests: walls, fighters of
// footprints 1 to 3 on both sides, weapons of a few zones, a random
// scoring, the mover's budget, and optionally the tracing hooks.
#pragma once

#include "combat/ai/ai_rig.h"

#include <cstdint>
#include <random>
#include <string>

namespace qm::testing {

// What the drawn spec cannot say: the mover's sleep and whether it has a decoy to follow.
struct RandomBattleSetUp {
    int32_t sleepTurns = 0;
    bool decoy = false;
    // The tile is drawn even when there is no decoy, and nothing keeps it off walls or fighters;
    // apply reads it only when decoy is set.
    std::array<int32_t, 2> decoyTile{};
    void apply(AiRig& rig) const
    {
        // Every placement may have failed, and then there is no fighter 0 to put to sleep; the
        // decoy is left out too.
        if (rig.battle.fighters.empty()) return;
        rig.battle.fighters[0].sleepTurns = sleepTurns;
        if (decoy) rig.battle.decoys.push_back(Decoy{nullptr, decoyTile, 0, 0});
    }
};

struct RandomBattle {
    fixtures::AsciiBattleSpec spec;
    RandomBattleSetUp setUp;
};

// All choices come from one generator, so adding, removing or moving a draw changes the battles
// the seeds give. The hooks flag never draws, so a seed keeps its walls, fighters and weapons with
// it on or off. largestSide and largestBudget must be at least 2, since one less than each is used
// as a modulus.
inline RandomBattle randomBattle(uint32_t seed, uint32_t largestSide, int32_t largestBudget, bool hooks)
{
    std::mt19937 random(seed);
    const auto below = [&](uint32_t count) { return static_cast<uint32_t>(random() % count); };
    RandomBattle out;
    fixtures::AsciiBattleSpec& spec = out.spec;
    const uint32_t columns = 2 + below(largestSide - 1);
    const uint32_t rows = 2 + below(largestSide - 1);
    spec.grid.assign(rows, std::string(columns, '.'));
    for (std::string& line : spec.grid)
        for (char& cell : line)
            if (below(100) < 15) cell = '#';
    spec.zones = {{1, "pistol", "1,0,s,0,100 2,0,c,0,80 3,0,c,0,60", "0,0", "", ""},
                  {2, "rifle", "1,0,s,0,100 -1,0,s,0,100 0,1,s,0,100 0,-1,s,0,100", "0,0", "", ""},
                  {3, "dartgun", "-1,0,s,0,50 -1,-1,s,1,70", "0,0 | 0,0 1,0 0,1", "", ""},
                  {4, "flame_thrower", "0,2,s,0,100 0,3,c,2,90", "0,0 | | 0,0 -1,0 1,0 0,1", "", "[sleep]"}};
    if (hooks) spec.scripts = fixtures::aiHookScript();
    // Two to six attempts, not fighters: one that does not fit is dropped without a retry, so a
    // crowded grid may hold fewer, even none.
    const uint32_t wanted = 2 + below(5);
    for (uint32_t index = 0; index < wanted; ++index) {
        const uint32_t footprint = below(10) < 7 ? 1 : 2 + below(2);
        const uint32_t x = below(columns);
        const uint32_t y = below(rows);
        // The bounds test comes first because fits also guards both loops: on 4 columns, footprint
        // 2 at x = 3 needs 5, so no cell outside the grid is read.
        bool fits = x + footprint <= columns && y + footprint <= rows;
        for (uint32_t dy = 0; fits && dy < footprint; ++dy)
            for (uint32_t dx = 0; fits && dx < footprint; ++dx) fits = spec.grid[y + dy][x + dx] == '.';
        if (!fits) continue;
        const char symbol = static_cast<char>('a' + spec.fighters.size());
        for (uint32_t dy = 0; dy < footprint; ++dy)
            for (uint32_t dx = 0; dx < footprint; ++dx) spec.grid[y + dy][x + dx] = symbol;
        // Read before the push_back below: the first fighter placed is the mover, and apply relies
        // on it having index 0.
        const bool mover = spec.fighters.empty();
        const uint8_t moverSide = spec.fighters.empty() ? 0 : spec.fighters[0].side;
        // The mover is on side 0 or 1; the others take the opposite side six times in ten,
        // otherwise any of 0 to 2, the mover's own included.
        const auto side = static_cast<uint8_t>(mover ? below(2) : below(10) < 6 ? 1 - moverSide : below(3));
        const std::string name = std::string("f_") + symbol;
        // A quarter of the movers get a walk_range of 0 or 1, the rest 2 to largestBudget; other
        // fighters get 0 to 3 whatever the budget.
        std::string fields = "var trace = 0; walk_range = " +
                             std::to_string(mover ? (below(4) == 0 ? static_cast<int32_t>(below(2)) : 2 + static_cast<int32_t>(below(largestBudget - 1))) : below(4)) + "; ";
        fields += "hp = " + std::to_string(5 + below(30)) + "; ";
        if (mover) {
            fields += "ai_attack_weight = " + std::to_string(below(20)) + "; ai_threat_weight = " +
                      std::to_string(below(4)) + "; ai_opponent_distance_weight = " + std::to_string(below(150)) +
                      "; ai_guard_distance_weight = " + std::to_string(below(50)) + "; angle = " +
                      std::to_string(below(7)) + ".0; ";
            if (hooks) fields += "attach AiTraceScores(); ";
        }
        spec.fighters.push_back({symbol, name, side, fields});
        const uint32_t weapons = below(3);
        for (uint32_t w = 0; w < weapons; ++w) {
            std::string weaponFields = "var trace = 0; ";
            if (below(3) == 0) weaponFields += "secondary = 1; ";
            if (hooks && mover) weaponFields += "attach AiTraceAim(); ";
            // The zone id drawn here must be one of the ids 1 to 4 in spec.zones, so the range has
            // to follow that list.
            spec.weapons.push_back({"w_" + std::string(1, symbol) + std::to_string(w), name,
                                    static_cast<int32_t>(1 + below(4)), static_cast<int32_t>(1 + below(60)),
                                    weaponFields});
        }
    }
    // below(8) and below(4) index these two lists further down, so those bounds must follow their
    // lengths.
    static constexpr const char* kOccupants[] = {"generic", "a", "no_lock", "avenge", "sleep_hunter",
                                                 "heroes_only", "foes", "none"};
    static constexpr const char* kKeeps[] = {"all", "by_health", "first", "free_arms"};
    spec.rows = std::string("AiProfile(class = 0, scoring = \"r\", step_away = ") + (below(2) ? "true" : "false") +
                ", threat = " + (below(2) ? "true" : "false") + ", decoys = " + (below(2) ? "true" : "false") +
                ");\nAiScoring(eval = \"r\", occupant = " + kOccupants[below(8)] + ", keep = " + kKeeps[below(4)] +
                ", tile = " + (below(4) == 0 ? "whole" : "occupants") + ", wakeful = " +
                (below(3) == 0 ? "true" : "false") + (below(4) == 0 ? ", near = \"f_b\"" : "") + ");\n";
    out.setUp.sleepTurns = below(4) == 0 ? 1 : 0;
    out.setUp.decoy = below(5) == 0;
    out.setUp.decoyTile = {static_cast<int32_t>(below(columns)), static_cast<int32_t>(below(rows))};
    return out;
}

} // namespace qm::testing
