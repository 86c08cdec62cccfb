// The battle of one level as the world model sets it up and reads it; the
// battle system owns its rules and steps it. Valid only while `active` is 1.
#pragma once

#include "core/world/battle_action.h"
#include "core/world/effect_list.h"
#include "rules/lookups/row_flags.h"
#include "script/values/value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

struct Object;
class TextWriter;

enum class BattleSide : uint8_t { Hero = 0, Enemy = 1, Neutral = 2, Civilian = 3 };

// What a fighter killed in this battle: one record per kind of victim.
struct KillRecord {
    std::string_view className;  // in the World's string arena
    int32_t classicId = 0;
    int32_t count = 0;
};

inline constexpr size_t kMaxKillRecords = 10;
inline constexpr size_t kMaxFighters = 32;
inline constexpr uint16_t kNoFighter = 0xFFFF;

// One fighter; its index in the fighter list is its identity everywhere
// (occupancy cells, the selection, attackers in queues).
struct BattleFighter {
    Object* weapon = nullptr;  // the one it attacks with
    std::array<KillRecord, kMaxKillRecords> kills{};
    uint8_t killCount = 0;
    Object* object = nullptr;
    int32_t sleepTurns = 0;        // above 0: asleep
    int32_t freezeTurns = 0;       // above 0: frozen
    int32_t battleExperience = 0;  // granted in this battle
    int32_t strikeExperience = 0;  // pending from the current strike
    uint32_t footprint = 1;        // tiles a side
    int32_t walkRangeOverride = 0;     // this turn's walk range as a hook answered it
    uint8_t hasWalkRangeOverride = 0;  // else the object's "walk_range" applies
    float walkSpent = 0.0f;  // walked this turn: straight steps 1, diagonal ones their cost
    int32_t soakTurns = 0;
    int32_t gasTurns = 0;
    int32_t rageTurns = 0;
    std::array<int32_t, 2> setDownTile{};  // where a lifted fighter is put down
    uint8_t lifted = 0;                    // off the grid until it is set down
    std::array<int32_t, 2> tile{};         // column, row of its footprint's top-left
    int32_t burnTurns = 0;
    int16_t lastAttacker = 0;  // a fighter index
    uint8_t hasLastAttacker = 0;
    uint16_t avengeTarget = 0;  // a fighter index
    uint8_t avenging = 0;
    uint8_t counterPending = 0;
    uint8_t removed = 0;    // dead, left the field or blown up; keeps its slot
    uint8_t acted = 0;      // has attacked (or may not act any more) this turn
    uint8_t pairCount = 0;  // weapon pairs used; stops at 255
    uint8_t bitten = 0;
    uint8_t walkVetoed = 0;  // its walk hook said no at this turn's start
    uint8_t secondTurn = 0;  // granted an extra action this turn
    uint8_t defending = 0;
    uint8_t entered = 1;  // set on entry and at each start of its side's turn
    uint8_t movable = 0;
    uint8_t explodable = 0;
    BattleSide side = BattleSide::Hero;
    uint8_t skip = 0;      // passed over by the battle tick and the AI
    uint8_t notShown = 0;  // not shown: never hovered

    // The walk left this turn: its walk range `range` (the override when
    // set, else "walk_range") plus a hero's walk bonus `bonus`, less what it
    // walked. A fighter marked spent keeps exactly its bonus.
    float walkLeft(int32_t range, int32_t bonus) const
    {
        return static_cast<float>(range) + static_cast<float>(bonus) - walkSpent;
    }
};

// A strike the battle set to land later (a timed blast); the tick fires it.
// The list is kept sorted by (orderKey, sequence): equal keys in the order
// they were queued.
struct DelayedStrike {
    Object* weapon = nullptr;
    uint32_t orderKey = 0;  // the blast weapon's position in the world's object list, 0 when absent
    uint64_t sequence = 0;  // from BattleState::delayedSequence, rises in creation order
    std::array<int32_t, 2> target{};  // column, row
    int32_t countdown = 0;  // ticks
    uint16_t attacker = 0;
    uint16_t creditedFighter = 0;
    uint8_t credit = 0;
    uint8_t extra = 0;
};

// A ball that blasts at a later turn start; resolved by the enemies' sweep,
// highest order key first.
struct QueuedStrike {
    Object* weapon = nullptr;
    uint16_t attacker = 0;
    AttackTile aim;  // the target tile with its zone and percentage
    int32_t turns = 0;  // turn starts left; it blasts at 1
    uint32_t orderKey = 0;
    StrikeRoll carried;  // the roll the landing attack carried, handed to its blast
    int32_t effectId = 0;  // the ball's entry in the effect list
    uint8_t started = 0;
};

