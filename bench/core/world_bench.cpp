// Object-variable reads through the engine's accessors beside a direct index
// into a std::vector<Value>, and Runtime::findObject beside a
// std::unordered_map of lower-cased std::string copies, the obvious ways to
// write the same.
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "fixtures/counting_resource.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"

#include "bench_rounds.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using namespace qm;

// Times two kinds of engine look-up beside a plain container that holds the same data, and reports
// how many times longer the engine takes. Each half has a fixture that is built on first use, kept
// until the program ends, and filled so that the engine's objects and the reference container stay
// in step. The reading functions then walk both sides in the same order and hand their results to
// DoNotOptimize, so that the work is not removed. The engine's benchmark times the reference
// itself before its own loop, so its ratio does not need the other benchmark to have run.
constexpr int kObjects = 1000;
constexpr int kNamedObjects = 10000;

// ---- variable reads

// A World with 1,000 objects of one class of `count` variables; "hp", "x",
// "y" and "z" stand apart among them.
struct VarWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    std::vector<Object*> objects;
    // Row i belongs to objects[i], because the constructor appends to both in the same turn.
    std::vector<std::vector<Value>> direct;  // the reference: each object's values by position
    // In the order hp, x, y, z; readDirect and the constructor both rely on that order.
    std::array<uint32_t, 4> positions{};

    explicit VarWorld(uint32_t count)
    {
        Class* cls = *world.runtime.makeClass("fighter", nullptr);
        // For 20 variables this gives 2, 6, 10 and 19, for 64 it gives 2, 21, 32 and 63. The four
        // must differ, or one name would replace another below; they do from a count of 9 upwards,
        // while 8 gives 2 twice.
        positions = {2, count / 3, count / 2, count - 1};
        static constexpr std::array<std::string_view, 4> kRead = {"hp", "x", "y", "z"};
        // Declarations are pushed in index order and before the first object is made, since the
        // values are later written to entries() by these same positions.
        for (uint32_t i = 0; i < count; ++i) {
            std::string name = "var";
            name += std::to_string(i);
            for (uint32_t p = 0; p < 4; ++p)
                if (positions[p] == i) name = kRead[p];
            // The declaration is handed a view, and `name` ends with this turn, so the characters
            // are copied into the World's arena first.
            const std::string_view kept = *arena::copyText(world.runtime.worldArena(), name);
            (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{kept, TypeKind::Int});
        }
        ClassRecord record;
        record.initForExtension(".ftr");
        for (int i = 0; i < kObjects; ++i) {
            std::string name = "f";
            name += std::to_string(i);
            Object* object = *world::createObject(world, name, cls, record);
            objects.push_back(object);
            std::vector<Value>& values = direct.emplace_back(count, Value::ofInt(0));
            for (uint32_t p = 0; p < 4; ++p) {
                // Object 7 gets hp 7, x 8, y 9 and z 10. Over the 1,000 objects the four reads add
                // up to 2,004,000, which is a quick check that both walks see the same values.
                const Value value = Value::ofInt(i + static_cast<int>(p));
                values[positions[p]] = value;
                object->variables.entries()[positions[p]].value.value = value;
            }
        }
    }
};

// One world for each variable count, built when first asked for. It is held by pointer because its
// World refers to the rules beside it and so must stay where it was built.
VarWorld& varWorld(uint32_t count)
{
    static std::unordered_map<uint32_t, std::unique_ptr<VarWorld>> worlds;
    // A count not seen before inserts an empty pointer here, which the next line fills.
    std::unique_ptr<VarWorld>& made = worlds[count];
    if (!made) made = std::make_unique<VarWorld>(count);
    return *made;
}

int64_t readAccessors(const VarWorld& made)
{
    int64_t sum = 0;
    for (const Object* object : made.objects) {
        // The look-ups of x, y and z are dereferenced untested, so each object must have those
        // variables; the constructor declares them for the class.
        sum += objectVars::hpInt(*object);
        sum += objectVars::x(*object)->value.asInt();
        sum += objectVars::y(*object)->value.asInt();
        sum += objectVars::z(*object)->value.asInt();
    }
    return sum;
}

int64_t readDirect(const VarWorld& made)
{
    int64_t sum = 0;
    for (const std::vector<Value>& values : made.direct) {
        sum += values[made.positions[0]].toInt();
        sum += values[made.positions[1]].asInt();
        sum += values[made.positions[2]].asInt();
        sum += values[made.positions[3]].asInt();
    }
    return sum;
}

// The counters belong to the accessor types and run on for the whole program, so a caller takes
// the difference of two readings.
uint64_t accessorMisses()
{
    return VarAccessor<"hp">::hintMisses + VarAccessor<"x">::hintMisses + VarAccessor<"y">::hintMisses +
           VarAccessor<"z">::hintMisses;
}

