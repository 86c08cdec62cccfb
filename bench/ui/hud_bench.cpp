// The interface part of a busy battle frame (the HUD bar with three party
// slots and its layer, ten shuttered buttons, the hand slot, the quick list,
// the fighter card, six fighters' state tags and the pointer) beside one
// geometry call drawing as many textured quads, their least times over
// interleaved batches compared. The renderer's queued work is counted by
// reading one pixel.
#include "ui/hud/bar_drawing.h"
#include "ui/hud/button_pictures.h"
#include "ui/hud/fighter_card.h"
#include "ui/hud/hero_items.h"
#include "ui/text/interface_text.h"
#include "ui/text/pointer.h"

#include "bench_rounds.h"
#include "fixtures/font_writer.h"
#include "fixtures/message_font.h"
#include "fixtures/solid_sprites.h"
#include "loaders/graphics/tex3df.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace qm;

// Pictures drawn by one frame of the interface below: background, 3 × (portrait,
// hp fill), the current frame, 10 buttons, the layer, the hand icon and its
// shadow, a mark, its number, the list, its thumb, 4 × (icon, shadow), the
// list layer, the card's 2 numbers, bar frame and fill, 3 icons, the pointer;
// and 6 tag labels of about 8 glyphs.
constexpr int kQuads = 1 + 6 + 1 + 10 + 1 + 2 + 2 + 2 + 8 + 1 + 2 + 2 + 3 + 1 + 6 * 8;

// Owns the window, renderer, target, fonts and sprite sets of the benchmark. The constructor stops
// at the first thing it can't get and names it in `problem`, so the optionals may be empty until a
// caller has found `problem` empty.
struct HudBench {
    std::optional<platform::Window> window;
    std::optional<platform::Renderer> renderer;
    std::optional<platform::Texture> frame;
    std::vector<TextureSet> sets;
    std::vector<uint8_t> fontBytes = fixtures::czc1File(fixtures::sampleGlyphs(0, 7));
    BitmapFont font;
    GlyphMetrics cells{};
    // Every byte maps to 0, and the benchmark gives the font its one real page picture first and
    // null second.
    std::array<uint8_t, 256> pageOf{};
    std::optional<platform::Texture> page;
    std::string problem;

    HudBench()
    {
        Result<BitmapFont> parsed = BitmapFont::parse(fontBytes);
        if (!parsed || !platform::initVideo()) {
            problem = "no font or no display";
            return;
        }
        font = *parsed;
        Result<platform::Window> made = platform::Window::create({"hud bench", 640, 480, false, false, true});
        if (!made) {
            problem = "no window";
            return;
        }
        window = std::move(made).value();
        Result<platform::Renderer> madeRenderer = platform::Renderer::create(*window);
        if (!madeRenderer) {
            problem = "no renderer";
            return;
        }
        renderer = std::move(madeRenderer).value();
        // The texture needs target access, since the benchmark makes it the renderer's drawing
        // target.
        Result<platform::Texture> target = platform::Texture::create(
            *renderer, platform::TextureFormat::Rgba, platform::TextureAccess::Target, 640, 480);
        Result<GlyphMetrics> metrics = fonts::parseMetrics(fixtures::message_font::metrics());
        Result<RgbaImage> pageImage = tex3df::decodeLargest(fixtures::message_font::page());
        if (!target || !metrics || !pageImage) {
            problem = "no target or no message font";
            return;
        }
        frame = std::move(target).value();
        cells = *metrics;
        Result<platform::Texture> pageTexture = texture::fromRgba(*renderer, *pageImage);
        if (!pageTexture) {
            problem = "no font page";
            return;
        }
        page = std::move(pageTexture).value();
        // `solid` hands out pointers into this vector, and growing past the reserved room would
        // move the sets and leave those pointers dangling. The benchmark loads six, so eight is
        // enough; raise this before loading more than that.
        sets.reserve(8);
    }

    // Textures go before the renderer that made them, the renderer before its window, and video
    // ends last. Left to the members' own destructors, all of this would run after quitVideo.
    ~HudBench()
    {
        for (TextureSet& set : sets) set.deinit();
        page.reset();
        frame.reset();
        renderer.reset();
        window.reset();
        platform::quitVideo();
    }

