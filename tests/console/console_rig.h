// A console over a small battle World for the command tests: an 8 × 6 grid,
// two heroes, two enemies (one two tiles wide), an explodable barrel and a
// fighter that leaves; the application's side is a record of its switches.
#pragma once

#include "battle/rules/turn_parts.h"
#include "console/console.h"
#include "console/executor.h"
#include "console/shell.h"
#include "core/battle_scene.h"
#include "platform/log.h"

#include <string>
#include <vector>

namespace qm::testing {

// Stands in for the application behind the console, so a test can run command lines against a
// small World and read back what they did. FakeShell keeps each switch as a plain field that a
// test presets or inspects, while ConsoleRig ties it to an input, a console and an executor. A
// line goes through the executor, which prints to the console and works on the World or the shell.
// Read the result as cut console lines with run() or as whole lines with printed(). Battle tests
// call startBattle() first, because the fighter helpers work on its grid and list.
class FakeShell final : public console::Shell {
public:
    // Null means no level is loaded; ConsoleRig points it at its own world, and a test sets it
    // back to null for that case.
    World* level = nullptr;
    bool mirror = false;
    console::UiStatus status;
    console::DebugLayers debugLayers;
    // Index 0 answers for mode 1 and index 1 for mode 2. The second map is absent at first, which
    // is why "show walk2" leaves that layer off.
    bool walkMaps[2] = {true, false};
    bool grid = true;
    bool perf = false;
    // Empty stands for no sound at all, which differs from 0.0, the muted state.
    std::optional<float> volume = 1.0f;
    // The fractions lie on either side of one half, so "scroll" must round to print 10,21.
    platform::FPoint viewScroll{10.4f, 20.6f};
    float viewZoom = 1.0f;
    int impulses = 0;
    int placements = 0;
    uint32_t ticks = 1;
    float scale = 1.0f;
    std::optional<std::string> previous;
    std::vector<std::string> requested;
    std::optional<console::ShadowStats> shadows;
    bool paused = false;
    std::vector<platform::FPoint> clicks;
    ui::PlayCursor playCursor;
    battle::StandInParts parts;

    World* world() override { return level; }
    bool mirrorToLog() const override { return mirror; }
    console::UiStatus uiStatus() const override { return status; }
    console::DebugLayers layers() const override { return debugLayers; }
    void setLayers(const console::DebugLayers& layers) override { debugLayers = layers; }
    // The range check comes first, so mode 0 or 3 answers false before the array is indexed with
    // mode - 1.
    bool hasWalkMap(uint8_t mode) const override { return mode >= 1 && mode <= 2 && walkMaps[mode - 1]; }
    bool hasBattleGrid() const override { return grid; }
    bool togglePerf() override { return perf = !perf; }
    std::optional<bool> toggleMute() override
    {
        if (!volume) return std::nullopt;
        *volume = *volume > 0.0f ? 0.0f : 1.0f;
        return *volume > 0.0f;
    }
    platform::FPoint scroll() const override { return viewScroll; }
    float zoom() const override { return viewZoom; }
    void impulseAll() override { ++impulses; }
    void placeHeroes() override { ++placements; }
    uint32_t ticksPerFrame() const override { return ticks; }
    void setTicksPerFrame(uint32_t value) override { ticks = value; }
    float modelScale() const override { return scale; }
    void setModelScale(float value) override { scale = value; }
    std::optional<std::string> previousLocation() const override { return previous; }
    void requestLevel(std::string_view name) override { requested.emplace_back(name); }
    std::optional<console::ShadowStats> shadowStats() const override { return shadows; }
    bool togglePause() override { return paused = !paused; }
    Result<bool> clickWorld(platform::FPoint point) override
    {
        clicks.push_back(point);
        return true;
    }
    ui::PlayCursor& cursor() override { return playCursor; }
    battle::TurnParts& turnParts() override { return parts; }
    std::optional<std::string> classicText(uint32_t id) const override
    {
        // One known id is enough to cover both outcomes: weapon 7 is listed as Pistol, weapon 8 as
        // "?".
        if (id == 7) return std::string("Pistol");
        return std::nullopt;
    }
};

class ConsoleRig {
public:
    // Members are built in this order, and the later ones bind to the earlier: world to scene,
    // console to input, executor to console and shell. Keep the order when adding members.
    BattleScene scene;
    World& world = scene.world;
    ui::ConsoleInput input;
    console::Console console{input};
    FakeShell shell;
    console::Executor executor{console, shell};