void BM_VectorIndexReads(benchmark::State& state)
{
    const VarWorld& made = varWorld(static_cast<uint32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(readDirect(made));
    state.SetItemsProcessed(state.iterations() * kObjects * 4);
}

void BM_AccessorReads(benchmark::State& state)
{
    const VarWorld& made = varWorld(static_cast<uint32_t>(state.range(0)));
    const double reference = qm::bench::secondsPerRound([&] { benchmark::DoNotOptimize(readDirect(made)); });
    // Read directly before the loop, so that misses from an earlier run with another variable
    // count are left out.
    const uint64_t missesBefore = accessorMisses();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(readAccessors(made));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double reads = static_cast<double>(state.iterations()) * kObjects * 4;
    state.SetItemsProcessed(static_cast<int64_t>(reads));
    // With no iterations both quotients would divide by zero, so no counters are set then.
    if (state.iterations() > 0 && reference > 0.0) {
        state.counters["x_vector"] = spent.count() / static_cast<double>(state.iterations()) / reference;
        // Ten iterations make 40,000 reads; 40 misses among them give 99.9.
        state.counters["hint_hit_pct"] = 100.0 * (1.0 - static_cast<double>(accessorMisses() - missesBefore) / reads);
    }
}

BENCHMARK(BM_VectorIndexReads)->Arg(20)->Arg(64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AccessorReads)->Arg(20)->Arg(64)->Unit(benchmark::kMicrosecond);

// ---- look-ups by name

// 10,000 objects named in mixed case, and queries in another case of which
// one in ten names no object; one name is 256 bytes long.
struct NameWorld {
    // Declared before the World, which is given it as its memory, so that it is destroyed after
    // the World.
    fixtures::CountingResource counting;
    rules::RulesState rules;
    World world{rules, counting, counting};
    std::unordered_map<std::string, Object*> reference;
    std::vector<std::string> queries;

    NameWorld()
    {
        Class* cls = *world.runtime.makeClass("thing", nullptr);
        ClassRecord record;
        record.initForExtension(".act");
        // The fixed seed gives the same mixture of cases, and so the same work, in every run.
        std::mt19937 random(17);
        // Takes its own copy, so the caller's `name` stays in lower case. Digits and underscores
        // come through unchanged.
        auto mixCase = [&](std::string name) {
            for (char& c : name)
                if (random() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return name;
        };
        for (int i = 0; i < kNamedObjects; ++i) {
            std::string name = "villager_";
            name += std::to_string(i);
            if (i % 7 == 0) name += "_of_the_northern_gate";
            // This is object 9998, which has no gate suffix and whose query is not one of the
            // missing ones, so the long name is really found.
            if (i == kNamedObjects - 2) name.resize(256, 'q');  // the longest name the map serves
            Object* object = *world::createObject(world, mixCase(name), cls, record);
            reference.emplace(text::toLower(name), object);
            // The case is mixed afresh, apart from the object's own name. Object 9 is asked for as
            // villager_9_missing, which no object bears; 1,000 of the 10,000 queries miss like
            // this.
            queries.push_back(mixCase(i % 10 == 9 ? name + "_missing" : name));
        }
    }
};

NameWorld& nameWorld()
{
    static NameWorld made;
    return made;
}

void findAllReference(const NameWorld& made, std::string& scratch)
{
    for (const std::string& query : made.queries) {
        // The map compares exact characters, so the query has to be lowered first, and that is
        // part of the reference's cost. The scratch string is reused, so it stops allocating once
        // it has held the longest query.
        scratch.assign(query);
        for (char& c : scratch) c = text::asciiLower(c);
        const auto found = made.reference.find(scratch);
        benchmark::DoNotOptimize(found == made.reference.end() ? nullptr : found->second);
    }
}

void findAllRuntime(const NameWorld& made)
{
    for (const std::string& query : made.queries) benchmark::DoNotOptimize(made.world.runtime.findObject(query));
}

void BM_UnorderedMapFindObject(benchmark::State& state)
{
    const NameWorld& made = nameWorld();
    std::string scratch;
    for (auto _ : state) findAllReference(made, scratch);
    state.SetItemsProcessed(state.iterations() * kNamedObjects);
}

void BM_FindObject(benchmark::State& state)
{
    NameWorld& made = nameWorld();
    std::string scratch;
    // Timed before the default resource is changed, so the reference runs under the program's
    // usual one.
    const double reference = qm::bench::secondsPerRound([&] { findAllReference(made, scratch); });
    // Everything a look-up could allocate would come from the World's resource.
    std::pmr::memory_resource* const previous = std::pmr::set_default_resource(&made.counting);
    // Read after the fixture is built, so that the memory of its 10,000 objects does not count.
    const size_t before = made.counting.outstanding;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) findAllRuntime(made);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const size_t allocated = made.counting.outstanding - before;
    // The default resource is shared by the whole process, so it is put back before the function
    // ends; later code would otherwise draw on this fixture's resource.
    std::pmr::set_default_resource(previous);
    state.SetItemsProcessed(state.iterations() * kNamedObjects);
    if (state.iterations() > 0 && reference > 0.0) {
        state.counters["x_unordered_map"] = spent.count() / static_cast<double>(state.iterations()) / reference;
        state.counters["bytes_allocated"] = static_cast<double>(allocated);
    }
}

BENCHMARK(BM_UnorderedMapFindObject)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindObject)->Unit(benchmark::kMicrosecond);

} // namespace
