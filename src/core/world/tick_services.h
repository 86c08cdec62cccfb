// What the world tick asks of the subsystems above the world simulation: the
// battle's step and attack, the floating texts' motion, the blasts of the
// effects and the experience panel. Each of those subsystems fills its
// interface; until one does, the World uses the stand-in, which changes
// nothing and answers success (a text has finished at once).
#pragma once

#include "platform/result.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

struct BattleState;
struct Object;
struct StrikeRoll;
struct TextEffect;
struct World;

// Where a strike lands.
struct StrikeTarget {
    std::array<int32_t, 2> tile{};  // column, row
    uint8_t zoneVariant = 0;
    uint8_t chance = 100;
};

// Filled by the battle system.
class BattleSteps {
public:
    virtual ~BattleSteps() = default;
    virtual Status tick(BattleState& battle, World& world) = 0;
    // The attacker's weapon goes off at the target: with the roll the attack
    // start stored (varied in place for a second shot), or none to roll now.
    virtual Status attack(BattleState& battle, World& world, uint16_t attacker, Object* weapon,
                          const StrikeTarget& target, StrikeRoll* roll, bool secondShot) = 0;
    // Orders a fighter's AI components again after it changed its archetype.
    virtual Status selectAiComponents(World& world, Object& fighter) = 0;
};

// Filled by the interface.
class TextMotion {
public:
    virtual ~TextMotion() = default;
    // Moves the text one tick on; true when it has finished.
    virtual bool step(TextEffect& text) = 0;
};

// Filled by the visual effects.
class Blasts {
public:
    virtual ~Blasts() = default;
    virtual void spawnExplosion(World& world, float x, float y, float z) = 0;
};

// Filled by the interface: the panel that shows a member's experience gain.
class ExperiencePanel {
public:
    virtual ~ExperiencePanel() = default;
    virtual void open(World& world, std::string_view memberName, int32_t amount, float levelUpWidth,
                      float levelUpHeight) = 0;
};

struct TickServices {
    BattleSteps* battle;
    TextMotion* texts;
    Blasts* blasts;
    ExperiencePanel* experience;

    // The stand-ins.
    static TickServices none();
};

} // namespace qm
