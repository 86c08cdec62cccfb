// The attack of a hero on 6 enemies in its zone with every chain hook of the
// strike answered by a small project component, beside the same hook calls
// made alone through Runtime::callEvent (goal: within 1.3x). The ratio is
// printed as x_hook_calls. A round is one attack with a fresh roll; the
// victims' health is restored before each.
#include "bench_rounds.h"
#include "combat/strike/attack.h"
#include "core/battle/battle_hooks.h"
#include "core/classes/block_objects.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/hooks/creation_hooks.h"
#include "core/objects/object_vars.h"
#include "core/schema/block_lookup.h"
#include "core/world/role_sync.h"
#include "core/world/world.h"
#include "crt_rand/crt_rand.h"
#include "fixtures/memory_game_data.h"
#include "fixtures/strike_hooks.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "rules/rows/row_tables.h"
#include "script/checker/checker.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace qm::hookedStrikeBench {
namespace {

// Builds a small battle in which a project script answers the strike hooks, then compares a whole
// attack with the bare hook calls behind it. HookedWorld sets up the script, the zone, a shooter
// and the victims around an empty target tile. attackRound goes through battle::attack, while
// hookRound raises the hooks by hand. Both rounds begin with restore, so its cost lies on both
// sides of the ratio and no loss of health adds up from round to round.
constexpr uint32_t kSide = 5;
// A round takes 10 from each victim, so health goes from 1000000 to 999990 and stays far from
// death.
constexpr int32_t kHealth = 1000000;
constexpr int kVictims = 6;

// Answers that keep every victim standing: each chain hook of a plain hit
// is asked and answers; the death veto and kill reward are never reached.
fixtures::StrikeHookAnswers everyChainAnswered()
{
    fixtures::StrikeHookAnswers answers;
    answers.rechargeTurns = 2;
    answers.weaponHitChance = 100;
    // The damage answers in this list are all 10 and the armour is 0, so a victim is expected to
    // lose exactly 10. struckAll and the writes in hookRound rely on that number and have to
    // change with it.
    answers.baseDamage = 10;
    answers.attackerHitChance = 100;
    answers.onStrike = 10;
    answers.experienceGain = 5;
    answers.canBeStruck = true;
    answers.chanceToBeHit = 100;
    answers.guardDamage = 10;
    answers.armor = 0;
    answers.onHit = 10;
    answers.battleOnDamage = 10;
    answers.gameOnDamage = 10;
    return answers;
}

// builder is made from level, and the zone row refers to offsets, so these are members that live
// as long as the world. The destructor's body destroys the world before any of them goes.
struct HookedWorld {
    rules::RulesState rules;
    std::string source = fixtures::strikeHookProject(everyChainAnswered());
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    World* world = nullptr;
    // Offsets from the target tile (2, 2): {-1, -1} gives (1, 1) and {1, 1} gives (3, 3). The same
    // list forms the zone and places the victims, so the two agree. Row 2 stays free between the
    // shooter at (0, 2) and the target.
    std::array<rows::ZoneOffset, kVictims> offsets{{{-1, -1}, {0, -1}, {1, -1}, {-1, 1}, {0, 1}, {1, 1}}};
    std::array<rows::PatternRow, 1> zones{};
    std::array<rows::WeaponClassRow, 1> classes{};
    Object* weapon = nullptr;
    std::vector<Object*> victims;

