// The timeline of one attack: which animation the attacker plays and how
// many ticks each moment waits (the shot, a second shot, the reaction, the
// fade, the wait at the end). It comes from the attacker's MonsterAttack row,
// from the HeroAttack rows, or is the fixed one of the generic battle class;
// the weapon's own variables may override single values.
#pragma once

#include "core/world/battle_state.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

namespace qm {
struct World;
}

namespace qm::battle {

inline constexpr int32_t kGenericBattleClass = 100;

// A target the attacker lifts at one of its model points during the attack.
struct AttackHold {
    std::string_view point = "hand";
    float heightOffset = -400.0f;  // times the level's actor scale
    int32_t liftDelay = 0;
    int32_t dropDelay = 0;
};

// The timeline of a MonsterAttack row (and of the generic class).
struct MonsterTimeline {
    std::string_view anim;
    std::optional<AttackHold> hold;
    std::string_view linkedAnim;  // played by the second actor the attacker carries
    int32_t hitDelay = 0;         // ticks to the shot
    int32_t afterDelay = 0;       // ticks of wait queued at the end
    int32_t secondDelay = 0;      // ticks to a second shot or strike
    int32_t reactDelay = 0;       // ticks from the strike to the target's reaction
    std::optional<int32_t> flashDelay;
    int32_t vanishDelay = 0;      // ticks from the strike to the attacker's fade-out
    bool gas = false;
};

// The timeline of a HeroAttack row.
struct HeroTimeline {
    std::string_view anim;
    std::string_view thenAnim;  // played at the end; empty: none
    int32_t wait = 0;           // ticks to the shot
    int32_t extra = 0;          // the hero's extra wait, added to `wait`
    int32_t after = 0;          // ticks of wait queued at the end
    std::optional<int32_t> pre;  // the flash tick
    bool untilEnd = false;      // the shot also waits for the attack animation's end
};

// Alternative 0 the hero-row form, 1 the monster-row form.
using AttackTimeline = std::variant<HeroTimeline, MonsterTimeline>;

// The timeline of the attacker with the weapon (none: bare hands): the
// generic class's fixed one; else, under the engine's own rules, the
// attacker's best MonsterAttack row; else the HeroAttack row that names the
// weapon and the attacker best (the last built-in row when none does).
// Changes nothing but the rules' fallback count.
AttackTimeline playAttackTimeline(World& world, Object& attacker, Object* weapon);

// The weapon's "attack_anim", "hit_delay", "after_delay", "second_delay",
// "react_delay" and "flash_delay" over the monster-row form; the hold, the
// linked animation, the vanish delay and the gas flag stay.
MonsterTimeline applyWeaponOverrides(MonsterTimeline timeline, const Object& weapon);

// Starts the attacker's attack animation: ends a fade first, lets the second
// actor it carries play the linked animation, and marks a hero's actor with
// its weapon's silent-frames flag.
void playAttackAnimation(World& world, Object& attacker, BattleSide side, Object* weapon);

// The ticks from the attack's start to the shot: `wait` + `extra` (not
// below 0) of the hero-row form, `hitDelay` of the monster-row form.
int32_t shotCountdown(const AttackTimeline& timeline);

} // namespace qm::battle
