/*
 * Turns a dialog id into a running scene: the lines come through a cache, a command list is built
 * from their count, and the World's scriptlet is set to play it. While a battle holds dialogs
 * back, only the name and id are kept. The cache, the parked dialog, the built command lists and
 * the scriptlet belong to the World, which must also have its loader set before an uncached dialog
 * can be read.
 */
#include "level/scenes/dialogs.h"

#include "loaders/levels/game_data.h"
#include "script/values/arena.h"

#include <string>
#include <vector>

namespace qm::level::dialogs {
namespace {

bool battleHoldsDialogs(const BattleState& battle)
{
    return battle.active != 0 && battle.phase == BattlePhase::Appear && battle.dialogsAllowed == 0;
}

Status park(World& world, std::string_view name, std::string_view id)
{
    // Both copies are made before the record is written, so a failed copy leaves an earlier parked
    // dialog intact.
    QM_TRY_ASSIGN(const std::string_view keptName, arena::copyText(world.stringArena, name));
    QM_TRY_ASSIGN(const std::string_view keptId, arena::copyText(world.stringArena, id));
    world.play.parkedDialog = {keptName, keptId, 1};
    return success();
}

ScriptletArg textArg(std::string_view text) { return {ScriptletArgKind::Text, 0.0f, std::string(text)}; }

// DIALOG_INIT with the name and id, then DIALOG_DISPLAY i for each line i.
std::vector<ScriptletCommand> sceneCommands(std::string_view name, std::string_view id, size_t lineCount)
{
    std::vector<ScriptletCommand> commands;
    commands.reserve(lineCount + 1);
    commands.push_back({"DIALOG_INIT", {textArg(name), textArg(id)}, 0});
    // Three lines give four commands: the opening one, then numbers 0, 1 and 2.
    for (size_t line = 0; line < lineCount; ++line)
        commands.push_back({"DIALOG_DISPLAY", {{ScriptletArgKind::Number, static_cast<float>(line), {}}}, 0});
    return commands;
}

Status startIn(World& world, std::string_view name, std::string_view id)
{
    if (battleHoldsDialogs(world.battle)) return park(world, name, id);
    const Result<std::span<const DialogLine>> read = lines(world, id);
    // A dialog that cannot be read starts nothing, silently: the scene's
    // DIALOG_INIT is where a missing dialog is reported.
    if (!read.ok()) return success();
    ScenePlay& play = world.play;
    // Another scene keeps playing; the lines stay cached.
    if (play.scriptlet.active != 0) return success();
    // Built and stored before the scriptlet is touched, so running out of memory here leaves the
    // scriptlet as it was.
    const std::vector<ScriptletCommand>& commands =
        play.dialogScenes.emplace_back(sceneCommands(name, id, read->size()));
    // Resetting the whole record drops whatever the last scene left in it.
    play.scriptlet = {};
    play.scriptlet.name = kScene;
    play.scriptlet.commands = commands;
    play.scriptlet.active = 1;
    return success();
}

} // namespace

Status start(World& world, std::string_view name, std::string_view id)
{
    return catchOutOfMemory([&]() -> Status { return startIn(world, name, id); });
}

Result<std::span<const DialogLine>> lines(World& world, std::string_view id)
{
    auto& cache = world.play.dialogCache;
    // A hit returns before the loader is looked at, so a cached dialog needs none.
    if (const auto found = cache.find(id); found != cache.end()) return std::span<const DialogLine>(found->second);
    if (!world.play.dialogLoader) return Error::NotFound;
    return catchOutOfMemory([&]() -> Result<std::span<const DialogLine>> {
        QM_TRY_ASSIGN(std::vector<DialogLine> loaded, world.play.dialogLoader(id));
        QM_TRY_ASSIGN(const std::string_view key, arena::copyText(world.stringArena, id));
        const auto inserted = cache.emplace(key, std::move(loaded)).first;
        return std::span<const DialogLine>(inserted->second);
    });
}

DialogLoader providerLoader(GameData& data, uint8_t language)
{
    // The loader refers to `data`, which must outlive it; the language is copied.
    return [&data, language](std::string_view id) { return data.readDialog(id, language); };
}

} // namespace qm::level::dialogs
