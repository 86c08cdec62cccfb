// The battle commands: reports of the fighters, the popups, the aim tiles
// and the AI's plan; tile hazards, states, the auto-play flag and the end of
// a battle at once.
#include "combat/ai/plan.h"
#include "console/battle_moves.h"
#include "console/command_context.h"
#include "console/object_lookup.h"
#include "core/camera/projection.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"

namespace qm::console {
namespace {

// A side other than the three named ones reads as civilian.
std::string_view sideName(BattleSide side)
{
    switch (side) {
    case BattleSide::Hero: return "hero";
    case BattleSide::Enemy: return "enemy";
    case BattleSide::Neutral: return "neutral";
    default: return "civilian";
    }
}

// The guard a command passes first; the text it prints when the battle is not running.
std::optional<std::string_view> guardOf(Command code)
{
    // The wording differs between groups of commands. A command not listed here gets no guard, so
    // runBattleCommand lets it through outside a battle as well.
    switch (code) {
    case Command::Fighters:
    case Command::Put:
    case Command::Spawn:
    case Command::Plan:
    case Command::Popups:
    case Command::Win:
    case Command::Lose:
    case Command::State:
    case Command::Fire:
    case Command::Gas: return "not in a battle";
    case Command::Explode:
    case Command::Push:
    case Command::Targets:
    case Command::Tile:
    case Command::Aim:
    case Command::Attack:
    case Command::Endturn:
    case Command::Auto: return "no battle";
    case Command::Defend: return "not in battle";
    default: return std::nullopt;
    }
}

// Writes one line for the battle as a whole, then one per fighter that has an object. Missing
// parts get plain substitutes: "-" for no weapon, 0 for the recharge or stance when there is no
// host to read it from.
void printFighters(CommandContext& context)
{
    World& world = context.world;
    const BattleState& battle = world.battle;
    std::string& out = context.out;
    out += text::cat("phase ", phaseWord(battle.phase), " pending ", actionWord(battle.action.kind), " over ",
                     battle.endTicks, " tick ", world.tickCounter, "\n");
    for (const BattleFighter& fighter : battle.fighters) {
        const Object* object = fighter.object;
        if (object == nullptr) continue;
        // The picture position is worked out afresh from the object's place in the world, so it
        // can be compared with the tile printed before it.
        const PicturePoint point = projection::projectObject(world, *object);
        const Host* host = object->host;
        out += text::cat(object->name, " ", sideName(fighter.side), " tile ", fighter.tile[0], ",", fighter.tile[1],
                         " bg ", wholeText(point.x), ",", wholeText(point.y), " id ",
                         objectVars::classicIdInt(*object), " hp ", objectVars::hpInt(*object), " rage ",
                         fighter.rageTurns, " sleep ", fighter.sleepTurns, " burn ", fighter.burnTurns, " gas ",
                         fighter.gasTurns, " frozen ", fighter.freezeTurns, " weapon ",
                         fighter.weapon != nullptr ? fighter.weapon->name : std::string_view{"-"}, " recharge ",
                         fighter.weapon != nullptr && fighter.weapon->host != nullptr
                             ? fighter.weapon->host->rechargeTurns
                             : 0,
                         " acted ", trueFalse(fighter.acted != 0), " stance ",
                         host != nullptr ? static_cast<uint32_t>(host->actor.animationSet) : 0u, " detached ",
                         trueFalse(host != nullptr && host->outOfBattle != 0), "\n");
    }
}

// Asks the AI what the named fighter would do and prints the answer; this function carries none of
// it out. A wrong name and an actor that is not in the battle get different replies, and both
// count as success. An error from the planner is passed on before anything is printed.
Status printPlan(CommandContext& context)
{
    World& world = context.world;
    Object* object = findActor(world, context.tokens.nextOrEmpty());
    if (object == nullptr) {
        printUsage(context.out, "plan <fighter>");
        return success();
    }
    const auto index = fighterIndex(world.battle, *object);
    if (!index) {
        context.out += "not a fighter\n";
        return success();
    }
    QM_TRY_ASSIGN(const ai::AiPlanResult plan, ai::plan(world.battle, world, *index));
    std::string& out = context.out;
    out += text::cat(object->name, ": score ", plan.score, ", weapon ",
                     plan.weapon != nullptr ? plan.weapon->name : std::string_view{"-"});
    if (plan.weapon != nullptr)
        out += text::cat(" at ", plan.aim[0], ",", plan.aim[1], " from step ", plan.strikeStep);
    out += ", path";
    // Both limits are needed: pathLength says how many steps are filled in, and the size of the
    // array keeps the index inside it.
    for (uint64_t i = 0; i < plan.pathLength && i < plan.path.size(); ++i)
        out += text::cat(" ", plan.path[i][0], ",", plan.path[i][1]);
    out += '\n';
    return success();
}

void printPopups(CommandContext& context)
{
    const auto& popups = context.world.battle.textEffects;
    context.out += text::cat("popups ", popups.size(), "\n");
    // The text is taken by its stored length, not up to a terminator.
    for (const TextEffect& popup : popups)
        context.out += text::cat("popup \"", std::string_view(popup.text.data(), popup.textLen), "\" delay ",
                                 popup.delay, " state ", static_cast<uint32_t>(popup.state), " v ",
                                 twoDecimals(popup.phase), " dy ", wholeText(popup.rise), "\n");
}

// Serves both fire and gas; the word typed chooses the map and the default number of turns. The
// coordinates are read before the optional turns, so the order of the tokens matters.
void setHazard(CommandContext& context)
{
    const auto x = intToken(context.tokens.next());
    const auto y = intToken(context.tokens.next());
    if (!x || !y) {
        printUsage(context.out, "fire <x> <y> [turns]");
        return;
    }
    const bool fire = text::equalsIgnoreCase(context.word, "fire");
    uint8_t turns = fire ? 3 : 1;
    // A third token that does not parse as a byte is ignored and the default of 3 or 1 stays.
    if (const auto token = context.tokens.next())
        if (const auto value = parseByte(*token)) turns = *value;
    BattleState& battle = context.world.battle;
    // The signs are tested before the casts, since a negative number turned unsigned would become
    // a huge one. A tile off the grid changes no map.
    if (*x >= 0 && *y >= 0 && static_cast<uint32_t>(*x) < battle.columns && static_cast<uint32_t>(*y) < battle.rows) {
        // Cells run row by row: with 10 columns, tile 3,2 is cell 23.
        const size_t cell = static_cast<size_t>(*y) * battle.columns + static_cast<size_t>(*x);
        std::pmr::vector<uint8_t>& map = fire ? battle.fireMap : battle.gasMap;
        // A hazard is never shortened: a cell with 5 turns left keeps 5 when 3 are asked for, and
        // one with 1 goes up to 3.
        if (cell < map.size()) map[cell] = std::max(map[cell], turns);
    }
    context.out += text::cat(context.word, " at ", *x, ",", *y, " for ", static_cast<uint32_t>(turns), "\n");
}

// Prints the aim tiles the battle holds at this moment without working them out again; with none,
// the line is empty.
void printTargets(CommandContext& context)
{
    for (const AttackTile& tile : context.world.battle.aimTiles)
        context.out += text::cat(tile.column, ",", tile.row, " ");
    context.out += '\n';
}

} // namespace

std::string_view actionWord(BattleActionKind kind)
{
    switch (kind) {
    case BattleActionKind::Walk: return "walk";
    case BattleActionKind::Attack: return "attack";
    case BattleActionKind::Settle: return "settle";
    case BattleActionKind::Push: return "push";
    default: return "none";
    }
}

std::string_view trueFalse(bool value) { return value ? "true" : "false"; }

// Phases without a case of their own, Appear among them, read as "appear".
std::string_view phaseWord(BattlePhase phase)
{
    switch (phase) {
    case BattlePhase::Player: return "player";
    case BattlePhase::Enemy: return "enemy";
    case BattlePhase::Counter: return "counter";
    case BattlePhase::Won: return "won";
    case BattlePhase::Lost: return "lost";
    default: return "appear";
    }
}

// Matches by the object's address, not its name, so two fighters with the same name stay apart.
// The index returned is the one the occupancy map stores in its cells.
std::optional<uint16_t> fighterIndex(const BattleState& battle, const Object& object)
{
    for (size_t i = 0; i < battle.fighters.size(); ++i)
        if (battle.fighters[i].object == &object) return static_cast<uint16_t>(i);
    return std::nullopt;
}

// Checks the guard once for the whole family, so the handlers below and those in runBattleMove do
// not test for a running battle themselves. Commands without a case here are handed on to
// runBattleMove.
Status runBattleCommand(CommandContext& context)
{
    if (const auto guard = guardOf(context.code); guard && context.world.battle.active == 0) {
        context.out += text::cat(*guard, "\n");
        return success();
    }
    switch (context.code) {
    case Command::Fighters: printFighters(context); return success();
    case Command::Plan: return printPlan(context);
    case Command::Popups: printPopups(context); return success();
    case Command::Fire:
    case Command::Gas: setHazard(context); return success();
    case Command::Targets: printTargets(context); return success();
    case Command::Auto: {
        uint8_t& autoHeroes = context.world.battle.autoHeroes;
        // Any nonzero value counts as on, so the flag comes out as exactly 0 or 1.
        autoHeroes = autoHeroes != 0 ? 0 : 1;
        context.out += text::cat("auto heroes ", autoHeroes != 0 ? "on" : "off", "\n");
        return success();
    }
    default: return runBattleMove(context);
    }
}

} // namespace qm::console
