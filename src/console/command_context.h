// What a command handler is given: the command, the running World, the
// application's side, the command word as typed, the argument tokens and the
// output text it writes whole lines into.
#pragma once

#include "console/command_table.h"
#include "console/shell.h"
#include "console/tokens.h"
#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {
struct World;
enum class BattlePhase : uint8_t;
enum class BattleActionKind : uint8_t;
}

namespace qm::console {

struct CommandContext {
    Command code;
    World& world;
    Shell& shell;
    std::string_view word;
    Tokens& tokens;
    std::string& out;
};

// The word of a battle phase: "player", "enemy", "counter", "won", "lost" or "appear".
std::string_view phaseWord(BattlePhase phase);

// The word of a pending battle action: "walk", "attack", "settle", "push" or "none".
std::string_view actionWord(BattleActionKind kind);

// "true" or "false".
std::string_view trueFalse(bool value);

// "usage: " + the form + a line feed.
void printUsage(std::string& out, std::string_view form);

// The handlers of the groups; each writes its lines and returns an error
// only for a failure the line reports as "error: " + its name.
Status runBattleCommand(CommandContext& context);
Status runHeroCommand(CommandContext& context);
Status runWorldCommand(CommandContext& context);
// The battle group's tile click, launch, hitfx, medicine and attack.
Status runStrikeCommand(CommandContext& context);

} // namespace qm::console