    // Gives null when the set can't be loaded. The set stays owned by `sets`, so the caller must
    // not release it.
    TextureSet* solid(const std::vector<fixtures::SolidFrame>& frames)
    {
        Result<TextureSet> set = TextureSet::load(*renderer, "bench.spr", fixtures::solidSpriteFile(frames), true);
        if (!set) return nullptr;
        sets.push_back(std::move(set).value());
        return &sets.back();
    }

    // It is the last step of both the interface frame and the geometry call, so each bears the
    // same cost of one read and neither is timed for queueing alone.
    bool finish()
    {
        const platform::Rect corner{0, 0, 1, 1};
        return renderer->readPixels(&corner).ok();
    }
};

void BM_BusyBattleInterface(benchmark::State& state)
{
    HudBench bench;
    if (!bench.problem.empty()) {
        state.SkipWithError(bench.problem.c_str());
        return;
    }
    // All frames are 30 × 40 but the two replaced below; frame 0 is the background, as large as
    // the strip layer.
    std::vector<fixtures::SolidFrame> hudFrames(47, fixtures::SolidFrame{30, 40, 0x8410});
    hudFrames[0] = {640, 68, 0x4208};
    hudFrames[2] = {38, 3, 0xF800};
    TextureSet* hud = bench.solid(hudFrames);
    TextureSet* portrait = bench.solid({{2, 2, 0}, {2, 2, 0}, {40, 45, 0x001F}, {40, 45, 0x07E0}});
    TextureSet* icon = bench.solid({{2, 2, 0}, {30, 20, 0xFFE0}});
    TextureSet* list = bench.solid({{80, 230, 0x4208}, {5, 8, 0xFFFF}});
    std::vector<fixtures::SolidFrame> cardFrames(12, fixtures::SolidFrame{5, 5, 0x07E0});
    cardFrames[0] = {62, 6, 0x8410};
    cardFrames[1] = {60, 4, 0xF800};
    TextureSet* card = bench.solid(cardFrames);
    TextureSet* pointerSet = bench.solid({{16, 16, 0xFFFF}});
    // This has to come before the frame descriptions below, which dereference the sets.
    if (hud == nullptr || portrait == nullptr || icon == nullptr || list == nullptr || card == nullptr ||
        pointerSet == nullptr) {
        state.SkipWithError("no sprites");
        return;
    }

    std::vector<rows::PanelPlaceRow> rows(10);
    // Each button is 25 wide and 40 high, with a step of 30: button 0 spans x 250 to 275 and
    // button 9 spans 520 to 545, inside the bar's 640 × 68.
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].button = static_cast<uint8_t>(i);
        rows[i].rect = {250.0f + 30.0f * static_cast<float>(i), 10.0f, 275.0f + 30.0f * static_cast<float>(i), 50.0f};
        rows[i].shutter = rows::Vec2{4.0f, 9.0f};
    }
    // Four bytes a pixel. The sizes must agree with the widths and heights given to the two layers
    // below, and the buffers and slots must outlive those layers.
    std::vector<uint8_t> strip(640 * 68 * 4, 0);
    std::vector<uint8_t> screen(640 * 480 * 4, 0);
    ui::TextureSlot stripSlot;
    ui::TextureSlot screenSlot;
    ui::TextLayer hudLayer{strip, 640, 68, stripSlot};
    ui::TextLayer listLayer{screen, 640, 480, screenSlot};
    const std::array<ui::hud::PartySlot, 3> party{{
        {{10.0f, 5.0f, 53.0f, 52.0f}, portrait, false, true, 30, 40},
        {{60.0f, 5.0f, 103.0f, 52.0f}, portrait, true, false, 12, 40},
        {{110.0f, 5.0f, 153.0f, 52.0f}, portrait, false, false, 40, 40},
    }};
    const ui::hud::BarFrame barFrame{*hud, &hudLayer, &bench.font, nullptr, {}, party, 3, nullptr, nullptr, rows};
    // More entries than the four icons that kQuads counts for the list, which also counts a thumb.
    const std::vector<ui::hud::QuickListEntry> entries(6, ui::hud::QuickListEntry{icon, true, 3, false});
    const ui::hud::QuickListFrame listFrame{*list, *hud, &listLayer, &bench.font, entries};
    const ui::hud::HandSlot hand{true, icon, ui::hud::Readiness::Ammunition, 17, true, false};
    ui::hud::FighterCardView fighter{"", 14, 20, 1, {}};
    // Three states are set to match the 3 icons counted in kQuads.
    fighter.statuses[1] = fighter.statuses[2] = fighter.statuses[3] = true;
    // Holds the label cache for the whole benchmark, so labels made in one frame are there for the
    // next.
    ui::UiRuntime runtime;
    const ui::LabelFont label{&bench.font, ui::FontRole::Label};
    const ui::hud::CardFonts cardFonts{label, label};
    const ui::UiFont uiFont{&bench.cells, &bench.pageOf, {&*bench.page, nullptr}};
    ui::HudBarState bar;
    ui::QuickListState quickList{1, 1};
    // The steps are chained, so a failure skips the rest and gives false. The bar's and the quick
    // list's states live outside and carry over from frame to frame, while the pointer's state is
    // made anew each time.
    const auto frame = [&] {
        bool drawn = ui::hud::drawBar(bar, *bench.renderer, barFrame).ok() &&
                     ui::hud::drawButtons(bar, rows, *hud, *bench.renderer).ok() &&
                     ui::hud::drawHandSlot(hand, *hud, *bench.renderer, ui::labelCacheOf(runtime), label).ok() &&
                     ui::hud::drawQuickList(quickList, *bench.renderer, listFrame).ok() &&
                     ui::hud::drawFighterCard(fighter, *card, *bench.renderer, ui::labelCacheOf(runtime), cardFonts,
                                              {400.0f, 200.0f})
                         .ok();
        // Eight letters for each of six tags make the 6 × 8 quads at the end of kQuads. The tags
        // start at x 100 and stand 80 apart, the last at 500.
        for (int n = 0; n < 6 && drawn; ++n) {
            drawn = ui::drawText(uiFont, *bench.renderer, "poisoned", {0.8f, 0.25f, 0.08f},
                                 platform::BlendMode::Additive,
                                 {100.0f + 80.0f * static_cast<float>(n), 150.0f, 0.5f}, 1.0f, true)
                        .ok();
        }
        ui::PointerState pointer;
        return drawn && ui::drawPointer(*pointerSet, pointer, *bench.renderer, 320.0f, 240.0f, {}).ok() &&
               bench.finish();
    };
    // One frame is drawn untimed first. It shows that every step works, which the timed calls
    // don't check, and does the work needed only once. The target set here stays in force for the
    // reference too.
    if (!bench.renderer->setTarget(&*bench.frame) || !frame()) {
        state.SkipWithError("the frame failed");
        return;
    }
    // The floor: as many textured quads of the same size in one call.
    std::vector<platform::Vertex> vertices;
    std::vector<int> indices;
    // kQuads comes to 90, so this makes 360 vertices and 540 indices. The remainders keep x below
    // 600 and y below 440, so a quad of 30 × 40 lies wholly within the 640 × 480 target.
    for (int quad = 0; quad < kQuads; ++quad) {
        const float x = static_cast<float>((quad * 37) % 600);
        const float y = static_cast<float>((quad * 53) % 440);
        // Taken before the four corners are added. For quad 2 it is 8, and the two triangles are
        // 8, 9, 10 and 8, 10, 11.
        const int first = static_cast<int>(vertices.size());
        for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, {30.0f, 0.0f}, {30.0f, 40.0f}, {0.0f, 40.0f}})
            vertices.push_back({{x + dx, y + dy}, {1.0f, 1.0f, 1.0f, 1.0f}, {dx / 30.0f, dy / 40.0f}});
        for (const int corner : {0, 1, 2, 0, 2, 3}) indices.push_back(first + corner);
    }
    // Frame 5 is one of the unreplaced 30 × 40 frames, so each quad shows its picture at its own
    // size.
    const auto reference = [&] {
        benchmark::DoNotOptimize(bench.renderer->geometry(&hud->textures[5], vertices, indices).ok() &&
                                 bench.finish());
    };
    const auto subject = [&] { benchmark::DoNotOptimize(frame()); };
    for (auto _ : state) subject();
    state.counters["x_one_geometry_call"] = bench::interleavedMinima(subject, reference, 10).ratio();
    // The layers' textures and the cached labels belong to the bench's renderer and are let go
    // while it is still alive.
    stripSlot.reset();
    screenSlot.reset();
    runtime.labels.slots = {};
    // The frame texture must no longer be the drawing target when the bench's destructor releases
    // it.
    static_cast<void>(bench.renderer->setTarget(nullptr));
}

} // namespace

BENCHMARK(BM_BusyBattleInterface)->Unit(benchmark::kMicrosecond);
