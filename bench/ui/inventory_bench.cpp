// The inventory screen of a hero with 16 backpack entries (the background,
// party row, slot and list icons with their shadows, the details of a
// medicine with a wrapped description, the list's counts, the scroll bar,
// the buttons' labels and the layer's upload) beside the text layer's frame
// alone (clear, 200 shadowed glyphs, upload, one copy), measured in the same
// run. The renderer's queued work is counted by reading one pixel.
#include "ui/screens/inventory_screen.h"

#include "ui/assets/icon_cache.h"
#include "ui/play/inventory_input.h"
#include "ui/state/ui_resources.h"
#include "ui/text/glyph_raster.h"
#include "ui/text/text_layer.h"

#include "bench_rounds.h"
#include "font_drawing.h"
#include "core/catalogue/text_map.h"
#include "core/classes/world_objects.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "fixtures/font_writer.h"
#include "fixtures/solid_sprites.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr uint16_t kIconColour = 0x7BEF;
constexpr int32_t kEntries = 16;

// Every icon the same solid picture with kept pixels, for its shadow.
class BenchIcons final : public ui::IconSource {
public:
    // Only a reference is kept, so the renderer must outlive this source.
    explicit BenchIcons(platform::Renderer& renderer) : renderer_(renderer) {}
    // The path is ignored, and each call builds the sprite file and loads its four frames afresh.
    // Nothing is kept here for a second request.
    Result<TextureSet> load(const SafePath&) override
    {
        const std::vector<fixtures::SolidFrame> frames = {{60, 40, kIconColour}, {40, 30, kIconColour},
                                                          {36, 46, kIconColour}, {1, 1, kIconColour}};
        return TextureSet::load(renderer_, "icon.spr", fixtures::solidSpriteFile(frames), true);
    }

private:
    platform::Renderer& renderer_;
};

// Adds a world, icons and screen pictures to the base's window, renderer and font. The base is
// built first and destroyed last, so everything here can use the renderer from start to end.
struct InventoryBench : bench::FontDrawing {
    rules::RulesState rules;
    std::optional<World> world;
    std::optional<BenchIcons> source;
    std::optional<ui::IconCache> icons;
    std::vector<TextureSet> sets;
    std::vector<uint8_t> panelPixels = std::vector<uint8_t>(640 * 480 * 4, 0);
    std::optional<platform::Texture> panelSlot;
    core::TextMap descriptions;
    std::string description;
    ui::InventoryUi inventory;
    ui::UiResources resources;

    // The base may have failed and left the renderer empty, so its `problem` is looked at before
    // anything is loaded.
    InventoryBench() : FontDrawing("inventory bench")
    {
        if (!problem.empty()) return;
        // Room for exactly the two sets pushed below, so the pointers later taken to them stay
        // good. Set 0 is the screen's background and set 1 the scroll bar.
        sets.reserve(2);
        std::vector<fixtures::SolidFrame> screen(10, fixtures::SolidFrame{40, 20, 0x4208});
        screen[0] = {640, 480, 0x2104};
        Result<TextureSet> background = TextureSet::load(*renderer, "inv.spr", fixtures::solidSpriteFile(screen), true);
        const std::vector<fixtures::SolidFrame> thumb = {{12, 30, 0xFFFF}, {12, 8, 0xFFFF}, {12, 8, 0xFFFF}};
        Result<TextureSet> bar = TextureSet::load(*renderer, "bar.spr", fixtures::solidSpriteFile(thumb), true);
        if (!background || !bar) {
            problem = "no pictures";
            return;
        }
        sets.push_back(std::move(background).value());
        sets.push_back(std::move(bar).value());
        source.emplace(*renderer);
        icons.emplace(*source);
        // A failure is only noted and the wiring below still runs; the benchmark skips itself on
        // seeing `problem`. The pictures are assigned after makeWorld has opened the inventory, so
        // the values drawn with are these.
        if (!makeWorld()) problem = "no world";
        inventory.pictures.inventory = &sets[0];
        inventory.pictures.interfaceFont = &font;
        inventory.pictures.nameFont = &font;
        inventory.pictures.panelLayer = {&panelPixels, &panelSlot};
    }

    // The icon cache goes first, while the source it was built on still exists. The world goes
    // before `rules`, which it was built from. All textures are released here, before the base's
    // destructor ends the renderer.
    ~InventoryBench()
    {
        icons.reset();
        for (TextureSet& set : sets) set.deinit();
        panelSlot.reset();
        world.reset();
    }

    // Makes a class for this one object, under the same name. Of the variables, `owner` and `icon`
    // hold text and any other name a whole number. Gives null as soon as a step fails.
    Object* make(std::string_view name, HostKind kind, std::initializer_list<std::string_view> variables)
    {
        Result<Class*> cls = world->runtime.makeClass(name, nullptr);
        if (!cls) return nullptr;
        for (const std::string_view variable : variables) {
            const TypeKind type = variable == "owner" || variable == "icon" ? TypeKind::String : TypeKind::Int;
            if (!(*cls)->declarations.push(world->runtime.worldArena(), ClassDeclaration{variable, type})) return nullptr;
        }
        ClassRecord record;
        record.initForExtension("");
        record.kind = kind;
        // The hero is the only actor made here, so no item is touched by this.
        if (kind == HostKind::Actor) record.heroFlags = 1;
        Result<Object*> made = world::createObject(*world, name, *cls, record);
        return made ? *made : nullptr;
    }

