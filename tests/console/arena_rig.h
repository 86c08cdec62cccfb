// A console over the fixture writer's arena: the battle World made from its
// class files and grid, the application's side a record of its switches
// whose classic texts are the arena's string table.
#pragma once

#include "console_rig.h"

#include "fixtures/console_arena_world.h"
#include "loaders/texts/string_table.h"

#include <gtest/gtest.h>

namespace qm::testing {

class ArenaShell final : public FakeShell {
public:
    std::string table = fixtures::arenaStringTable();
    texts::IdTextMap texts = texts::parseKeyValues(table).valueOr(texts::IdTextMap{});

    std::optional<std::string> classicText(uint32_t id) const override
    {
        const auto found = texts.find(id);
        if (found == texts.end()) return std::nullopt;
        return std::string(found->second);
    }
};

class ArenaRig {
public:
    fixtures::ConsoleArena arena;
    World& world = *arena.world;
    ui::ConsoleInput input;
    console::Console console{input};
    ArenaShell shell;
    console::Executor executor{console, shell};

    explicit ArenaRig(bool battle = true) : arena(battle)
    {
        EXPECT_TRUE(arena.made.ok()) << errorName(arena.made.error());
        shell.level = &world;
        shell.status.levelName = fixtures::kArenaLevel;
    }

    // The whole lines the line printed, as the log receives them.
    std::vector<std::string> printed(std::string_view line) { return printedLines(executor, shell, line); }

    BattleFighter& named(std::string_view name)
    {
        for (BattleFighter& fighter : world.battle.fighters)
            if (fighter.object->name == name) return fighter;
        return world.battle.fighters.front();
    }
};

} // namespace qm::testing
