// The battle's running action: a walk, an attack, the settle after it, or a
// push. One record; its kind says which fields mean something, and clearing
// it (assigning a fresh record) sets every field to 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm {

struct Object;

enum class BattleActionKind : uint8_t { None = 0, Walk = 1, Attack = 2, Settle = 3, Push = 4 };

// A tile the selected fighter (or the acting enemy) may attack, with how
// likely the attack is to hit.
struct AttackTile {
    int32_t column = 0;
    int32_t row = 0;
    uint8_t direction = 0;   // the attack zone, 0..3
    uint8_t percentage = 0;  // 0..100
    friend bool operator==(const AttackTile&, const AttackTile&) = default;
};

// The roll made when an attack starts and carried to its strike.
struct StrikeRoll {
    int32_t damage = 0;
    int32_t chance = 0;  // percent
    uint8_t missed = 0;
    uint8_t critical = 0;
    uint8_t enraged = 0;
    friend bool operator==(const StrikeRoll&, const StrikeRoll&) = default;
};

// A count of ticks that only runs while armed.
struct ActionCountdown {
    int32_t ticks = 0;
    uint8_t armed = 0;
};

// How an attacker holds the fighter it lifted.
struct ActionHold {
    std::string_view modelPoint;  // "hand"
    float heightOffset = 0.0f;
    int32_t liftDelay = 0;
    int32_t dropDelay = 0;
    uint8_t present = 0;
};

struct ActionLift {
    uint16_t fighter = 0;
    int32_t tick = 0;
    uint8_t kind = 0;  // 0 none, 1 the target is lifted
};

struct ActionPush {
    uint16_t pusher = 0;
    uint16_t pushed = 0;
    std::array<int32_t, 2> target{};
    uint8_t stage = 0;
    uint8_t started = 0;
    std::string_view pushedAnimation;
    std::string_view sound;
    int32_t soundDelay = 0;
};

// A sound the attacker's weapon makes at a tick of its attack (the first
// tick of the attack is 1). The name is borrowed from the rules or the
// World's string arena.
struct SoundCue {
    int32_t tick = 0;
    std::string_view sound;
};
inline constexpr size_t kMaxSoundCues = 8;

struct BattleAction {
    BattleActionKind kind = BattleActionKind::None;
    uint16_t fighter = 0;  // the acting fighter
    Object* weapon = nullptr;
    AttackTile aim;  // the target tile with its zone and percentage
    StrikeRoll roll;
    int32_t carried = 0;  // the strike value handed to the attack
    std::string_view endAnimation;
    int32_t afterDelay = 0;
    ActionHold hold;
    int32_t ticks = 0;  // since the attack started
    // The weapon's sound cues; whoever starts the attack fills them (no rule
    // row gives any yet).
    std::array<SoundCue, kMaxSoundCues> soundCues{};
    uint8_t soundCueCount = 0;
    ActionCountdown launch;
    ActionCountdown hitEffect;
    ActionCountdown secondStrike;
    ActionCountdown reaction;
    ActionCountdown fade;
    ActionCountdown flash;  // its ticks: the flash tick
    uint8_t launched = 0;
    uint8_t struck = 0;
    uint8_t animationPending = 0;  // the attacker was held when the attack began
    uint8_t untilAnimationEnd = 0;  // the strike waits for the attack animation's end
    int32_t projectileId = 0;
    int32_t hitEffectId = 0;
    ActionLift lift;
    ActionPush push;
};

} // namespace qm
