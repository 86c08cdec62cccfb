// Arbitrary battles through the AI's plan, memoised and faithful: the two
// must give the same plan, the same battle log and the grid given back as
// it was; any difference aborts. The input: columns and rows (1 to 10),
// the fighter count (1 to 32), the mover's walk budget (0 to 8), four
// weights (i16) and the mode, a flag byte (asleep, walk vetoed, extra
// action, a decoy), then the wall bits, then per fighter its column, row,
// footprint (1 to 3) and side, walk range, weapon count (0 to 3) and damage.
// Fighters that do not fit where they are put are left out; the first that
// fits plans.
#include "combat/ai/plan.h"
#include "core/classes/block_objects.h"
#include "core/creation/world_create.h"
#include "core/grid/grid_view.h"
#include "core/hooks/creation_hooks.h"
#include "core/schema/block_lookup.h"
#include "core/world/role_sync.h"
#include "core/world/world.h"
#include "fixtures/memory_game_data.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_tables.h"
#include "script/runtime/hook_families.h"
#include "script/values/text_writer.h"

#include "byte_reader.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace qm;

// Builds one world on first use and keeps it for the whole process. For each input the entry point
// resets the battle maps, reads fighter records and places those that fit, writing their variables
// and weapon owners on the way; then it syncs the roles and has planOnce plan twice for fighter 0,
// comparing the two Outcomes. Since the objects outlive an input, a value written for one battle
// is still there in the next until something overwrites it.
constexpr uint32_t kFighters = 32;
constexpr uint32_t kWeaponsEach = 3;
constexpr const char* kZoneNames[] = {"pistol", "rifle", "dartgun", "flame_thrower"};

// One world for every input: 32 fighters with three weapons each, four
// attack zones; an input chooses who stands where and which weapons count.
struct Arena {
    rules::RulesState rules;
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    World* world = nullptr;
    std::array<Object*, kFighters> fighters{};
    std::array<std::array<Object*, kWeaponsEach>, kFighters> weapons{};
    // The pattern rows refer to these arrays rather than owning their steps, so the arrays are
    // members and live as long as the rows do.
    std::array<rows::ZoneOffset, 1> single{{{0, 0}}};
    std::array<rows::ZoneOffset, 4> cross{{{0, 0}, {1, 0}, {0, 1}, {-1, 0}}};
    std::array<rows::PatternStep, 3> line{{{1, 0, 0, 0, 100}, {2, 0, 1, 0, 80}, {3, 0, 1, 0, 60}}};
    std::array<rows::PatternStep, 4> around{{{1, 0, 0, 0, 100}, {-1, 0, 0, 0, 100}, {0, 1, 0, 0, 100}, {0, -1, 0, 1, 100}}};
    std::array<rows::PatternStep, 2> lob{{{0, 2, 0, 1, 100}, {-2, 1, 0, 0, 50}}};
    std::array<rows::PatternStep, 2> pair{{{-1, -1, 0, 0, 90}, {1, 1, 1, 1, 70}}};
    std::vector<rows::PatternRow> patterns;

