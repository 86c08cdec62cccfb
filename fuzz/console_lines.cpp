// Arbitrary console lines through the executor against the fixture writer's
// arena: an 8 × 6 grid, two heroes, two enemies (one two tiles wide), an
// explodable barrel and a fighter that leaves, made from its class files. The input is split into lines
// at line feeds, and each runs in turn; nothing may crash. Lines that run
// world ticks (wait, playscene) are left out: their count is the fuzzer's
// to choose and would only measure the tick.
#include "battle/rules/turn_parts.h"
#include "console/console.h"
#include "console/executor.h"
#include "console/shell.h"
#include "console/tokens.h"
#include "core/world/world.h"
#include "fixtures/console_arena_world.h"
#include "platform/log.h"
#include "platform/text.h"

#include <cstdlib>
#include <string_view>

namespace {

using namespace qm;

class QuietShell final : public console::Shell {
public:
    World* level = nullptr;
    console::DebugLayers debugLayers;
    uint32_t ticks = 1;
    float scale = 1.0f;
    bool perf = false;
    bool paused = false;

    World* world() override { return level; }
    bool mirrorToLog() const override { return false; }
    console::UiStatus uiStatus() const override { return {}; }
    console::DebugLayers layers() const override { return debugLayers; }
    void setLayers(const console::DebugLayers& layers) override { debugLayers = layers; }
    bool hasWalkMap(uint8_t mode) const override { return mode == 1; }
    bool hasBattleGrid() const override { return true; }
    bool togglePerf() override { return perf = !perf; }
    std::optional<bool> toggleMute() override { return std::nullopt; }
    platform::FPoint scroll() const override { return {}; }
    float zoom() const override { return 1.0f; }
    void impulseAll() override {}
    void placeHeroes() override {}
    uint32_t ticksPerFrame() const override { return ticks; }
    void setTicksPerFrame(uint32_t value) override { ticks = value; }
    float modelScale() const override { return scale; }
    void setModelScale(float value) override { scale = value; }
    std::optional<std::string> previousLocation() const override { return std::string("L01"); }
    void requestLevel(std::string_view) override {}
    std::optional<console::ShadowStats> shadowStats() const override { return std::nullopt; }
    bool togglePause() override { return paused = !paused; }
    Result<bool> clickWorld(platform::FPoint) override { return false; }
    ui::PlayCursor& cursor() override { return playCursor; }
    battle::TurnParts& turnParts() override { return parts; }
    std::optional<std::string> classicText(uint32_t) const override { return std::nullopt; }

    ui::PlayCursor playCursor;
    battle::StandInParts parts;
};

bool runsTicks(std::string_view line)
{
    const std::string_view word = console::splitWord(line).word;
    return text::equalsIgnoreCase(word, "wait") || text::equalsIgnoreCase(word, "playscene");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = (log::setLevel(0), true);
    (void)quiet;
    fixtures::ConsoleArena arena;
    if (!arena.made.ok()) std::abort();
    QuietShell shell;
    shell.level = arena.world;
    ui::ConsoleInput input;
    console::Console record(input);
    console::Executor executor(record, shell);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!runsTicks(line)) (void)executor.runLine(line);
    }
    // Half the lines again without a level.
    shell.level = nullptr;
    (void)executor.runLine(std::string_view(reinterpret_cast<const char*>(data), size / 2));
    return 0;
}
