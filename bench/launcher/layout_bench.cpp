// Laying out a settings screen of the launcher's kind (a header, a tab row,
// a scrolling pane of setting rows with wrapped descriptions and option
// buttons, a bottom bar), and the launcher's own screens without a window,
// each beside measuring its texts alone with the same atlas: the time as a
// ratio, and the allocations of the frames after the first, which must be
// none.
#include "launcher/launcher.h"
#include "launcher/layout/layout.h"
#include "launcher/text/faces.h"
#include "launcher/text/font_atlas.h"
#include "loaders/store/io.h"

#include "bench_rounds.h"
#include "fixtures/counting_resource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qm::launcher;
using namespace qm::launcher::layout;

// Times laying out whole screens against measuring their texts alone, both through one font atlas
// that is baked on first use and then kept. A settings screen is declared here from a fixed list
// of rows and a few text styles, which the measuring pass also uses. The launcher's screens are
// drawn through its own frame function instead, and their texts are read back from the render
// commands. In both cases untimed frames run first, and a counting memory resource given to the
// layout shows what the timed frames allocate.
const text::FontAtlas& atlas()
{
    static const std::unique_ptr<text::FontAtlas> baked =
        std::move(text::FontAtlas::bake(text::embeddedFaces(), 1.0f, text::atlasSideFor(1.0f)).value());
    return *baked;
}

// The views own nothing, so they must point at text that outlives the list, as the string literals
// below do. A row with no options gets no buttons.
struct Row {
    std::string_view title;
    std::string_view description;
    std::vector<std::string_view> options;
};

// Eight rows with 17 options between them, built on the first call and shared by the measuring
// pass and the screen. The multiplication sign is written as its two UTF-8 bytes; the space after
// it also ends the hex escape, which would otherwise swallow the digits that follow.
const std::vector<Row>& rows()
{
    static const std::vector<Row> list = {
        {"Image mode",
         "How the original 640 \xC3\x97 480 image fills the screen. Adaptive: wide windows show more of large "
         "locations; battles and rooms are zoomed to fill the width.",
         {"Integer", "Sharp", "Smooth", "Stretch", "Adaptive", "Stretch-blur"}},
        {"Sharp models and effects", "Render 3D models and effects at window resolution. Off: 640 \xC3\x97 480 like "
                                     "the original.", {}},
        {"Fullscreen", "Start in fullscreen. F11 or Alt+Enter to toggle in the game.", {}},
        {"Interface and portraits", "With sharp models on: smoothed edges or the original pixels, just larger.",
         {"Smooth (xBR)", "Original pixels"}},
        {"Frame rate", "Frames per second in the active window. The world always runs at 30 ticks per second, like "
                       "the original.", {"30", "60", "Match display"}},
        {"Background frame rate", "When the window loses focus. A minimized or fully covered window is not drawn "
                                  "at all.", {"15", "30", "Same as active"}},
        {"Pause in background", "Pause the game and sound when the window loses focus or is minimized.", {}},
        {"Terminal messages", "How much the game prints to the terminal it was started from.",
         {"None", "Warnings", "Info"}},
    };
    return list;
}

// The defaults give a single unwrapped line with no extra spacing, so most styles need only a font
// and a size.
TextConfig style(uint16_t font, uint16_t size, float spacing = 0, WrapMode wrap = WrapMode::None, float lineHeight = 0)
{
    TextConfig config;
    config.fontId = font;
    config.fontSize = size;
    config.letterSpacing = spacing;
    config.wrap = wrap;
    config.lineHeight = lineHeight;
    config.colour = {233, 231, 222, 255};
    return config;
}

const TextConfig kHeader = style(2, 32, 1);
const TextConfig kTab = style(1, 14);
const TextConfig kTitle = style(1, 15);
// The only style that wraps and sets a line height: descriptions are the texts that may run over
// several lines.
const TextConfig kDescription = style(0, 12, 0, WrapMode::Words, 17);
const TextConfig kOption = style(0, 13);
const TextConfig kFooter = style(0, 11, 1);
constexpr std::string_view kTabs[] = {"DISPLAY", "GAME", "ADVANCED"};

// Every text of the screen with its style, in declaration order.
template <class Visit>
void forEachText(Visit&& visit)
{
    visit("SETTINGS", kHeader);
    visit("BACK TO LAUNCHER", kOption);
    for (const std::string_view tab : kTabs) visit(tab, kTab);
    // Each row adds its title, its description and its options, so the eight rows give 33 of the
    // 40 texts visited.
    for (const Row& row : rows()) {
        visit(row.title, kTitle);
        visit(row.description, kDescription);
        for (const std::string_view option : row.options) visit(option, kOption);
    }
    visit("SETTINGS ARE SAVED WHEN YOU PRESS PLAY", kFooter);
    visit("DONE", kTab);
}

// Centres children vertically in every box, whatever its direction. Callers pass an empty id for
// boxes that have no name of their own, such as spacers and columns.
ElementDeclaration box(ElementId id, Sizing sizing, Padding padding = {}, float gap = 0,
                       Direction direction = Direction::LeftToRight)
{
    ElementDeclaration declaration;
    declaration.id = id;
    declaration.layout.sizing = sizing;
    declaration.layout.padding = padding;
    declaration.layout.childGap = gap;
    declaration.layout.direction = direction;
    declaration.layout.childAlignment.y = AlignY::Center;
    return declaration;
}

