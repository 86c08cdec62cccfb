// Arbitrary console lines through the executor against a small battle
// World: an 8 × 6 grid, two heroes, two enemies (one two tiles wide), an
// explodable barrel and a fighter that leaves. The input is split into lines
// at line feeds, and each runs in turn; nothing may crash. Lines that run
// world ticks (wait, playscene) are left out: their count is the fuzzer's
// to choose and would only measure the tick.
#include "battle/rules/turn_parts.h"
#include "console/console.h"
#include "console/executor.h"
#include "console/shell.h"
#include "console/tokens.h"
#include "core/classes/world_objects.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/names.h"

#include <memory_resource>
#include <string_view>

namespace {

using namespace qm;

// Feeds text to a console Executor whose surroundings are made anew for each input: an Arena
// holding the world and this shell, through which the world is reached. The settings are plain
// fields, so what one line sets a later line can read back, while other calls give fixed answers
// or do nothing. The entry point drops lines that runsTicks recognises and runs the rest in order
// on the same battle. Then it takes the world away and passes the first half of the bytes in a
// single call.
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
    // Answers yes for one mode and no for the others, so both outcomes can be met.
    bool hasWalkMap(uint8_t mode) const override { return mode == 1; }
    bool hasBattleGrid() const override { return true; }
    // The assignment inside the return flips the flag and reports the new state, so the first call
    // gives true; togglePause works the same way.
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

    // cursor() and turnParts() hand out references to these two, so they have to live as long as
    // the shell.
    ui::PlayCursor playCursor;
    battle::StandInParts parts;
};

// Console lines may change the battle, so an input gets its own Arena instead of a shared one.
// rules stands before world, which is constructed from it.
struct Arena {
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};

    // Gives the object a class of its own name and three variables, one each of int, float and
    // string.
    Object* make(std::string_view name, int32_t hp)
    {
        ClassRecord record;
        record.initForExtension("");
        record.kind = HostKind::Actor;
        Class* cls = *world.runtime.makeClass(name, nullptr);
        Object* object = *world::createObject(world, name, cls, record);
        (void)object->putVar(world.runtime.worldArena(), "hp", VarSlot{Value::ofInt(hp), TypeKind::Int});
        (void)object->putVar(world.runtime.worldArena(), "mood", VarSlot{Value::ofFloat(0.5f), TypeKind::Float});
        (void)object->putVar(world.runtime.worldArena(), "title", VarSlot{Value::ofString("x"), TypeKind::String});
        return object;
    }

    // Appends a fighter and writes its index into the cells it covers, with (x, y) as the lowest
    // column and row. Nothing checks bounds, so the footprint must fit the grid: the ogre at (5,
    // 3) with footprint 2 covers cells 29, 30, 37 and 38.
    void fighter(std::string_view name, BattleSide side, int32_t x, int32_t y, uint32_t footprint, int32_t hp)
    {
        BattleState& battle = world.battle;
        BattleFighter fighter;
        fighter.object = make(name, hp);
        fighter.side = side;
        fighter.tile = {x, y};
        fighter.footprint = footprint;
        fighter.explodable = name == "barrel" ? 1 : 0;
        const auto index = static_cast<uint16_t>(battle.fighters.size());
        battle.fighters.push_back(fighter);
        for (uint32_t dy = 0; dy < footprint; ++dy)
            for (uint32_t dx = 0; dx < footprint; ++dx)
                battle.occupancy[(static_cast<size_t>(y) + dy) * battle.columns + static_cast<size_t>(x) + dx] = index;
    }

    // The maps need their 8 × 6 = 48 cells before the first fighter() call, which writes into
    // occupancy without resizing it. The order of the calls sets the indices, from traveller at 0
    // to deserter at 5.
    Arena()
    {
        world.levelName = "arena";
        BattleState& battle = world.battle;
        battle.columns = 8;
        battle.rows = 6;
        battle.occupancy.assign(48, 0xFFFF);
        battle.walkBlocks.assign(48, 0);
        battle.fireMap.assign(48, 0);
        battle.gasMap.assign(48, 0);
        battle.phase = BattlePhase::Player;
        battle.active = 1;
        fighter("traveller", BattleSide::Hero, 1, 1, 1, 30);
        fighter("ranger", BattleSide::Hero, 1, 3, 1, 25);
        fighter("rat", BattleSide::Enemy, 5, 1, 1, 1);
        fighter("ogre", BattleSide::Enemy, 5, 3, 2, 40);
        fighter("barrel", BattleSide::Neutral, 3, 5, 1, 5);
        fighter("deserter", BattleSide::Enemy, 7, 0, 1, 10);
    }
};

// Compares the whole first word and ignores case: "WAIT 5" is dropped, while "waiting" is not.
bool runsTicks(std::string_view line)
{
    const std::string_view word = console::splitWord(line).word;
    return text::equalsIgnoreCase(word, "wait") || text::equalsIgnoreCase(word, "playscene");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The static initialiser lowers the log level once per process; the comma expression just
    // gives the variable a value.
    static const bool quiet = (log::setLevel(0), true);
    (void)quiet;
    Arena arena;
    QuietShell shell;
    shell.level = &arena.world;
    ui::ConsoleInput input;
    console::Console record(input);
    console::Executor executor(record, shell);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // Without the npos test the last line would never be consumed: npos + 1 wraps to 0, and
        // substr(0) would return the same text again. The executor is kept between lines, so its
        // state carries over.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!runsTicks(line)) (void)executor.runLine(line);
    }
    // Half the lines again without a level.
    shell.level = nullptr;
    (void)executor.runLine(std::string_view(reinterpret_cast<const char*>(data), size / 2));
    return 0;
}