    HookedWorld()
    {
        log::setLevel(0);
        rules.setProjectRules(true);
        rules.setScripts({{"hooks.qms", source}});
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder;
        world = *world::create(maker, "bench", {});
        zones[0].classicId = 1;
        zones[0].name = "pistol";
        zones[0].effects[0] = offsets;
        classes[0].classicId = 1;
        classes[0].name = "pistol";
        classes[0].rollsToHit = true;
        rows::RowTables tables;
        tables.set<rows::PatternRow>(zones);
        tables.set<rows::WeaponClassRow>(classes);
        (void)rules.publishLookup(tables);
        BattleState& battle = world->battle;
        const size_t cells = size_t{kSide} * kSide;
        battle.columns = kSide;
        battle.rows = kSide;
        battle.walkBlocks.assign(cells, 0);
        battle.occupancy.assign(cells, kNoFighter);
        battle.fireMap.assign(cells, 0);
        battle.gasMap.assign(cells, 0);
        battle.phase = BattlePhase::Player;
        battle.active = 1;
        // hookRound uses the level object as the host of Battle.OnDamage, so it has to be set
        // before the first round.
        world->currentLevel = make("battle b_hooks", "arena");
        // The shooter is added first and so becomes fighter 0, the index that attackRound and hero
        // use.
        add(make("hero h_shooter", "shooter"), BattleSide::Hero, {0, 2});
        for (int i = 0; i < kVictims; ++i)
            victims.push_back(add(make("fighter f_target", "victim" + std::to_string(i)), BattleSide::Enemy,
                                  {2 + offsets[size_t(i)].dx, 2 + offsets[size_t(i)].dy}));
        weapon = make("weapon w_hooked", "gun");
        (void)world::syncRoles(*world, &battle);
    }
    ~HookedWorld() { world::destroy(world); }
    HookedWorld(const HookedWorld&) = delete;
    HookedWorld& operator=(const HookedWorld&) = delete;

    Object* make(std::string_view key, const std::string& name)
    {
        // The key is the whole block key, kind and name together as in "hero h_shooter", and has
        // to exist in the script; the name argument is the created object's own.
        const core::BlockRef ref = *blocks::findExactKey(*blocks::checkerOf(world->runtime), key);
        Object* object = *world::createFromBlock(*world, ref, {}, name, nullptr);
        (void)world::initObject(*world, *object);
        return object;
    }

    Object* add(Object* object, BattleSide side, std::array<int32_t, 2> tile)
    {
        BattleFighter fighter;
        fighter.object = object;
        fighter.side = side;
        fighter.tile = tile;
        // The cell is y * 5 + x and gets the index the fighter will have after the push: the
        // shooter at (0, 2) sets cell 10 to 0, the first victim at (1, 1) sets cell 6 to 1. The
        // push therefore has to come second.
        world->battle.occupancy[size_t(tile[1]) * kSide + size_t(tile[0])] = uint16_t(world->battle.fighters.size());
        world->battle.fighters.push_back(fighter);
        return object;
    }

    Object& hero() const { return *world->battle.fighters[0].object; }

    void restore()
    {
        for (Object* victim : victims) (void)setVarInt<"hp">(*victim, kHealth);
    }

    void attackRound()
    {
        restore();
        // The null stands where a stored roll could be passed; without one the attack rolls for
        // itself.
        benchmark::DoNotOptimize(
            battle::attack(world->battle, *world, 0, weapon, StrikeTarget{{2, 2}, 0, 100}, nullptr, false));
    }