    Arena()
    {
        std::string source;
        for (uint32_t f = 0; f < kFighters; ++f) {
            source += "fighter f" + std::to_string(f) +
                      " { hp = 20; max_hp = 30; walk_range = 0; ai_attack_weight = 0; ai_threat_weight = 0; "
                      "ai_opponent_distance_weight = 0; ai_guard_distance_weight = 0; ai_mode = 0; }\n";
            // The three weapons of a fighter take consecutive names modulo 4 and so differ in
            // class: for f = 2 they are dartgun, flame_thrower and pistol.
            for (uint32_t w = 0; w < kWeaponsEach; ++w)
                source += "weapon w" + std::to_string(f) + "_" + std::to_string(w) + " { class = " +
                          kZoneNames[(f + w) % 4] + "; max_damage = 10; owner = \"\"; }\n";
        }
        rules.setScripts({{"arena.qms", source}});
        // With project rules on, world::create loads the script modules itself, so a checker can
        // be fetched right after it.
        rules.setProjectRules(true);
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder;
        log::Capture capture;
        Result<World*> made = world::create(maker, {}, {});
        if (!made) std::abort();
        world = *made;
        const Checker* checker = blocks::checkerOf(world->runtime);
        if (!checker) std::abort();
        // Turns a block key such as "fighter f0" into an initialised object. The source is fixed,
        // so a failure here means a broken setup rather than an unlucky input, and it aborts.
        const auto make = [&](const std::string& key) {
            const std::optional<core::BlockRef> ref = blocks::findExactKey(*checker, key);
            if (!ref) std::abort();
            Result<Object*> object = world::createFromBlock(*world, *ref, {}, {}, nullptr);
            if (!object || world::initObject(*world, **object) != Error::None) std::abort();
            return *object;
        };
        for (uint32_t f = 0; f < kFighters; ++f) fighters[f] = make("fighter f" + std::to_string(f));
        for (uint32_t f = 0; f < kFighters; ++f)
            for (uint32_t w = 0; w < kWeaponsEach; ++w)
                weapons[f][w] = make("weapon w" + std::to_string(f) + "_" + std::to_string(w));
        // The order has to follow kZoneNames: row 1, pistol, gets line; rifle gets around, dartgun
        // lob and flame_thrower pair.
        const std::span<const rows::PatternStep> rays[] = {line, around, lob, pair};
        for (int32_t number = 1; number <= 4; ++number) {
            rows::PatternRow row;
            row.classicId = number;
            row.name = kZoneNames[number - 1];
            row.rays = rays[number - 1];
            row.effects[0] = single;
            row.effects[1] = cross;
            patterns.push_back(row);
        }
        rows::RowTables tables;
        tables.set<rows::PatternRow>(patterns);
        if (!rules.publishLookup(tables).ok()) std::abort();
    }
};

Arena& theArena()
{
    // Built on the first call and reused, which spares later inputs the parsing and the making of
    // 128 objects.
    static Arena made;
    return made;
}

struct Placed {
    uint32_t object = 0;
    BattleFighter fighter;
};

struct Outcome {
    Result<ai::AiPlanResult> plan = Error::NotFound;
    std::string log;
    std::vector<uint16_t> occupancy;
};

