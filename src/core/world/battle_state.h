// The battle of one level as the world model sets it up and reads it; the
// battle system owns its rules and steps it. Valid only while `active` is 1.
#pragma once

#include "core/world/effect_list.h"
#include "script/values/value.h"

#include <array>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

struct Object;
class TextWriter;

enum class BattleSide : uint8_t { Hero = 0, Enemy = 1, Neutral = 2, Civilian = 3 };

struct BattleFighter {
    Object* weapon = nullptr;
    Object* object = nullptr;
    int32_t sleep = 0;
    int32_t freeze = 0;
    uint8_t footprint = 1;  // tiles a side
    int32_t walkRangeOverride = 0;
    int32_t walkLeft = 0;
    int32_t soaked = 0;
    int32_t gas = 0;
    int32_t rage = 0;
    std::array<int32_t, 2> appear{};
    uint8_t appearFlag = 0;
    std::array<int32_t, 2> tile{};  // column, row
    int32_t burn = 0;
    std::optional<uint16_t> lastAttacker;  // a fighter index
    uint8_t one = 1;
    uint8_t movable = 0;
    uint8_t explosive = 0;
    BattleSide side = BattleSide::Hero;
    uint8_t defending = 0;
    uint8_t removed = 0;
    uint8_t secondTurn = 0;
    std::optional<uint16_t> forcedTarget;
    uint8_t skip = 0;  // passed over by the battle tick and the AI
    int32_t pendingStrikeExperience = 0;  // turned into experience at the end of the fight
    // Read by the level view; the battle system fills them.
    uint8_t acted = 0;                    // has acted this turn
    uint8_t notShown = 0;                 // not shown: never hovered
    std::array<int32_t, 2> stun{};        // above 0 while stunned
    uint8_t walkRangeOverridden = 0;      // walkRangeOverride holds the walk range
};

// A tile the selected fighter (or the acting enemy) may attack, with how
// likely the attack is to hit.
struct AttackTile {
    int32_t column = 0;
    int32_t row = 0;
    uint8_t direction = 0;   // 0..3
    uint8_t percentage = 0;  // 0..100
};

// A strike the battle set to land later (a timed blast); the tick fires it.
struct DelayedStrike {
    Object* weapon = nullptr;
    uint64_t orderKey = 0;  // rises in creation order
    std::array<int32_t, 2> target{};  // column, row
    int32_t countdown = 0;  // ticks
    uint16_t attacker = 0;
    uint16_t creditedFighter = 0;
    uint8_t credit = 0;
    uint8_t extra = 0;
};

// The strike being resolved: who earns its experience.
struct CurrentStrike {
    uint16_t creditedFighter = 0;
    uint8_t credit = 0;
    uint8_t extra = 0;
    friend bool operator==(const CurrentStrike&, const CurrentStrike&) = default;
};

struct DelayedBattleSound {
    std::string_view name;
    uint32_t countdown = 0;
    uint8_t pending = 0;
};

// The enemies' turn as the camera follows it.
struct EnemyTurn {
    uint32_t position = 0;  // in the turn order
    uint8_t finished = 0;
    uint16_t actingFighter = 0;
    uint8_t actingRecorded = 0;
    // What the level view shows of the acting enemy; the battle AI fills them.
    uint8_t action = 0;  // 0 walking, else attacking; 2 also shows its weapon's effect zone
    Object* weapon = nullptr;
    AttackTile target = {};  // column, row and direction of the attack
};

// What the level camera follows in battle: the tile the heroes' turn looks
// at, and in the enemies' turn the acting fighter with the tile it aims at.
struct BattleCameraTiles {
    std::array<int32_t, 2> tile{};  // column, row
    uint8_t tilePresent = 0;
    uint8_t side = 0;  // 2: the enemies' turn
    uint16_t actingFighter = 0;
    std::array<int32_t, 2> target{};
    uint8_t targetPresent = 0;
};