    // A hero with 16 keys of its own, each with its icon, the last a pair,
    // and a medicine shown with its description.
    bool makeWorld()
    {
        world.emplace(rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource());
        Object* hero = make("Hero", HostKind::Actor, {});
        if (hero == nullptr) return false;
        world->selectedHero = "Hero";
        // The bound is included, so 17 keys are made for 16 entries. Keys 0 to 15 get ids 100 to
        // 115, and key 16 is held at 115 too, which makes it the second of the last pair.
        for (int32_t entry = 0; entry <= kEntries; ++entry) {
            const int32_t id = 100 + std::min(entry, kEntries - 1);
            Object* key = make("key" + std::to_string(entry), HostKind::Item,
                               {"owner", "place", "kind", "classic_id", "icon"});
            if (key == nullptr) return false;
            // The slot is dereferenced without a test, which holds only because `owner` is in the
            // list passed to `make`. The same goes for `icon` below.
            objectVars::owner(*key)->value = Value::ofString("Hero");
            objectVars::setPlace(*key, 1);
            (void)setVarInt<"classic_id">(*key, id);
            getVar<"icon">(*key)->value = Value::ofString("key");
        }
        Object* salve = make("salve", HostKind::Item, {"owner", "place", "kind", "classic_id", "icon", "hp", "armor"});
        if (salve == nullptr) return false;
        objectVars::owner(*salve)->value = Value::ofString("Hero");
        objectVars::setPlace(*salve, 11);
        (void)setVarInt<"kind">(*salve, 20);
        (void)setVarInt<"classic_id">(*salve, 50);
        getVar<"icon">(*salve)->value = Value::ofString("salve");
        // Seven words make 4 + 6 × 6 = 40 bytes, so the loop ends after 105 words with exactly 600
        // bytes.
        for (int word = 0; description.size() < 600; ++word) description += word % 7 == 0 ? "ABC " : "A0 12 ";
        // The key must equal the salve's classic_id, set to 50 above, for the text to belong to
        // it.
        descriptions.put(50, description);
        // Opened only now that the hero is selected and all the items exist. The tab is set
        // afterwards, so opening can't overwrite it.
        ui::inventoryUi::open(inventory, *world);
        inventory.tab = 2;
        // Fails unless opening chose the salve, since otherwise the benchmark would time a screen
        // without the medicine's details.
        return inventory.shown == salve;
    }
};

void BM_InventoryScreen(benchmark::State& state)
{
    InventoryBench bench;
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    ui::InventoryScreenParts parts;
    parts.resources = &bench.resources;
    parts.icons = &*bench.icons;
    parts.scrollBar = &bench.sets[1];
    parts.descriptions.project = &bench.descriptions;
    const auto screen = [&] {
        return ui::drawInventoryScreen(bench.inventory, *bench.renderer, *bench.world, parts, {600.0f, 20.0f}).ok() &&
               bench.finish();
    };
    // The first screen is drawn outside the timing, so icons and textures made on first use are
    // not counted, and it is the only one whose result is checked.
    if (!bench.renderer->setTarget(&*bench.frame) || !screen()) {
        state.SkipWithError("the screen failed");
        return;
    }
    // The reference: the text layer's frame of 200 shadowed glyphs.
    std::vector<uint8_t> pixels(640 * 480 * 4, 0);
    ui::TextureSlot slot;
    ui::TextLayer layer{pixels, 640, 480, slot};
    const std::string line = "0123456789";
    // Uses its own pixels and slot, so it leaves the inventory's panel layer alone.
    const auto layerCycle = [&] {
        layer.clear();
        // Twenty lines of ten digits give the 200 glyphs. They start at x 10, 40, 70 or 100, and
        // the last lies at y = 19 × 24 = 456, which leaves room for its glyphs in the 480 rows.
        for (int n = 0; n < 20; ++n)
            ui::drawShadowed(bench.font, layer.view(), 10 + 30 * (n % 4), (n * 24) % 468, line, {210, 210, 192});
        Result<platform::Texture*> texture = ui::refreshTexture(*bench.renderer, slot, layer.view());
        return texture.ok() && bench.renderer->copy(**texture, nullptr, nullptr).ok() && bench.finish();
    };
    // Measured before the timed loop, with the same target and the same closing read as the
    // screen.
    const double reference = bench::secondsPerRound([&] { benchmark::DoNotOptimize(layerCycle()); });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(screen());
    // Read straight after the loop, so the clean-up below is not counted. With 1000 iterations in
    // 2 seconds and a reference of 0.001 seconds, the counter shows 2.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Guards both divisions: no iterations or a zero reference leaves the counter out.
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_text_layer_cycle"] = spent.count() / static_cast<double>(state.iterations()) / reference;
    slot.reset();
    static_cast<void>(bench.renderer->setTarget(nullptr));
}

} // namespace

BENCHMARK(BM_InventoryScreen)->Unit(benchmark::kMicrosecond);