// A placed object that counts turns down (a time bomb).
struct TimedObject {
    Object* object = nullptr;
    std::array<int32_t, 2> tile{};
    uint32_t orderKey = 0;
    uint16_t fighter = 0;  // stands for the bomb on the grid
    uint8_t hasFighter = 0;
    uint8_t killsAll = 0;
    uint8_t started = 0;
};

// An object an attack placed that draws the AI.
struct Decoy {
    Object* object = nullptr;
    std::array<int32_t, 2> tile{};
    uint16_t fighter = 0;
    uint8_t spawned = 0;  // the entry belongs to a spawned fighter
};

// The turn-start sweep over one side.
struct BattleSweep {
    uint8_t side = 0;  // 0 heroes, 1 enemies
    uint64_t nextFighter = 0;
    int32_t pause = 0;  // ticks
    int32_t delay = 0;  // ticks
    uint8_t queuesPending = 0;
    uint8_t running = 0;
};

struct DelayedBattleSound {
    std::string_view name;
    uint32_t countdown = 0;
    uint8_t pending = 0;
};

inline constexpr size_t kEnemyPlanPath = 32;  // the start tile and 31 steps

// The battle AI's plan of the acting fighter as the enemies' turn follows it.
struct EnemyPlan {
    uint64_t pathLength = 0;  // tiles, the start included
    uint64_t strikeStep = 0;  // the path entry it strikes from
    uint8_t hasStrike = 0;
    Object* weapon = nullptr;
    float nearestDistance = 0.0f;  // walking distance to the nearest foe
    std::array<std::array<int32_t, 2>, kEnemyPlanPath> path{};
    AttackTile aim = {};  // the tile struck, its zone and percentage
    int32_t score = 0;
};

// The stages of one fighter's turn in the AI's hands.
enum class EnemyStage : uint8_t { Plan = 0, Walk = 1, Strike = 2, SecondStrike = 3, Finish = 4 };

// The enemies' turn (or the heroes' turn the AI plays): where it stands, and
// what the level view and the camera show of the acting fighter.
struct EnemyTurn {
    uint32_t position = 0;  // places of the turn order handled this turn
    uint8_t finished = 0;
    // The plan display: shown while `actingRecorded`, for `actingFighter`.
    uint16_t actingFighter = 0;
    uint8_t actingRecorded = 0;
    // 0 its walk field, 1 its aim tiles, 2 also its weapon's effect zone on `target`.
    uint8_t action = 0;
    Object* weapon = nullptr;
    AttackTile target = {};  // column, row and direction of the attack
    int32_t countdown = 0;   // ticks the aim tiles stay shown before the strike
    uint8_t aimShown = 0;    // this strike's aim tiles have been shown

    EnemyStage stage = EnemyStage::Plan;
    EnemyPlan plan = {};
    Object* secondWeapon = nullptr;  // a double strike's second blow
    // The target of the enemies' last strike.
    std::array<int32_t, 2> lastTarget{};
    uint16_t lastTargetFighter = 0;
    uint8_t hasLastTarget = 0;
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
inline constexpr size_t kMaxAimTiles = 512;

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
struct BattleBlock {
    // Per fighter key: the resistances already announced (bits 1 to 8) and
    // the armour class shown (0x200).
    rules::RowFlags rowFlags;
};

// Appear: between turns (fighters are set down, the turn-start sweep, the
// outcome check); Counter: a hero's counter-attack is chosen and played.
enum class BattlePhase : uint8_t { Appear = 0, Player = 1, Enemy = 2, Counter = 3, Won = 4, Lost = 5 };

inline constexpr int32_t kCountdownUnarmed = -10;

struct BattleState {
    explicit BattleState(std::pmr::memory_resource& allocator)
        : walkBlocks(&allocator), occupancy(&allocator), walkField(&allocator), fireMap(&allocator),
          gasMap(&allocator), tileValues(&allocator), fighters(&allocator), gridObjects(&allocator),
          aimTiles(&allocator), delayedStrikes(&allocator), queuedStrikes(&allocator), timedObjects(&allocator),
          decoys(&allocator), textEffects(&allocator), variables(&allocator), aiWalkField(&allocator),
          aiAttackList(&allocator)
    {
    }

