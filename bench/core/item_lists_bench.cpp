// The item queries over a level of 2,000 objects of which 500 are items and
// weapons: the backpack list, the weapons tab and the ammunition count of
// one class, each beside one plain pass over the objects that reads the same
// variables ("owner", "place", "kind", "count", "classic_id", "ammo") and
// sums them.
#include "core/classes/world_objects.h"
#include "core/objects/host.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

// Named, not anonymous: the benchmarks of this folder share unity batches.
namespace itemListsBench {

using namespace qm;

// Every fourth object becomes an item, since kObjects / kItems is 4; keep kObjects a multiple of
// kItems, or the integer division yields a different number of items.
constexpr int kObjects = 2000;
constexpr int kItems = 500;
// Matches the stacks whose number leaves 1 on division by 4 and 3 on division by 5, that is 13, 33
// and so on up to 493: 25 stacks of 6.
constexpr int32_t kAmmunitionClass = 1003;

struct ItemWorld {
    rules::RulesState rules;
    // Declared after rules because members are initialised in declaration order and the World's
    // constructor takes rules.
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    Object* hero = nullptr;

    ItemWorld()
    {
        Class* item = *world.runtime.makeClass("item", nullptr);
        // All six variables are declared up front, as the fill loop below writes each of them on
        // every item.
        for (const std::string_view name : {"owner", "place", "kind", "count", "classic_id", "ammo"})
            (void)item->declarations.push(world.runtime.worldArena(),
                                          ClassDeclaration{name, name == "owner" ? TypeKind::String : TypeKind::Int});
        // Serves the hero and the 1,500 objects that are no items, so these carry no item
        // variables.
        Class* lamp = *world.runtime.makeClass("lamp", nullptr);
        (void)lamp->declarations.push(world.runtime.worldArena(), ClassDeclaration{"classic_id", TypeKind::Int});
        ClassRecord actor;
        actor.initForExtension("");
        actor.kind = HostKind::Actor;
        hero = *world::createObject(world, "Hero", lamp, actor);
        for (int index = 0; index < kObjects; ++index) {
            // Index 52 gives number 13: no weapon, kind 10, owner "hero", place 1, count 6 and
            // classic_id 1003. Index 32 gives number 8: a weapon of kind 0 with classic_id 2008
            // and ammo 1003.
            const bool isItem = index % (kObjects / kItems) == 0;
            const int number = index / (kObjects / kItems);
            const bool weapon = isItem && number % 8 == 0;
            ClassRecord record;
            record.initForExtension("");
            // Assigned after initForExtension, so the kind chosen here stands whatever the
            // initialiser has set.
            record.kind = !isItem ? HostKind::Anim : weapon ? HostKind::Weapon : HostKind::Item;
            Object* object = *world::createObject(world, "o" + std::to_string(index), isItem ? item : lamp, record);
            if (!isItem) {
                setVarInt<"classic_id">(*object, index);
                continue;
            }
            // Forty classes: stacks of five ammunition classes, medicine,
            // armour and keys; most in the hero's backpack.
            const int32_t kind = weapon ? 0 : number % 4 == 1 ? 10 : number % 4 == 2 ? 20 : number % 8 == 3 ? 30 : 0;
            // The owner's slot is dereferenced unchecked, which relies on the item class declaring
            // "owner". Every seventh item goes to another owner, so a query for the hero has
            // entries to reject.
            objectVars::owner(*object)->value = Value::ofString(number % 7 == 0 ? "Scout" : "hero");
            setVarInt<"place">(*object, number % 11 == 0 ? 11 : 1);
            setVarInt<"kind">(*object, kind);
            setVarInt<"count">(*object, kind == 10 ? 6 : 1);
            setVarInt<"classic_id">(*object, kind == 10 ? 1000 + number % 5 : 2000 + number % 35);
            setVarInt<"ammo">(*object, weapon ? 1000 + number % 5 : 0);
        }
    }
};

ItemWorld& itemWorld()
{
    // Built on the first call and shared by all benchmarks here, so a query that changed the world
    // would alter the later measurements.
    static ItemWorld made;
    return made;
}

// The reference: every variable the queries read, read once per object.
int64_t plainPass(const ItemWorld& made)
{
    int64_t sum = 0;
    for (const Object* object : made.world.runtime.objects) {
        // The kind test that follows drops the hero and the lamps before any variable is read, so
        // only the 500 items and weapons cost reads.
        if (!object->host || object->host->hidden != 0) continue;
        if (object->host->kind != HostKind::Item && object->host->kind != HostKind::Weapon) continue;
        sum += static_cast<int64_t>(varString<"owner">(*object).size()) + varInt<"place">(*object) +
               varInt<"kind">(*object) + varInt<"count">(*object) + varInt<"classic_id">(*object) +
               varInt<"ammo">(*object);
    }
    return sum;
}

template <class Query>
void measure(benchmark::State& state, Query query)
{
    ItemWorld& made = itemWorld();
    // Timed ahead of the benchmark loop, so neither building the world nor the reference counts
    // towards the reported time.
    const double reference = qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(plainPass(made)); }, 2000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(query(made));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed(state.iterations() * kObjects);
    // Both divisors are checked, and without them the counter is left out. For example, 1,000
    // iterations in 0.05 s are 50 µs each; beside a reference of 10 µs the ratio is 5.
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_plain_pass"] = spent.count() / static_cast<double>(state.iterations()) / reference;
}

void BM_PlainItemPass(benchmark::State& state)
{
    const ItemWorld& made = itemWorld();
    for (auto _ : state) benchmark::DoNotOptimize(plainPass(made));
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_BackpackList(benchmark::State& state)
{
    // Lives outside the query and is captured by reference, so its construction and destruction
    // are not timed.
    inventory::ItemList list;
    measure(state, [&](ItemWorld& made) { return inventory::backpackList(made.world.runtime.objects, *made.hero, list); });
}

void BM_WeaponsTab(benchmark::State& state)
{
    inventory::ItemList list;
    measure(state, [&](ItemWorld& made) {
        return inventory::tabList(inventory::Tab::Weapons, made.world.runtime.objects, *made.hero, list);
    });
}

void BM_CountOfClass(benchmark::State& state)
{
    measure(state, [](ItemWorld& made) {
        return inventory::countOfClass(made.world.runtime.objects, made.hero->name, kAmmunitionClass);
    });
}

BENCHMARK(BM_PlainItemPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BackpackList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeaponsTab)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountOfClass)->Unit(benchmark::kMicrosecond);

} // namespace itemListsBench