// Plans for fighter 0 with the given search. The writer lives in this stack frame, so the battle's
// pointer to it is cleared before the return; left in place it would dangle. The occupancy is
// copied after the plan, so a cell the search did not restore shows up.
Outcome planOnce(World& world, ai::SearchKind search)
{
    Outcome out;
    StringWriter writer(out.log);
    world.battle.battleLog = &writer;
    out.plan = ai::plan(world.battle, world, 0, {search, nullptr});
    world.battle.battleLog = nullptr;
    out.occupancy.assign(world.battle.occupancy.begin(), world.battle.occupancy.end());
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Arena& made = theArena();
    World& world = *made.world;
    BattleState& battle = world.battle;
    ByteReader reader{{data, size}};
    const uint32_t columns = 1 + reader.take<uint8_t>() % 10;
    const uint32_t rows = 1 + reader.take<uint8_t>() % 10;
    const uint32_t wanted = 1 + reader.take<uint8_t>() % kFighters;
    const int32_t budget = reader.take<uint8_t>() % 9;
    // Elements of a braced list are evaluated left to right, so the weights leave the input in
    // index order.
    const std::array<int32_t, 4> weights{reader.take<int16_t>(), reader.take<int16_t>(), reader.take<int16_t>(),
                                         reader.take<int16_t>()};
    const int32_t mode = reader.take<uint8_t>() % 4;
    const uint8_t flags = reader.take<uint8_t>();
    const size_t cells = size_t{columns} * rows;

    battle.fighters.clear();
    battle.decoys.clear();
    battle.columns = columns;
    battle.rows = rows;
    battle.walkBlocks.assign(cells, 0);
    battle.occupancy.assign(cells, kNoFighter);
    battle.fireMap.assign(cells, 0);
    battle.gasMap.assign(cells, 0);
    battle.active = 1;
    uint8_t bits = 0;
    // One byte carries eight cells, lowest bit first: cell 10 is bit 2 of the byte read at cell 8.
    for (size_t cell = 0; cell < cells; ++cell) {
        if (cell % 8 == 0) bits = reader.take<uint8_t>();
        battle.walkBlocks[cell] = (bits >> (cell % 8)) & 1;
    }
    const core::GridView grid(columns, rows, battle.walkBlocks, battle.occupancy);
    for (uint32_t f = 0; f < wanted; ++f) {
        BattleFighter fighter;
        fighter.tile = {reader.take<uint8_t>() % 12 - 1, reader.take<uint8_t>() % 12 - 1};
        // One byte holds two choices: 14 gives footprint 3 (14 % 3 = 2) and side 3 (14 >> 2 = 3).
        const uint8_t shape = reader.take<uint8_t>();
        fighter.footprint = 1 + shape % 3;
        fighter.side = static_cast<BattleSide>((shape >> 2) % 4);
        const int32_t walk = reader.take<uint8_t>() % 9;
        const uint32_t armed = reader.take<uint8_t>() % (kWeaponsEach + 1);
        const int32_t damage = reader.take<int16_t>();
        // The whole record has been read by now, so a rejected fighter uses as many bytes as a
        // placed one and the records after it keep their positions.
        if (!core::footprintFits(grid, fighter.tile, fighter.footprint, kNoFighter)) continue;
        // index counts placed fighters while f counts records, so the two part once a record is
        // rejected: if record 0 does not fit and record 1 does, fighter 0 is the object f1.
        const auto index = static_cast<uint16_t>(battle.fighters.size());
        Object& object = *made.fighters[f];
        // Fighter 0 gets the budget, weights and mode from the header. The others have their
        // weights and mode set back to 0, because the same object may have been the planner in an
        // earlier battle.
        fighter.object = &object;
        (void)setVarInt<"walk_range">(object, index == 0 ? budget : walk);
        (void)setVarInt<"ai_attack_weight">(object, index == 0 ? weights[0] : 0);
        (void)setVarInt<"ai_threat_weight">(object, index == 0 ? weights[1] : 0);
        (void)setVarInt<"ai_opponent_distance_weight">(object, index == 0 ? weights[2] : 0);
        (void)setVarInt<"ai_guard_distance_weight">(object, index == 0 ? weights[3] : 0);
        (void)setVarInt<"ai_mode">(object, index == 0 ? mode : 0);
        // A weapon names its owner by text, and slots from armed upwards get an empty one. Damage
        // rises by 7 per slot: 10 becomes 10, 17 and 24.
        for (uint32_t w = 0; w < kWeaponsEach; ++w) {
            Object& weapon = *made.weapons[f][w];
            getVar<"owner">(weapon)->value = Value::ofString(w < armed ? object.name : std::string_view());
            (void)setVarInt<"max_damage">(weapon, damage + static_cast<int32_t>(w) * 7);
        }
        if (index == 0) {
            fighter.sleepTurns = flags & 1;
            fighter.walkVetoed = (flags >> 1) & 1;
            fighter.secondTurn = (flags >> 2) & 1;
            if (object.host) {
                object.host->guardTile = {static_cast<int32_t>(columns) / 2, 0};
                object.host->guarding = 1;
            }
        }
        battle.fighters.push_back(fighter);
        // Marks the cells before the next record is tested, so that fighters do not overlap; the
        // number written is the fighter's position in battle.fighters.
        core::fillFootprint(battle.occupancy, columns, rows, fighter.tile, fighter.footprint, index);
    }
    for (uint32_t f = static_cast<uint32_t>(battle.fighters.size()); f < kFighters; ++f)
        for (Object* weapon : made.weapons[f]) getVar<"owner">(*weapon)->value = Value::ofString({});
    if (battle.fighters.empty()) return 0;
    if (flags & 8) battle.decoys.push_back(Decoy{nullptr, {static_cast<int32_t>(columns) - 1, 0}, 0, 0});
    // Comes after the fighter list is final and before either plan. If it fails, the input ends
    // without a comparison.
    if (!world::syncRoles(world, &battle).ok()) return 0;

    const std::vector<uint16_t> before(battle.occupancy.begin(), battle.occupancy.end());
    const Outcome memoised = planOnce(world, ai::SearchKind::Memoised);
    const Outcome faithful = planOnce(world, ai::SearchKind::Faithful);
    // When both runs fail, their errors are not compared, though logs and grids still are. Once
    // this check has passed, testing one plan for success is enough to dereference both.
    if (memoised.plan.ok() != faithful.plan.ok()) std::abort();
    if (memoised.plan.ok() && !(*memoised.plan == *faithful.plan)) std::abort();
    if (memoised.log != faithful.log) std::abort();
    if (memoised.occupancy != before || faithful.occupancy != before) std::abort();
    return 0;
}