// `highlighted`: the row drawn with a background, as under the pointer.
void declareScreen(Layout& layout, uint32_t highlighted = UINT32_MAX)
{
    ElementDeclaration root = box(makeId("settings"), {grow(), grow()}, {31, 31, 22, 18}, 0, Direction::TopToBottom);
    root.custom = &root;
    // An Element is open from its construction to the end of its scope, so the nested blocks below
    // are what shape the tree: what is declared inside a block belongs to the box opened there.
    Element screen(layout, root);
    {
        Element header(layout, box(makeId("header"), {grow(), fit()}));
        layout.text("SETTINGS", kHeader);
        Element spacer(layout, box({}, {grow(), fit()}));
    }
    {
        ElementDeclaration tabs = box(makeId("tabs"), {grow(), fit()}, {}, 25);
        tabs.border = {{68, 70, 62, 255}, {0, 0, 0, 1, 0}};
        Element tabRow(layout, tabs);
        // The bound is written out and must match the length of kTabs.
        for (uint32_t i = 0; i < 3; ++i) {
            ElementDeclaration tab = box(makeId("tab", i), {fit(), fit()}, {2, 2, 0, 12});
            tab.border = {{242, 139, 25, 255}, {0, 0, 0, 2, 0}};
            Element element(layout, tab);
            layout.text(kTabs[i], kTab);
        }
    }
    {
        ElementDeclaration pane = box(makeId("pane"), {grow(), grow()}, {0, 14, 6, 6}, 0, Direction::TopToBottom);
        pane.clip.vertical = true;
        // The rows are shifted by the scroll offset as it stands now, so the scroll has to be
        // updated before the screen is declared, as the frame lambda does.
        pane.clip.childOffset = layout.scrollOffset();
        Element paneElement(layout, pane);
        uint32_t index = 0;
        for (const Row& row : rows()) {
            ElementDeclaration rowBox = box(makeId("row", index), {grow(), fit()}, {0, 0, 13, 13}, 18);
            rowBox.border = {{52, 55, 49, 255}, {0, 0, 0, 1, 0}};
            // The comparison uses the index before the increment, the same one that made the row's
            // id. The default highlight, UINT32_MAX, matches no row.
            if (index++ == highlighted) rowBox.background = {37, 39, 31, 255};
            Element rowElement(layout, rowBox);
            {
                // The inner block closes the column before the options open, which makes the two
                // neighbours in the row rather than parent and child.
                Element column(layout, box({}, {grow(0, 560), fit()}, {}, 5, Direction::TopToBottom));
                layout.text(row.title, kTitle);
                layout.text(row.description, kDescription);
            }
            Element options(layout, box({}, {fit(), fit()}, {}, 4));
            uint32_t option = 0;
            for (const std::string_view label : row.options) {
                // The index has already moved on, so the first row's options are numbered from 16,
                // the second's from 32 and the last's from 128. Sixteen numbers are reserved for
                // each row; a seventeenth option would take the first number of the next row. The
                // longest row here has six.
                ElementDeclaration button = box(makeId("option", index * 16 + option++), {fit(), fit()}, {12, 12, 9, 9});
                button.background = {26, 28, 25, 255};
                button.cornerRadius = CornerRadius::all(3);
                button.border = {{72, 75, 67, 255}, BorderWidth::outside(1)};
                Element buttonElement(layout, button);
                layout.text(label, kOption);
            }
        }
    }
    {
        Element bar(layout, box(makeId("bar"), {grow(), fit()}, {0, 0, 12, 0}));
        layout.text("SETTINGS ARE SAVED WHEN YOU PRESS PLAY", kFooter);
        Element spacer(layout, box({}, {grow(), fit()}));
        ElementDeclaration done = box(makeId("done"), {fit(), fit()}, {30, 30, 12, 12});
        done.background = {242, 139, 25, 255};
        Element doneElement(layout, done);
        layout.text("DONE", kTab);
    }
}

// Seconds for one pass over all the texts, the unit in which the settings screen's frame time is
// given. The widths are summed and the sum is handed to DoNotOptimize, so that no measurement can
// be discarded as unused.
double measureSeconds()
{
    return qm::bench::secondsPerRound(
        [] {
            float total = 0;
            forEachText([&](std::string_view text, const TextConfig& config) {
                total += atlas().measure(text, config).width;
            });
            benchmark::DoNotOptimize(total);
        },
        20000);
}

