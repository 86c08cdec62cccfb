// The pointer's hover kind and the lying item under it over 200 areas of 20
// points and 500 items, beside one point-in-polygon pass over the areas and
// one scan of the items' variables that a pick reads (place, mesh, classic
// id, position) (goal: at most 1.5 times). A round is 64 pointer points over
// the level picture.
#include "bench_rounds.h"
#include "core/camera/area_polygons.h"
#include "core/camera/projection.h"
#include "core/classes/world_objects.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/lookups/rules_state.h"
#include "ui/play/pointer_picking.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qm;

// The areas stand 14 to a row, so 200 of them fill rows 0 to 13 and the first four columns of row
// 14.
constexpr int kAreas = 200;
constexpr int kAreaPoints = 20;
constexpr int kItems = 500;
constexpr int kPointers = 64;
// Side of the square picture, in pixels, from which the items' places and the pointer points are
// both drawn.
constexpr float kPicture = 2000.0f;

// The constructor builds one fixed world, and both rounds then read it without adding to it, over
// the same pointer points, so their times can be divided by each other. The world is built from
// `rules`, which therefore has to stay declared before it.
struct HoverWorld {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};
    // A deque leaves its elements where they are when it grows at the end, so references to
    // earlier names hold while later ones are added. A vector would move them.
    std::deque<std::string> texts;  // the string values' bytes
    std::vector<platform::FPoint> pointers;
    std::vector<Object*> items;
    ui::PlayCursor cursor;

    // Variables are declared in the order of the list, and this has to happen before the class's
    // objects are made.
    Class* declare(std::string_view name, std::initializer_list<std::pair<std::string_view, TypeKind>> variables)
    {
        Class* cls = *world.runtime.makeClass(name, nullptr);
        for (const auto& [variable, kind] : variables)
            (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{variable, kind});
        return cls;
    }

    // A name the object has no slot for is passed over without a sign, so the names set below must
    // be spelled as in the `declare` lists.
    void set(Object& object, std::string_view name, Value value)
    {
        if (VarSlot* slot = objectVars::varByName(object, name)) slot->value = value;
    }

    HoverWorld()
    {
        Class* areaClass = declare("area", {{"areaname", TypeKind::String},
                                            {"classic_id", TypeKind::Int},
                                            {"islevelswitch", TypeKind::Int},
                                            {"action", TypeKind::Int}});
        Class* itemClass = declare("item", {{"x", TypeKind::Float},
                                            {"y", TypeKind::Float},
                                            {"z", TypeKind::Float},
                                            {"place", TypeKind::Int},
                                            {"classic_id", TypeKind::Int},
                                            {"kind", TypeKind::Int},
                                            {"mesh", TypeKind::String}});
        // The seed is fixed, so each HoverWorld in a run gets the same items and pointers. All
        // draws come from this one generator, items first, so changing kItems also moves the
        // pointer points.
        std::mt19937 random(122);
        const auto uniform = [&](float high) { return std::uniform_real_distribution<float>(0.0f, high)(random); };
        for (int index = 0; index < kAreas; ++index) {
            ClassRecord record;
            record.initForExtension("");
            record.kind = HostKind::Area;
            const std::string& name = texts.emplace_back("area" + std::to_string(index));
            Object* area = *world::createObject(world, name, areaClass, record);
            set(*area, "areaname", Value::ofString(name));
            set(*area, "classic_id", Value::ofInt(index));
            set(*area, "islevelswitch", Value::ofInt(index % 7 == 0 ? 1 : 0));
            LevelArea outline;
            outline.name = name;
            // Index 199 has its centre at x = 60 + 3 × 140 = 480 and y = 60 + 14 × 130 = 1880. The
            // largest centre in either direction is 1880, and with the longest radius of 56 the
            // outlines stay between 4 and 1936, inside the picture.
            const float cx = 60.0f + float(index % 14) * 140.0f;
            const float cy = 60.0f + float(index / 14) * 130.0f;
            for (int point = 0; point < kAreaPoints; ++point) {
                const float angle = float(point) * 6.2831853f / float(kAreaPoints);
                // The radius runs 40, 48, 56 and starts again, so the outline is jagged and not a
                // plain circle.
                const float radius = 40.0f + float(point % 3) * 8.0f;
                outline.points.push_back({cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0.0f});
            }
            // Taken once all 20 points are in, since this outline is what the reference round
            // tests against.
            outline.outline = levelFiles::areaOutline(outline.points);
            world.geometry.areas.push_back(std::move(outline));
        }
        for (int index = 0; index < kItems; ++index) {
            ClassRecord record;
            record.initForExtension("");
            record.kind = HostKind::Item;
            Object* item = *world::createObject(world, "item" + std::to_string(index), itemClass, record);
            // A picture point is turned back into a world point at height 0, the height the item
            // is then given, so the items lie within the range the pointers cover.
            const WorldPoint at = projection::unproject(world.camera, uniform(kPicture), uniform(kPicture), 0.0f);
            objectVars::setPosition(*item, at.x, at.y, 0.0f);
            set(*item, "place", Value::ofInt(index % 5 == 0 ? 1 : 0));
            set(*item, "classic_id", Value::ofInt(index));
            set(*item, "mesh", Value::ofString("box"));
            items.push_back(item);
        }
        for (int index = 0; index < kPointers; ++index) pointers.push_back({uniform(kPicture), uniform(kPicture)});
    }

    void hoverRound()
    {
        for (const platform::FPoint point : pointers) {
            const ui::play::HoverQuery query{&cursor, {320.0f, 240.0f}, point, false, false};
            benchmark::DoNotOptimize(ui::play::hoverKind(world, query));
            benchmark::DoNotOptimize(ui::play::itemAtPointer(world, point.x, point.y));
        }
    }

    // The loop has no early way out for a point that is found, so each pointer costs the same 200
    // polygon tests and 500 item visits wherever it lies.
    void referenceRound()
    {
        for (const platform::FPoint point : pointers) {
            int inside = 0;
            for (const LevelArea& area : world.geometry.areas)
                inside += geom::pointInPolygon(point.x, point.y, area.outline) ? 1 : 0;
            benchmark::DoNotOptimize(inside);
            // The variables a pick must read: where the item lies, its mesh,
            // its classic id and its position.
            float lying = 0.0f;
            for (Object* item : items) {
                if (objectVars::placeInt(*item) != 0 || objectVars::meshName(*item).empty() ||
                    objectVars::classicIdInt(*item) < 0)
                    continue;
                // Reached by 400 of the 500 items: every fifth has place 1 and stops at the first
                // test, while the rest have a mesh and an id from 0 up.
                const objectVars::Position at = objectVars::position(*item);
                lying += at.x + at.y + at.z;
            }
            benchmark::DoNotOptimize(lying);
        }
    }
};

void BM_HoverPicking(benchmark::State& state)
{
    HoverWorld hover;
    for (auto _ : state) hover.hoverRound();
    // The counters come from this separate run of alternating batches and not from the loop above,
    // whose time is the one the library reports.
    const bench::RoundMinima minima =
        bench::interleavedMinima([&] { hover.hoverRound(); }, [&] { hover.referenceRound(); }, 5);
    state.counters["reference_ns"] = minima.reference * 1e9;
    state.counters["picking_over_reference"] = minima.ratio();
}
BENCHMARK(BM_HoverPicking);

void BM_HoverReference(benchmark::State& state)
{
    HoverWorld hover;
    for (auto _ : state) hover.referenceRound();
}
BENCHMARK(BM_HoverReference);

} // namespace
