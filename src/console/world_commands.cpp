// map, level, wait, the scene commands, call, click, fxstate and immunities;
// get, set and where are in object_commands.cpp.
#include "console/command_context.h"
#include "console/object_commands.h"
#include "console/object_lookup.h"
#include "console/safe_names.h"
#include "core/camera/projection.h"
#include "core/objects/call_by_name.h"
#include "core/world/battle_level.h"
#include "core/snapshots/level_snapshot.h"
#include "core/world/world.h"
#include "level/scenes/scriptlets.h"
#include "level/sim/world_tick.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

#include <array>

namespace qm::console {
namespace {

constexpr std::string_view kNoObject = "no object\n";

// The level line is printed each time; the lines after it appear only for what is under way: a
// battle, a scene, a camera move, a pending level, a selected hero with a host.
void printMap(CommandContext& context)
{
    World& world = context.world;
    std::string& out = context.out;
    out += text::cat("level ", world.levelName, battleLevel::isCombatLevel(world) ? " (battle)" : "", ", tick ",
                     world.tickCounter, "\n");
    if (world.battle.active != 0)
        out += text::cat("battle: phase ", phaseWord(world.battle.phase), ", turn ", world.battle.turn, "\n");
    const Scriptlet& scriptlet = world.play.scriptlet;
    if (scriptlet.active != 0)
        out += text::cat("scene ", scriptlet.name, " (command ", scriptlet.nextCommand, "/",
                         scriptlet.commands.size(), ")\n");
    const CameraRequests::Move& move = world.play.camera.move;
    // A move that carries no zoom of its own is shown as 1.00.
    if (move.pending != 0)
        out += text::cat("camera: DOLLY pending (zoom ", twoDecimals(move.withZoom != 0 ? move.zoom : 1.0f), ")\n");
    if (!world.switchTarget.empty()) out += text::cat("pending level ", world.switchTarget, "\n");
    if (Object* hero = selectedHero(world)) {
        const PicturePoint point = projection::projectObject(world, *hero);
        out += text::cat("hero ", hero->name, ": bg ", wholeText(point.x), ",", wholeText(point.y), ", floor ",
                         hero->host->actor.onBattleFloor != 0 ? "1" : "0", "\n");
    }
}

Status goToLevel(CommandContext& context)
{
    const auto name = context.tokens.next();
    if (!name) {
        context.out += text::cat("level ", context.world.levelName, "\n");
        printUsage(context.out, "level <name>");
        return success();
    }
    // Checked before it is stored, so a refused name leaves an earlier pending level in place.
    if (!levelNameSafe(*name)) return Error::NotFound;
    // Only the request is stored; the level does not change inside this command. printMap shows
    // the name as pending while it is set, and a second `level` replaces the first.
    context.world.switchTarget.assign(*name);
    context.out += text::cat("going to ", *name, "\n");
    return success();
}

Status waitTicks(CommandContext& context)
{
    const auto count = unsignedToken(context.tokens.next());
    if (!count) {
        printUsage(context.out, "wait <ticks>");
        return success();
    }
    // The ticks run here, one after the other, before the command returns. The first one that
    // fails ends the command without the closing line; a count of 0 runs none and prints "0
    // ticks".
    for (uint32_t i = 0; i < *count; ++i) QM_TRY(level::tick(context.world));
    context.out += text::cat(*count, " ticks\n");
    return success();
}

// Leaves the running scene, the queue and the screen state to startScriptlet; playScene is the
// form that clears them first.
Status startScene(CommandContext& context)
{
    const auto name = context.tokens.next();
    if (!name) {
        printUsage(context.out, "scene <name>");
        return success();
    }
    if (!sceneNameSafe(*name)) return Error::NotFound;
    QM_TRY(scene::startScriptlet(context.world, *name));
    context.out += text::cat("scene ", *name, "\n");
    return success();
}

// Starts a scene in place of what the level has going: lets the level run briefly, drops its
// scenes and pending switch, puts the heroes back in a usual state, then starts the named one.
Status playScene(CommandContext& context)
{
    const auto name = context.tokens.next();
    if (!name) {
        printUsage(context.out, "playscene <name>");
        return success();
    }
    if (!sceneNameSafe(*name)) return Error::NotFound;
    World& world = context.world;
    // The ticks come before the resets so that what the level starts in them is dropped as well;
    // the other way round they could fill the cleared state again.
    for (int i = 0; i < 3; ++i) QM_TRY(level::tick(world));
    world.play.scriptlet = Scriptlet{};
    world.scene.scriptletQueue.clear();
    world.play.screen.fadeTarget = 0.0f;
    world.play.screen.panorama = 0;
    world.flags.interfaceOff = 0;
    // A level switch still pending would otherwise remain requested while the new scene plays.
    world.switchTarget.clear();
    const bool battleLevel = battleLevel::isCombatLevel(world);
    for (Object* object : world.runtime.objects) {
        // The object list can hold null entries and objects without a host; of the rest only
        // heroes are touched.
        if (object == nullptr || object->host == nullptr || object->host->hero == 0) continue;
        uint8_t& state = object->host->actorState;
        // States 0, 1, 7 and 8 are kept, and other values are replaced by the level's default: a
        // hero in state 3 goes to 7 on a combat level and to 0 elsewhere. `state` is a reference,
        // so the host itself changes.
        if (state != 0 && state != 1 && state != 7 && state != 8) state = battleLevel ? 7 : 0;
    }
    QM_TRY(scene::startScriptlet(world, *name));
    context.out += text::cat("scene ", *name, " (the level's own dropped)\n");
    return success();
}

void skipScene(CommandContext& context)
{
    Scriptlet& scriptlet = context.world.play.scriptlet;
    // A request already made also refuses, so a second skip of the same scene prints "cannot skip"
    // while the flag stands.
    if (scriptlet.active == 0 || scriptlet.noSkip != 0 || scriptlet.skipRequested != 0) {
        context.out += "cannot skip\n";
        return;
    }
    // Only a flag is set here; the scene remains active when this function returns.
    scriptlet.skipRequested = 1;
    DialogState& dialog = context.world.play.dialog;
    // The shown line is taken away at once, so it does not stay on screen for a scene being
    // skipped.
    dialog.line = ShownLine{};
    dialog.lineShowing = 0;
    // Waits of kinds 1 to 4 are ended now; other kinds are left as they are.
    if (scriptlet.waitKind >= 1 && scriptlet.waitKind <= 4) scriptlet.clearWait();
    context.out += "scene skipped\n";
}

void skipLine(CommandContext& context)
{
    DialogState& dialog = context.world.play.dialog;
    if (dialog.line.showing == 0 || dialog.lineShowing == 0) {
        context.out += "no line\n";
        return;
    }
    // Turns the page while there is one left and otherwise ends the line: with 3 pages, two skips
    // go from page 0 to page 2 and the third ends it. A page count of 0 counts as being on the
    // last page.
    if (dialog.text.currentPage + 1 < dialog.text.pageCount) {
        ++dialog.text.currentPage;
        // The new page starts its own time from zero instead of going on with that of the page
        // before.
        dialog.text.elapsed = 0.0;
    } else {
        dialog.lineShowing = 0;
    }
    context.out += "line skipped\n";
}

Status callFunction(CommandContext& context)
{
    Object* object = findHosted(context.world, context.tokens.nextOrEmpty());
    if (object == nullptr) {
        context.out += kNoObject;
        return success();
    }
    const auto function = context.tokens.next();
    if (!function) {
        printUsage(context.out, "call <obj> <func> [args...]");
        return success();
    }
    std::array<Value, 4> args{};
    size_t count = 0;
    // Takes at most four arguments; words beyond them are left unread.
    while (count < args.size()) {
        const auto token = context.tokens.next();
        if (!token) break;
        const auto number = parseInt(*token);
        // A word that reads as a whole number is passed as an integer, anything else as a string:
        // 12 is an integer, 1.5 a string.
        args[count++] = number ? Value::ofInt(*number) : Value::ofString(*token);
    }
    const CallResult result =
        world::callByName(context.world.runtime, *object, *function, std::span<const Value>(args.data(), count));
    // A failing call returns its error, while a function the object does not have is only reported
    // in the printed line.
    if (result.error != Error::None) return result.error;
    context.out += text::cat(object->name, ".", *function, ": ", result.answered ? "ok" : "no such function", "\n");
    return success();
}

Status clickWorld(CommandContext& context)
{
    const auto x = floatToken(context.tokens.next());
    const auto y = floatToken(context.tokens.next());
    if (!x || !y) {
        printUsage(context.out, "click <x> <y>");
        return success();
    }
    // The click gets the coordinates with their fractions; only the reply rounds them, so 2.5 is
    // used as it is and printed as 3.
    QM_TRY_ASSIGN(const bool taken, context.shell.clickWorld({*x, *y}));
    context.out += text::cat("click ", wholeText(*x), ",", wholeText(*y), ": ", taken ? "ok" : "ignored", "\n");
    return success();
}

void startShock(World& world, ActorState& actor)
{
    tunables::Lookup& values = world.rules.tunables();
    const int32_t timeout = tunables::readIntLow32(values, "attack_shocker_shocked_timeout", 30);
    const float range = tunables::readFloat(values, "attack_shocker_light_range", 600.0f);
    const float level = tunables::readFloat(values, "attack_shocker_light_level", 500.0f);
    // Modes 2 and 3 are those setEffectState sets for appear and vanish; a shock does not replace
    // them.
    if (actor.fadeMode == 2 || actor.fadeMode == 3) return;
    actor.fadeMode = 1;
    // The counter is unsigned, so a timeout below 1 becomes 0; casting -1 directly would give
    // 4294967295.
    actor.fadeCounter = timeout < 1 ? 0 : static_cast<uint32_t>(timeout);
    actor.shockLightRange = range;
    actor.shockLightLevel = level;
}

void setEffectState(CommandContext& context)
{
    Object* object = findHosted(context.world, context.tokens.nextOrEmpty());
    if (object == nullptr) {
        context.out += kNoObject;
        return;
    }
    ActorState& actor = object->host->actor;
    const std::string_view mode = context.tokens.nextOrEmpty();
    // "appear" and "shock" match in any letter case, "vanish" and "alpha" only in lower case.
    if (text::equalsIgnoreCase(mode, "appear") || mode == "vanish") {
        const bool appear = mode.size() == 6 && text::equalsIgnoreCase(mode, "appear");
        // Both fades start from the same counter and alpha; the mode and the sound are what tell
        // them apart.
        actor.fadeCounter = 0;
        actor.fadeAlpha = 255;
        actor.fadeMode = appear ? 2 : 3;
        actor.fadeSound = appear ? "in_fadein" : "in_fadeout";
    } else if (text::equalsIgnoreCase(mode, "shock")) {
        startShock(context.world, actor);
    } else if (mode == "alpha") {
        // A missing word, a word that is no number and a number too large for a byte all give 255:
        // `alpha 300` sets 255.
        actor.fadeAlpha = parseByte(context.tokens.next().value_or("255")).value_or(255);
    } else {
        printUsage(context.out, "fxstate <object> shock|appear|vanish|alpha N");
        return;
    }
    context.out += text::cat(object->name, ": ", mode, "\n");
}

// Bits 1 to 9 of every monster kind's cell: all its immunities seen.
void revealImmunities(World& world)
{
    std::array<uint16_t, rules::kFlagRowCells>& cells = world.sharedBattleBlock->rowFlags.rowCells;
    // 0x03FE has bits 1 to 9 set and bit 0 clear. The value is stored, not combined with the old
    // one, so the other bits of these cells become 0. The smaller of the two counts keeps the fill
    // inside the array.
    std::fill_n(cells.begin(), std::min<size_t>(kImmunityCells, cells.size()), uint16_t{0x03FE});
}

} // namespace

// Handlers that cannot fail return nothing and are followed by success(); the others pass their
// status on. A code without a case does nothing and also succeeds.
Status runWorldCommand(CommandContext& context)
{
    switch (context.code) {
    case Command::Map:
    case Command::Whereami: printMap(context); return success();
    case Command::Level: return goToLevel(context);
    case Command::Wait: return waitTicks(context);
    case Command::Scene: return startScene(context);
    case Command::Playscene: return playScene(context);
    case Command::Skipscene: skipScene(context); return success();
    case Command::Skip: skipLine(context); return success();
    case Command::Call: return callFunction(context);
    case Command::Click: return clickWorld(context);
    case Command::Morph: return startMorph(context);
    case Command::Fxstate: setEffectState(context); return success();
    case Command::Immunities:
        revealImmunities(context.world);
        context.out += "all immunities revealed\n";
        return success();
    case Command::Get:
    case Command::Set: return getOrSet(context);
    case Command::Where: printWhere(context); return success();
    default: return success();
    }
}

} // namespace qm::console
