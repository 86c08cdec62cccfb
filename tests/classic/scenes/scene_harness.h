// A World for the scene tests: the scene services replaced by doubles that
// record what the commands asked (actor commands, walk areas, the lines laid
// out and timed) and a dialog timer that clears the shown line when its time
// is up, and helpers that run commands and read the scene state.
#pragma once

#include "classic/scenes/scene_executor.h"
#include "core/world_harness.h"
#include "loaders/texts/dialog.h"

#include <cmath>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace qm::testing {

class FakeDialogs final : public DialogService {
public:
    std::map<std::string, std::vector<DialogLine>, std::less<>> dialogs;
    std::vector<float> timings;  // every time a line was given, in seconds
    uint32_t ticksLeft = 0;

    std::vector<std::string> started;  // "name id" of every dialog started
    Status start(World&, std::string_view name, std::string_view id) override
    {
        started.push_back(std::string(name) + " " + std::string(id));
        return success();
    }
    Result<std::span<const DialogLine>> lines(World&, std::string_view id) override
    {
        const auto found = dialogs.find(id);
        if (found == dialogs.end()) return Error::NotFound;
        return std::span<const DialogLine>(found->second);
    }
    void layout(World&, DialogText& text, std::string_view line) override { text.text = line; }
    void timeLines(DialogText& text, uint32_t length, float seconds) override
    {
        text.length = length;
        text.seconds = seconds;
        timings.push_back(seconds);
        ticksLeft = static_cast<uint32_t>(std::lround(seconds * 30.0f));
    }
    // The dialog timer's part of a tick.
    void tick(World& world)
    {
        if (world.play.dialog.lineShowing == 0) return;
        if (ticksLeft > 0) --ticksLeft;
        if (ticksLeft == 0) world.play.dialog.lineShowing = 0;
    }
};

class FakeActors final : public ActorService {
public:
    std::vector<std::string> commands;  // canonical name and argument texts
    std::map<const Object*, uint32_t> endActions;

    Status runCommand(World&, Scriptlet&, std::string_view name, std::span<const SceneArg> args) override
    {
        std::string line(name);
        for (const SceneArg& arg : args) line += " " + (arg.isNumber ? std::to_string(arg.number) : std::string(arg.text));
        commands.push_back(line);
        return success();
    }
    std::vector<std::string> repeatsEnded;  // "object animation"
    void endRepeats(World&, Object& actor, std::string_view animation) override
    {
        repeatsEnded.push_back(std::string(actor.name) + " " + std::string(animation));
    }
    Status appendSceneEndActions(World&, Object& actor) override
    {
        endActions[&actor] += 3;
        return success();
    }
};

class FakeWalkAreas final : public WalkAreaService {
public:
    std::vector<std::string> calls;  // "area allowed grid"
    Status setAreaWalkable(World&, std::string_view area, bool allowed, int32_t grid) override
    {
        calls.push_back(std::string(area) + (allowed ? " allow " : " forbid ") + std::to_string(grid));
        return success();
    }
    Status testFloorChange(World&, std::string_view path, int32_t floor) override
    {
        calls.push_back(std::string(path) + " floor " + std::to_string(floor));
        return success();
    }
};

class SceneHarness : public WorldHarness {
public:
    FakeDialogs dialogs;
    FakeActors actors;
    FakeWalkAreas walkAreas;
    std::map<std::string, ScriptletFile, std::less<>> files;  // the level's scriptlets
    std::vector<std::string> reads;                           // names the loader was asked for

    SceneHarness()
    {
        world.sceneServices = {&dialogs, &actors, &walkAreas, SceneServices::none().scriptlets};
        world.play.loader = [this](std::string_view name) -> Result<CachedScriptlet> {
            reads.emplace_back(name);
            const auto found = files.find(name);
            if (found == files.end()) return CachedScriptlet{{}, true};
            return CachedScriptlet{found->second, false};
        };
    }

    static ScriptletArg number(float value) { return {ScriptletArgKind::Number, value, {}}; }
    static ScriptletArg word(std::string text) { return {ScriptletArgKind::Text, 0.0f, std::move(text)}; }

    // Runs one command in the running scriptlet (a scene named "test" when none runs).
    Status run(std::string name, std::vector<ScriptletArg> args = {})
    {
        if (world.play.scriptlet.active == 0) {
            world.play.scriptlet.active = 1;
            world.play.scriptlet.name = "test";
        }
        commands_.push_back({std::move(name), std::move(args), 0});
        return classic::runCommand(world, world.play.scriptlet, commands_.back());
    }

    Scriptlet& scriptlet() { return world.play.scriptlet; }

private:
    std::deque<ScriptletCommand> commands_;
};

} // namespace qm::testing