    ConsoleRig()
    {
        world.levelName = "arena";
        shell.level = &world;
        shell.status.levelName = "arena";
    }

    // The lines the line printed, its echo left out.
    std::vector<std::string> run(std::string_view line)
    {
        const size_t before = console.lineCount();
        (void)executor.runLine(line);
        std::vector<std::string> lines;
        // The echo sits at index before, so the output starts one later. After "clear" the count
        // is below that start and the result is empty. The indices hold as long as the console
        // drops no old lines.
        for (size_t i = before + 1; i < console.lineCount(); ++i) lines.emplace_back(console.line(i));
        return lines;
    }

    // The whole lines the line printed, before the console cut them: as the
    // log receives them.
    std::vector<std::string> printed(std::string_view line)
    {
        std::vector<std::string> lines;
        log::setSink(
            [&](std::string_view logged) {
                constexpr std::string_view kPrefix = "warning: console: ";
                // Other log output produced while the line runs is skipped.
                if (!logged.starts_with(kPrefix)) return;
                logged.remove_prefix(kPrefix.size());
                if (logged.ends_with('\n')) logged.remove_suffix(1);
                lines.emplace_back(logged);
            },
            false);
        shell.mirror = true;
        (void)executor.runLine(line);
        shell.mirror = false;
        // The sink refers to the local list, so it must be gone before this function returns.
        log::resetSink();
        return lines;
    }

    // The battle: traveller and ranger (heroes), rat and ogre (enemies, the
    // ogre two tiles wide), a barrel and a deserter that leaves.
    void startBattle()
    {
        scene.startBattle(8, 6);
        world.battle.phase = BattlePhase::Player;
        world.battle.turn = 2;
        // One entry for each of the 8 × 6 = 48 tiles.
        world.battle.fireMap.assign(48, 0);
        world.battle.gasMap.assign(48, 0);
        world.battle.walkBlocks.assign(48, 0);
        fighter("traveller", BattleSide::Hero, 1, 1, 30);
        fighter("ranger", BattleSide::Hero, 1, 3, 25);
        fighter("rat", BattleSide::Enemy, 5, 1, 1);
        // The order of these calls fixes the indices: traveller 0, ranger 1, rat 2, ogre 3, barrel
        // 4, deserter 5. The occupancy values and the tests' battle.selected rely on them.
        BattleFighter& ogre = fighter("ogre", BattleSide::Enemy, 5, 3, 40);
        ogre.footprint = 2;
        // Marks the ogre's whole square with its index 3. Cells are row * 8 + column, so tiles
        // (5,3) to (6,4) are cells 29, 30, 37 and 38.
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) world.battle.occupancy[size_t(3 + dy) * 8 + size_t(5 + dx)] = 3;
        fighter("barrel", BattleSide::Neutral, 3, 5, 5).explodable = 1;
        fighter("deserter", BattleSide::Enemy, 7, 0, 10);
    }

    // The fighter of the named object; the first for a name no fighter has.
    BattleFighter& named(std::string_view name)
    {
        // The comparison is exact, unlike the console's own name lookup, which accepts other
        // letter case.
        for (BattleFighter& fighter : world.battle.fighters)
            if (fighter.object->name == name) return fighter;
        // Needs at least one fighter, so call startBattle() before this.
        return world.battle.fighters.front();
    }

    BattleFighter& fighter(std::string_view name, BattleSide side, int32_t x, int32_t y, int32_t hp)
    {
        Object* object = scene.actor(name, {{"hp", Value::ofInt(hp)}, {"classic_id", Value::ofInt(100)}});
        return scene.fighter(*object, side, x, y);
    }
};

} // namespace qm::testing
