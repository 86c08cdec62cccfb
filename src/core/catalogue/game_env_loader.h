// The game environment of a project: the installed classic game's "dat"
// folder found, the project's rules loaded and switched on, its sources
// parsed into the module list (level and battle pieces folded), the rule
// rows without a classic default checked, and the battles' start locations
// found. Runs once at start-up; what it publishes is read by everything that
// runs later. The App owns the record beside its RulesState.
#pragma once

#include "core/catalogue/battle_starts.h"
#include "core/catalogue/game_env.h"
#include "core/catalogue/module_list.h"
#include "loaders/store/io.h"
#include "loaders/store/manifest.h"
#include "platform/result.h"
#include "rules/lookups/rules_state.h"

#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm::core {

// What the environment keeps of the project. The start-up owns the folders,
// the package and the "dat" folder for the whole run; these are borrowed.
struct ProjectEnv {
    Manifest manifest;
    std::optional<DirHandle> srcFolder;
    std::optional<DirHandle> assetsFolder;
    const Package* package = nullptr;
    DirHandle dat;
};

struct GameEnv {
    GameEnv();

    // Holds the parse trees, the folded blocks and the copies; never reset,
    // so a second load leaves the first one's trees readable.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena;
    std::vector<rules::Source> sources; // the project's sources, in load order
    ModuleList modules;
    ProjectEnv project;
    std::vector<BattleStart> starts;
};

struct GameEnvInput {
    Io& io;
    DirHandle base; // a relative game path is opened from here
    ProjectEnv project;
    std::span<const ProjectSource> sources;
    // The installed classic game the start-up resolved; it wins over the
    // manifest's "game" (an empty value counts as given).
    std::optional<std::string_view> classicGameFolder;
};

// Loads the environment into `env` and the project's rules into `rules`
// (the engine's own rules stay on from the rules' reset on, even when a later
// step fails). Gives the "dat" folder, which the caller owns. Nothing is
// published on failure, and every folder the loader opened is closed again.
// Errors: NoGame (no game path), the game folder's or "dat"'s open error
// (FileNotFound when "dat" is missing in any letter case), OutOfMemory,
// the rules' load errors, MissingRow (after its warning line).
Result<OwnedDir> loadGameEnv(GameEnv& env, rules::RulesState& rules, const GameEnvInput& input);

// The start-up's seam filled with loadGameEnv.
class ProjectGameEnvLoader final : public GameEnvLoader {
public:
    ProjectGameEnvLoader(GameEnv& env, rules::RulesState& rules) : env_(env), rules_(rules) {}
    Result<OwnedDir> load(const GameEnvRequest& request) override;

private:
    GameEnv& env_;
    rules::RulesState& rules_;
};

} // namespace qm::core