    // The grid; every map has columns × rows cells, the cell of a tile is
    // row × columns + column.
    uint32_t columns = 0;
    uint32_t rows = 0;
    std::pmr::vector<uint8_t> walkBlocks;  // bit 0: nobody stands or walks here
    std::pmr::vector<uint16_t> occupancy;  // a fighter index per cell, kNoFighter free
    std::pmr::vector<float> walkField;     // the selected fighter's, -1.0 unreachable
    std::pmr::vector<uint8_t> fireMap;     // enemies' turn ends the cell still burns
    std::pmr::vector<uint8_t> gasMap;      // enemies' turn ends the cell still holds gas
    std::pmr::vector<Value> tileValues;    // [x, y] per cell, made on first use in the script arena

    std::pmr::vector<BattleFighter> fighters;  // at most kMaxFighters
    std::pmr::vector<GridObject> gridObjects;
    BattlePhase phase = BattlePhase::Appear;
    int32_t turn = 0;
    uint16_t selected = 0;
    uint8_t hasSelected = 0;
    uint8_t autoHeroes = 0;  // the AI plays the heroes as well
    uint8_t endTurnRequested = 0;  // asked while an action ran: the tick ends the turn after it
    uint8_t facingPick = 0;  // the next click on a free neighbour turns the selected fighter
    uint8_t endTurnAtStart = 0;  // asked while appearing: carried out once the heroes' turn starts
    uint8_t leavesPending = 0;
    uint8_t enemySideActive = 0;
    uint8_t deviceStrike = 0;
    uint16_t struckFighter = 0;
    uint8_t hasStruckFighter = 0;
    uint16_t creditedAttacker = 0;  // the fighter a delayed blast's strikes are credited to
    uint8_t hasCreditedAttacker = 0;
    uint8_t creditedExtra = 0;  // the delayed strike's own flag byte
    uint32_t timedObjectKey = 0;
    uint64_t delayedSequence = 0;  // the next delayed strike's sequence
    BattleAction action;
    std::pmr::vector<AttackTile> aimTiles;  // the selected fighter's, at most kMaxAimTiles
    BattleSweep sweep;
    std::pmr::vector<DelayedStrike> delayedStrikes;  // sorted by order key
    std::pmr::vector<QueuedStrike> queuedStrikes;
    std::pmr::vector<TimedObject> timedObjects;
    std::pmr::vector<Decoy> decoys;
    std::pmr::vector<TextEffect> textEffects;
    // A flame phase 1..31 per burning tile of the first 32 × 32, row-major; 0 no fire.
    std::array<uint8_t, kFirePhaseSide * kFirePhaseSide> fireFlicker{};
    DelayedBattleSound delayedSound;
    std::array<int32_t, 2> focusTile{};
    uint8_t hasFocusTile = 0;
    // Ticks until the level mode's scripted transformation and its dialogue.
    int32_t transformCountdown = kCountdownUnarmed;
    int32_t dialogCountdown = kCountdownUnarmed;
    struct {
        uint8_t declared = 0;
        uint8_t won = 0;
    } declaredOutcome;
    uint8_t heroDeathIgnored = 0;  // only "no living party hero" loses
    TextWriter* battleLog = nullptr;  // the battle log, when one is open: lines are appended

    // The battle tick's own bookkeeping.
    uint32_t endTicks = 0;  // ticks since the battle was won or lost
    uint8_t appearHooksRaised = 0;  // the first appear step raised its hooks
    uint8_t snapPending = 0;  // walkingFighter was set down and waits to be snapped
    uint8_t dialogRunning = 0;  // a parked dialogue was started by the appear step

    std::pmr::unordered_map<std::string_view, Value> variables;  // keys and values in the World's string arena
    std::array<uint8_t, 2> staging{};
    uint32_t spawnCounter = 0;  // names spawned objects
    BattleCameraTiles camera;
    EnemyTurn enemyTurn;
    // The fighter the appear step sets down, until it stands on its tile.
    uint16_t walkingFighter = 0;
    uint8_t walkingRecorded = 0;
    // Read by the level view; the battle AI fills them.
    std::pmr::vector<float> aiWalkField;        // the acting enemy's, columns × rows, -1 unreachable
    std::pmr::vector<AttackTile> aiAttackList;  // the acting enemy's
    // Set when the battle hands a parked dialog back: from then on dialogs
    // start during the battle instead of being parked.
    uint8_t dialogsAllowed = 0;
    uint8_t active = 0;         // last: the rest is meaningful only while it is 1
};

} // namespace qm