    // The hooks one attack raises, each called alone: the recharge, the
    // strike vetoes of the zone, the three hit-chance links, per victim the
    // armour, base damage, guard, strike, hit and the battle's and game's
    // damage, and the experience gain.
    void hookRound()
    {
        restore();
        Runtime& runtime = world->runtime;
        Object& user = hero();
        // The host is the object whose hook is called. In the argument lists below the last value
        // is the plain number handed to the hook. DoNotOptimize keeps the answers from being
        // dropped as unused.
        const auto call = [&](Object* host, const TraitMethod& method, std::span<Value> args) {
            benchmark::DoNotOptimize(runtime.callEvent(*host, method, args));
        };
        Value recharge[] = {user.asValue(), Value::ofInt(0)};
        call(weapon, traits::hookMethod<"Weapon.RechargeTurns">(), recharge);
        // The vetoes are asked in a pass of their own, ahead of any damage. {0, 2} is the tile the
        // shooter stands on.
        for (Object* victim : victims)
            benchmark::DoNotOptimize(core::fighterRefusesStrike(*world, *victim, {0, 2}));
        Object& first = *victims.front();
        // The three chance hooks are called once, with the first victim, and not again for the
        // other five.
        Value weaponChance[] = {user.asValue(), first.asValue(), Value::ofInt(64)};
        call(weapon, traits::hookMethod<"Weapon.HitChance">(), weaponChance);
        Value userChance[] = {first.asValue(), weapon->asValue(), Value::ofInt(64)};
        call(&user, traits::hookMethod<"Fighter.HitChance">(), userChance);
        Value targetChance[] = {user.asValue(), weapon->asValue(), Value::ofInt(64)};
        call(&first, traits::hookMethod<"Fighter.ChanceToBeHit">(), targetChance);
        // Seven calls for each victim make 42 for the six. With the recharge, the three chances
        // and the experience gain, 47 calls go through the lambda, besides the six vetoes.
        for (Object* victim : victims) {
            Value armor[] = {user.asValue(), weapon->asValue(), Value::ofInt(0)};
            call(victim, traits::hookMethod<"Fighter.Armor">(), armor);
            Value base[] = {user.asValue(), victim->asValue(), Value::ofInt(10)};
            call(weapon, traits::hookMethod<"Weapon.BaseDamage">(), base);
            Value guard[] = {user.asValue(), weapon->asValue(), Value::ofInt(10)};
            call(victim, traits::hookMethod<"Fighter.GuardDamage">(), guard);
            Value strike[] = {victim->asValue(), weapon->asValue(), Value::ofInt(10)};
            call(&user, traits::hookMethod<"Fighter.OnStrike">(), strike);
            Value hit[] = {user.asValue(), weapon->asValue(), Value::ofInt(10)};
            call(victim, traits::hookMethod<"Fighter.OnHit">(), hit);
            // One argument list serves both damage hooks; just the host differs, the current level
            // first and then the game object.
            Value damage[] = {user.asValue(), victim->asValue(), weapon->asValue(), Value::ofInt(10)};
            call(world->currentLevel, traits::hookMethod<"Battle.OnDamage">(), damage);
            call(world->gameObject, traits::hookMethod<"Game.OnDamage">(), damage);
            (void)setVarInt<"hp">(*victim, varInt<"hp">(*victim) - 10);
        }
        Value gain[] = {Value::ofInt(35)};
        call(&user, traits::hookMethod<"Hero.ExperienceGain">(), gain);
        // One draw from the global generator takes the place of the attack's fresh roll.
        benchmark::DoNotOptimize(crt_rand::global.next());
    }

    bool struckAll() const
    {
        // Compares with exactly 10 lost since the last restore, so a miss fails and so would a
        // double hit, which leaves kHealth - 20.
        for (const Object* victim : victims)
            if (varInt<"hp">(*victim) != kHealth - 10) return false;
        return true;
    }
};

void BM_HookedAttackSixVictims(benchmark::State& state)
{
    HookedWorld hooked;
    // hookRound dereferences the game object as the host of Game.OnDamage, so this has to be
    // settled before any round runs.
    if (!hooked.world->gameObject) {
        state.SkipWithError("the game component was not attached");
        return;
    }
    for (auto _ : state) hooked.attackRound();
    // Batches of each body taken in turn, the least of each kept: other work
    // on a shared machine falls on both alike.
    const bench::RoundMinima least = bench::interleavedMinima([&] { hooked.attackRound(); },
                                                              [&] { hooked.hookRound(); }, 200, 40);
    state.counters["hook_calls_ns"] = least.reference * 1e9;
    state.counters["x_hook_calls"] = least.ratio();
    // One more attack before the check: hookRound takes 10 from each victim too, so health left
    // behind by it would pass struckAll whatever the attack had done.
    hooked.attackRound();
    if (!hooked.struckAll()) state.SkipWithError("a victim was not struck for the answered 10");
}
BENCHMARK(BM_HookedAttackSixVictims);

void BM_SixVictimsHookCallsAlone(benchmark::State& state)
{
    // A world of its own, built outside the loop, so no state is shared with the attack benchmark.
    HookedWorld hooked;
    for (auto _ : state) hooked.hookRound();
}
BENCHMARK(BM_SixVictimsHookCallsAlone);

} // namespace
} // namespace qm::hookedStrikeBench