inline constexpr uint32_t kFirePhaseSide = 32;

// An object that stands on the battle grid.
struct GridObject {
    Object* object = nullptr;
    std::array<int32_t, 2> tile{};
    uint32_t number = 0;
    uint16_t fighter = 0xFFFF;
    std::array<uint8_t, 2> flags{1, 1};
};

// The battle values that outlive one level, lent by the world host to every
// World it creates. The battle system gives it its fields.
struct BattleBlock {};

// 0 doubles as the phase in which a fighter walks.
// 3 is the heroes' turn with the selected fighter shown its attack range.
enum class BattlePhase : uint8_t { None = 0, HeroTurn = 1, EnemyTurn = 2, HeroAttack = 3, Won = 4, Lost = 5 };

struct BattleState {
    explicit BattleState(std::pmr::memory_resource& allocator)
        : cells(&allocator), occupancy(&allocator), walkField(&allocator), fire(&allocator), gas(&allocator),
          fighters(&allocator), gridObjects(&allocator), variables(&allocator), texts(&allocator),
          strikes(&allocator), attackList(&allocator), aiWalkField(&allocator), aiAttackList(&allocator),
          tileValues(&allocator)
    {
    }

    uint32_t columns = 0;
    uint32_t rows = 0;
    std::pmr::vector<uint8_t> cells;       // the grid's walk blocks
    std::pmr::vector<uint16_t> occupancy;  // a fighter index per cell, 0xFFFF free
    std::pmr::vector<float> walkField;     // -1.0 unreachable
    std::pmr::vector<uint8_t> fire;
    std::pmr::vector<uint8_t> gas;
    std::pmr::vector<BattleFighter> fighters;
    std::pmr::vector<GridObject> gridObjects;
    std::array<int32_t, 2> selection{-10, -10};
    BattlePhase phase = BattlePhase::None;
    uint32_t turn = 0;
    BattleCameraTiles camera;
    uint8_t actionRunning = 0;
    uint8_t endHeroTurnRequested = 0;
    struct {
        uint8_t won = 0;
        uint8_t declared = 0;
    } outcome;
    std::pmr::unordered_map<std::string_view, Value> variables;  // keys and values in the World's string arena
    TextWriter* log = nullptr;  // the battle log, when one is open: lines are appended
    std::array<uint8_t, 2> staging{};
    uint32_t spawnCounter = 0;  // names spawned objects
    std::pmr::vector<TextEffect> texts;
    DelayedBattleSound delayedSound;
    // A fire animation phase per tile of the first 32 x 32, row-major; 0 no fire.
    std::array<uint8_t, kFirePhaseSide * kFirePhaseSide> firePhases{};
    std::pmr::vector<DelayedStrike> strikes;
    CurrentStrike currentStrike;
    EnemyTurn enemyTurn;
    uint16_t walkingFighter = 0;  // phase 0
    uint8_t walkingRecorded = 0;
    // Read by the level view; the battle system and its AI fill them.
    uint16_t selectedFighter = 0;
    uint8_t fighterSelected = 0;
    uint8_t busy = 0;      // an action is being carried out: the heroes wait
    uint8_t turnMode = 0;  // the selected fighter chooses its facing
    std::pmr::vector<AttackTile> attackList;    // the selected fighter's
    std::pmr::vector<float> aiWalkField;        // the acting enemy's, columns × rows, -1 unreachable
    std::pmr::vector<AttackTile> aiAttackList;  // the acting enemy's
    // Set when the battle hands a parked dialog back: from then on dialogs
    // start during the battle instead of being parked.
    uint8_t dialogsAllowed = 0;
    // [x, y] per cell, made on the first request for a tile value (in the
    // Runtime's string arena, which keeps them until the World is reset).
    std::pmr::vector<Value> tileValues;
    uint8_t active = 0;         // last: the rest is meaningful only while it is 1
};

} // namespace qm