// The same pass as the reference, shown as a benchmark of its own so that its absolute time can be
// read beside the ratios.
void BM_MeasureTexts(benchmark::State& state)
{
    for (auto _ : state) {
        float total = 0;
        forEachText([&](std::string_view text, const TextConfig& config) { total += atlas().measure(text, config).width; });
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_MeasureTexts);

// state.range(0): 0 frames alike, as while the pointer rests or moves over
// nothing that answers it; 1 each frame another row highlighted, so that no
// frame is the last one again (its sizes and boxes still are).
void BM_LayoutSettingsScreen(benchmark::State& state)
{
    const double reference = measureSeconds();
    // Declared before the layout that allocates from it, so it is destroyed after the layout has
    // given its memory back.
    qm::fixtures::CountingResource counting;
    Layout layout(atlas(), &counting);
    layout.setDimensions({900, 620});
    const bool changing = state.range(0) != 0;
    uint32_t frames = 0;
    // One whole frame in the order the layout is driven: input first, then begin, the declaration,
    // and end, whose commands are kept observable. The row counter advances only in the changing
    // case, where it runs through the rows and wraps after the eighth.
    auto frame = [&](float pointerY) {
        layout.setPointer({400, pointerY}, false);
        layout.updateScroll({0, -30});
        layout.begin();
        declareScreen(layout, changing ? frames++ % static_cast<uint32_t>(rows().size()) : UINT32_MAX);
        benchmark::DoNotOptimize(layout.end().data());
    };
    // The first frame runs outside the clock, and its allocations become the baseline that is
    // subtracted at the end.
    frame(100);
    const size_t firstFrame = counting.allocations;
    float pointerY = 100;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The pointer moves down 7 at a time: 100, 107 and so on to 499 and 506, which is past 500
        // and sends it back to 100.
        pointerY = pointerY > 500 ? 100 : pointerY + 7;
        frame(pointerY);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Time per frame over time per measuring pass: a frame of 80 microseconds against a pass of 20
    // gives 4. The counter is left out when either divisor would be zero.
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_measure"] = spent.count() / static_cast<double>(state.iterations()) / reference;
    state.counters["later_allocations"] = static_cast<double>(counting.allocations - firstFrame);
    state.counters["commands"] = static_cast<double>(layout.commands().size());
}
BENCHMARK(BM_LayoutSettingsScreen)->Arg(0)->Arg(1);

// The texts of the launcher's own screens, as their frames show them.
struct ShownText {
    // Owns its characters, so the list stays valid while later frames replace the commands it was
    // read from.
    std::string text;
    layout::TextConfig config;
};

// The lines a frame's text commands show, with their measuring fields.
std::vector<ShownText> shownTexts(std::span<const layout::RenderCommand> commands)
{
    std::vector<ShownText> shown;
    for (const layout::RenderCommand& command : commands) {
        // Commands of other kinds carry no text to measure.
        if (command.kind != layout::CommandKind::Text) continue;
        layout::TextConfig config;
        config.fontId = command.fontId;
        config.fontSize = command.fontSize;
        config.letterSpacing = command.letterSpacing;
        // Each command is measured as the single line it already is. Colour and line height are
        // not carried over, as only widths are summed.
        config.wrap = layout::WrapMode::None;
        shown.push_back({std::string(command.text), config});
    }
    return shown;
}

// state.range(0): 0 the home screen, 1 to 3 the settings tabs.
void BM_LayoutLauncherScreen(benchmark::State& state)
{
    qm::fixtures::CountingResource counting;
    // The layout comes after its memory resource and before the launcher that points to it, so
    // each outlives its user.
    layout::Layout ui(atlas(), &counting);
    Launcher launcher;
    launcher.io = &qm::systemIo();
    launcher.layout = &ui;
    launcher.settingsOpen = state.range(0) > 0;
    // The argument doubles as the tab number, 1 to 3; for the home screen, argument 0, the tab is
    // set to 1.
    launcher.tab = static_cast<uint8_t>(state.range(0) > 0 ? state.range(0) : 1);
    float pointerY = 100;
    // The pointer moves before each frame, so the two untimed frames see it at 107 and 114.
    auto nextFrame = [&] {
        pointerY = pointerY > 500 ? 100 : pointerY + 7;
        launcher.pointer = {400, pointerY};
        frame(launcher, {900, 620}, 0.0f);
        benchmark::DoNotOptimize(ui.commands().data());
    };
    // Two frames run before anything is recorded; the texts are taken from the second one's
    // commands.
    nextFrame();
    nextFrame();
    const std::vector<ShownText> texts = shownTexts(ui.commands());
    // The reference differs for each screen, since it measures only the lines that this screen
    // showed.
    const double reference = qm::bench::secondsPerRound(
        [&] {
            float total = 0;
            for (const ShownText& shown : texts) total += atlas().measure(shown.text, shown.config).width;
            benchmark::DoNotOptimize(total);
        },
        20000);
    // Read after the untimed frames, so only allocations made by the timed loop count as later
    // ones.
    const size_t earlier = counting.allocations;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) nextFrame();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0 && reference > 0.0)
        state.counters["x_measure"] = spent.count() / static_cast<double>(state.iterations()) / reference;
    state.counters["later_allocations"] = static_cast<double>(counting.allocations - earlier);
    state.counters["commands"] = static_cast<double>(ui.commands().size());
}
// The range includes both ends, which gives four runs: the home screen and three tabs.
BENCHMARK(BM_LayoutLauncherScreen)->DenseRange(0, 3);

} // namespace
