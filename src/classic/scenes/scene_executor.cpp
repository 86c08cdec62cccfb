/*
 * Carries out one scriptlet command by changing World state, queueing requests or starting a wait
 * on the scriptlet. runCommand finds the table name, fills in hero placeholders and then sends the
 * command either to runSceneLevel here or to the actor service. Sounds, videos, camera moves and
 * level changes are left as requests in the World rather than performed on the spot. Dialog
 * commands share state through the scriptlet: DIALOG_INIT has to load the lines before
 * DIALOG_DISPLAY can show one.
 */
#include "classic/scenes/scene_executor.h"

#include "classic/scenes/scene_args.h"
#include "classic/scenes/scene_commands.h"
#include "core/classes/leading_float.h"
#include "core/classes/load_problems.h"
#include "core/camera/named_list.h"
#include "loaders/texts/dialog.h"
#include "loaders/store/safe_path.h"
#include "platform/checked.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"
#include "script/values/arena.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace qm::classic {
namespace {

inline constexpr size_t kPlaceholderArgs = 8;
// A third of a second at the 30 ticks per second that scene calls are converted with.
inline constexpr uint32_t kFadeTicks = 10;

using Args = SceneArgs;

// The command's arguments with the hero placeholders filled in (only for
// commands of at most eight arguments, as the classic engine does).
std::vector<qm::SceneArg> readArgs(const World& world, const ScriptletCommand& command)
{
    std::vector<qm::SceneArg> args;
    args.reserve(command.args.size());
    const bool fill = command.args.size() <= kPlaceholderArgs;
    for (const ScriptletArg& arg : command.args) {
        // The text is a view into the command, or into the World's hero name once a placeholder is
        // filled in, so whatever outlives the command must copy it.
        qm::SceneArg out{arg.number, arg.text, arg.kind == ScriptletArgKind::Number};
        if (fill && !out.isNumber) {
            if (text::equalsIgnoreCase(out.text, kHeroSelected))
                out.text = world.selectedHero;
            else if (text::equalsIgnoreCase(out.text, kLastActionHero))
                out.text = world.scene.lastActingHero;
        }
        args.push_back(out);
    }
    return args;
}

// A scriptlet holds one wait at a time. The old one is cleared before the new fields are set, so a
// tick count or object from an earlier command does not linger.
void startWait(Scriptlet& scriptlet, SceneWait kind, uint32_t ticks = 0, Object* object = nullptr)
{
    scriptlet.clearWait();
    scriptlet.waitKind = static_cast<uint8_t>(kind);
    scriptlet.waitTicks = ticks;
    scriptlet.waitObject = object;
}

// Negative values are cut to 0 before the cast; otherwise a delay of -1 would turn into 4294967295
// ticks.
uint32_t nonNegative(int32_t value) { return value < 0 ? 0u : static_cast<uint32_t>(value); }


// A name that later becomes a file name: refused names are reported and
// queue nothing.
bool acceptName(const Scriptlet& scriptlet, std::string_view command, std::string_view name, bool singleSegment)
{
    // Level names have to pass as a single segment, while sound, music, video and voice names go
    // through the path check. Callers answer a refusal with success, so the scene carries on
    // without the request.
    const bool accepted = singleSegment ? SafePath::checkName(name).ok() : SafePath::check(name).ok();
    if (!accepted) {
        log::warn(text::cat("scriptlet ", scriptlet.name, ": ", command, " ", name, ": ", errorName(Error::NotFound)));
    }
    return accepted;
}

// Copies a name into the World's string arena so that a queue entry does not depend on the command
// or on a hero name that may change. Empty text takes no arena space.
Result<std::string_view> keep(World& world, std::string_view text)
{
    if (text.empty()) return std::string_view{};
    return arena::copyText(world.stringArena, text);
}

// Once a skip is requested the lines loaded earlier stay as they are. When loading fails, the
// lines are emptied and dialogLoaded drops to 0, which turns later DIALOG_DISPLAY commands into
// no-ops instead of stopping the scene.
Status dialogInit(World& world, Scriptlet& scriptlet, const Args& args)
{
    if (scriptlet.skipRequested != 0) return success();
    scriptlet.dialogName = args.text(1);
    Result<std::span<const DialogLine>> lines = world.sceneServices.dialogs->lines(world, scriptlet.dialogName);
    if (!lines.ok()) {
        warnDialog(scriptlet.dialogName, lines.error());
        scriptlet.dialogLines = {};
        scriptlet.dialogLoaded = 0;
        return success();
    }
    scriptlet.dialogLines = *lines;
    scriptlet.dialogLoaded = 1;
    return success();
}

Status dialogDisplay(World& world, Scriptlet& scriptlet, const Args& args)
{
    if (scriptlet.skipRequested != 0 || scriptlet.dialogLoaded != 1) return success();
    const uint32_t index = nonNegative(args.integer(0));
    if (index >= scriptlet.dialogLines.size()) return success();
    const DialogLine& line = scriptlet.dialogLines[index];
    DialogState& dialog = world.play.dialog;
    dialog.line = {line.label, line.text, 1};
    // Camera coordinates from the line are used just for a scriptlet named "dialog"; other
    // scriptlets reset them, so a position from an earlier line does not stay in force.
    if (scriptlet.name == "dialog")
        dialog.camera = {line.cameraX, line.cameraY, line.camera ? 1u : 0u};
    else
        dialog.camera = {};
    DialogService& service = *world.sceneServices.dialogs;
    service.layout(world, dialog.text, line.text);
    dialog.lineShowing = 1;
    const auto length = static_cast<uint32_t>(line.text.size());
    // Two ticks per byte of text, at least 60, divided by 30 to give seconds: 20 bytes last 2
    // seconds and 90 bytes last 6. The doubling is done in 64 bits so that it cannot overflow.
    service.timeLines(dialog.text, length, static_cast<float>(std::max<uint64_t>(60, uint64_t{2} * length)) / 30.0f);
    // A line of three dots is a pause: it is timed again at 2 seconds, however many spaces pad it,
    // and needs no voice, so none is looked for or reported.
    if (text::trim(line.text, " ") == "...") {
        service.timeLines(dialog.text, length, 2.0f);
    } else if (line.voice.empty()) {
        // The classic engine stops the game here; the line is shown and timed without a voice.
        log::warn(text::cat("dialog ", scriptlet.dialogName, ": line ", index, " has no voice"));
    } else if (acceptName(scriptlet, "DIALOG_DISPLAY", line.voice, false)) {
        QM_TRY_ASSIGN(const std::string_view voice, keep(world, line.voice));
        world.play.voices.push_back(voice);
    }
    // Reached with or without a voice, so a silent line holds the scene as well.
    startWait(scriptlet, SceneWait::DialogLine);
    return success();
}

// A first argument that is not a number leaves the camera request untouched. Percentages are held
// to 100..200 and become factors: 150 gives 1.5, 90 gives 1.0 and 250 gives 2.0.
Status zoom(World& world, const Args& args)
{
    if (!args.isNumber(0)) return success();
    CameraRequests::Zoom& request = world.play.camera.zoom;
    request.pending = 1;
    request.zoom = static_cast<float>(std::clamp(args.integer(0), 100, 200)) / 100.0f;
    // Just a numeric second argument makes the zoom timed; text there counts as none, and the
    // duration is then 0.
    request.timed = args.isNumber(1) ? 1 : 0;
    request.duration = request.timed != 0 ? static_cast<float>(args.integer(1)) : 0.0f;
    return success();
}

// The target is one of the scriptlet's own named points; an unknown name makes no request, so an
// earlier pending move stays.
Status dolly(World& world, const Scriptlet& scriptlet, const Args& args)
{
    const ScriptletPoint* point = list::findNamed32(scriptlet.points, args.text(0));
    if (point == nullptr) return success();
    CameraRequests::Move& request = world.play.camera.move;
    request.pending = 1;
    request.x = point->x;
    request.y = point->y;
    request.duration = args.number(1);
    // Presence alone decides here, so a text argument also asks for a zoom, by its leading number.
    // Unlike ZOOM, the fraction is kept: 150.5 gives 1.505.
    request.withZoom = args.has(2) ? 1 : 0;
    request.zoom = request.withZoom != 0 ? std::clamp(args.number(2), 100.0f, 200.0f) / 100.0f : 0.0f;
    return success();
}

Status queueSound(World& world, const Scriptlet& scriptlet, std::string_view command, std::string_view name)
{
    if (!acceptName(scriptlet, command, name, false)) return success();
    // Copied: a hero placeholder makes the name the World's hero name, which
    // may change before the mixer takes the queue.
    QM_TRY_ASSIGN(name, keep(world, name));
    return catchOutOfMemory([&]() -> Status {
        // Any command name other than SOUND goes to the music queue, so a new caller has to pass
        // its own name with that in mind.
        if (command == "SOUND")
            world.sound.sounds.push_back(SoundRequest{name});
        else
            world.sound.music.push_back(MusicRequest{name, 0});
        return success();
    });
}

Status playVideo(World& world, const Scriptlet& scriptlet, const Args& args)
{
    if (!acceptName(scriptlet, "PLAYAVI", args.text(0), false)) return success();
    QM_TRY_ASSIGN(const std::string_view name, keep(world, args.text(0)));
    return catchOutOfMemory([&]() -> Status {
        world.sound.videos.push_back(VideoRequest{name, args.integer(1), args.integer(2), args.flag(3) ? uint8_t{1} : uint8_t{0}});
        return success();
    });
}

Status loadLevel(World& world, Scriptlet& scriptlet, const Args& args)
{
    world.play.sceneMusic = 0;
    if (!acceptName(scriptlet, "LOADLEVEL", args.text(0), true)) return success();
    QM_TRY(catchOutOfMemory([&]() -> Status {
        world.switchTarget.assign(args.text(0));
        return success();
    }));
    // Holds the scriptlet so that later commands do not run against the level being left. A
    // refused name returns earlier and starts no hold.
    startWait(scriptlet, SceneWait::Hold);
    return success();
}

Status setWalkable(World& world, const Args& args, bool allowed)
{
    return world.sceneServices.walkAreas->setAreaWalkable(world, args.text(0), allowed, args.integer(1));
}

// Names are compared exactly, so the caller must pass the table's spelling and not the
// scriptlet's. A branch that starts no wait lets the scriptlet go on at once.
Status runSceneLevel(World& world, Scriptlet& scriptlet, std::string_view name, const Args& args)
{
    ScreenState& screen = world.play.screen;
    CameraRequests& camera = world.play.camera;
    if (name == "DELAY") {
        startWait(scriptlet, SceneWait::Ticks, nonNegative(args.integer(0)));
    } else if (name == "WAITFORACTOR" || name == "WAITFORANIMATION") {
        // When no such object exists no wait is started, since there would be nothing to end it.
        if (Object* object = world.runtime.findObject(args.text(0)))
            startWait(scriptlet, name == "WAITFORACTOR" ? SceneWait::Actor : SceneWait::Animation, 0, object);
    } else if (name == "NO_SKIP") {
        scriptlet.noSkip = 1;
    } else if (name == "ADDONSCRIPTLET") {
        if (!args.isText(0)) return success();
        QM_TRY_ASSIGN(world.play.pendingName, keep(world, args.text(0)));
    } else if (name == "LOADLEVEL") {
        return loadLevel(world, scriptlet, args);
    } else if (name == "PREVLEVEL") {
        world.play.sceneMusic = 0;
        screen.returnRequest = 1;
        startWait(scriptlet, SceneWait::Hold);
    } else if (name == "FADE_IN" || name == "FADE_OUT") {
        screen.fadeTarget = name == "FADE_IN" ? 0.0f : 1.0f;
        startWait(scriptlet, SceneWait::Ticks, kFadeTicks);
    } else if (name == "FADE_BLACK") {
        // Level and target are set together, so the screen is black at once with no fade to wait
        // for, unlike FADE_OUT, which moves the target alone.
        screen.fadeLevel = screen.fadeTarget = 1.0f;
    } else if (name == "PANORAMA_ON") {
        screen.panorama = 1;
        screen.panoramaOffset = core::panoramaHeight(world.rules.tunables());
    } else if (name == "PANORAMA_OFF") {
        // With no panorama showing there is nothing to wait for. A skipped scene drops it at once;
        // otherwise the flag stays set here and the scriptlet waits.
        if (screen.panorama == 0) return success();
        if (scriptlet.skipRequested == 1)
            screen.panorama = 0;
        else
            startWait(scriptlet, SceneWait::Panorama);
    } else if (name == "SIGNATURE_ON") {
        screen.signature = 1;
        screen.signatureId = nonNegative(args.integer(0));
        screen.signatureStartTick = world.tickCounter;
    } else if (name == "SIGNATURE_OFF") {
        screen.signature = 0;
        screen.signatureId = 0;
        screen.signatureStartTick = 0;
    } else if (name == "AUTOCAMERA_ON" || name == "AUTOCAMERA_OFF") {
        camera.follow = name == "AUTOCAMERA_ON" ? 1 : 0;
    } else if (name == "ZOOM") {
        return zoom(world, args);
    } else if (name == "DOLLY") {
        return dolly(world, scriptlet, args);
    } else if (name == "EARTHQUAKE") {
        camera.shakeTicks = nonNegative(args.integer(0));
    } else if (name == "GUI_DISABLE") {
        screen.panorama = 0;
    } else if (name == "GUI_ENABLE" || name == "GUI_NORMAL") {
        screen.cutscene = 0;
        camera.centreOnHero = 1;
    } else if (name == "GUI_CUTSCENE") {
        screen.cutscene = 1;
        camera.follow = 1;
    } else if (name == "GUI_GAMEOVER") {
        // A repeated command must not restart the tick count of a game over already under way.
        if (screen.gameOver == 0) {
            screen.gameOver = 1;
            screen.gameOverTicks = 0;
        }
    } else if (name == "GUI_CREDITS") {
        screen.endOfGame = 1;
    } else if (name == "MP3_PLAY") {
        QM_TRY(queueSound(world, scriptlet, name, args.text(0)));
        world.play.sceneMusic = 1;
    } else if (name == "MP3_FADE") {
        world.play.musicFade = 1;
    } else if (name == "SOUND") {
        return queueSound(world, scriptlet, name, args.text(0));
    } else if (name == "PLAYAVI") {
        return playVideo(world, scriptlet, args);
    } else if (name == "WALKAREA") {
        // Without a third argument the area is closed, as with a flag of 0.
        return setWalkable(world, args, args.has(2) && args.flag(2));
    } else if (name == "ALLOW_WALK_IN_AREA" || name == "FORBID_WALK_IN_AREA") {
        return setWalkable(world, args, name == "ALLOW_WALK_IN_AREA");
    } else if (name == "DIALOG_INIT") {
        return dialogInit(world, scriptlet, args);
    } else if (name == "DIALOG_DISPLAY") {
        return dialogDisplay(world, scriptlet, args);
    } else if (name == "DIALOG_SHOW") {
        // A missing argument or text without a leading number reads as 0 and so hides the line
        // too; other numbers change nothing.
        if (args.number(0) == 0.0f) world.play.dialog.line = {};
    }
    return success();
}

// Decides who handles a command, so this list and the branches of runSceneLevel must be kept in
// step: a name added there but not here would go to the actor service.
bool isSceneLevel(std::string_view name)
{
    static constexpr std::array<std::string_view, 37> kNames = {
        "NO_SKIP",       "EARTHQUAKE",   "MP3_PLAY",       "MP3_FADE",      "GUI_DISABLE",         "GUI_CREDITS",
        "GUI_MENU",      "GUI_ENABLE",   "GUI_CUTSCENE",   "GUI_ENDDEMO",   "GUI_GAMEOVER",        "GUI_NORMAL",
        "PLAYAVI",       "WAITFORACTOR", "SIGNATURE_ON",   "SIGNATURE_OFF", "WAITFORANIMATION",    "DELAY",
        "LOADLEVEL",     "PREVLEVEL",    "DIALOG_INIT",    "DIALOG_DISPLAY", "DIALOG_SHOW",        "PANORAMA_OFF",
        "PANORAMA_ON",   "AUTOCAMERA_ON", "AUTOCAMERA_OFF", "FADE_IN",      "FADE_BLACK",          "FADE_OUT",
        "ZOOM",          "DOLLY",        "SOUND",          "ALLOW_WALK_IN_AREA", "FORBID_WALK_IN_AREA", "ADDONSCRIPTLET",
        "WALKAREA"};
    return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

} // namespace

std::optional<size_t> recogniseCommand(std::string_view name)
{
    // The first prefix match wins, so row order matters: PLACEHEROES must stand before PLACE, or
    // it would be taken for PLACE. Trailing characters are ignored, so "delay2" runs as DELAY.
    for (size_t i = 0; i < kCommandNames.size(); ++i)
        if (text::startsWithIgnoreCase(name, kCommandNames[i])) return i;
    return std::nullopt;
}

Status runCommand(World& world, Scriptlet& scriptlet, const ScriptletCommand& command)
{
    return catchOutOfMemory([&]() -> Status {
        const std::optional<size_t> row = recogniseCommand(command.name);
        if (!row) return world::countLoadProblem(world, "scr:", command.name);
        // From here on the table's spelling replaces the scriptlet's, which makes the exact
        // comparisons further down work for names in any case.
        const std::string_view name = kCommandNames[*row];
        // This vector must outlive the handlers, because Args is a mere span over it.
        const std::vector<qm::SceneArg> args = readArgs(world, command);
        if (isSceneLevel(name)) return runSceneLevel(world, scriptlet, name, Args(args));
        return world.sceneServices.actors->runCommand(world, scriptlet, name, args);
    });
}

} // namespace qm::classic
