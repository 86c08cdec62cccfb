// The game-environment loader as the start-up calls it for a project: the
// manifest, the sources and where they came from go in, the installed
// classic game's "dat" folder comes out. core/catalogue/game_env_loader.h
// fills it; without a loader the start-up answers NoProject.
#pragma once

#include "loaders/store/manifest.h"
#include "loaders/store/io.h"
#include "loaders/store/package.h"
#include "platform/result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qm::core {

// One script source: its path relative to "src/" with '/' separators.
struct ProjectSource {
    std::string path;
    std::string contents;
};

struct GameEnvRequest {
    Io& io;
    DirHandle contentFolder;
    const Manifest& manifest;     // slices into manifestText
    std::string_view manifestText;
    std::optional<DirHandle> assetsFolder; // "src/assets" of a project folder, when it opens
    std::optional<DirHandle> srcFolder;    // "src" of a project folder
    const Package* package = nullptr;      // a package's index and open file
    std::span<const ProjectSource> sources;
    // The installed classic game the start-up resolved, preferred over the
    // manifest's "game" key; an empty value counts as given.
    std::optional<std::string_view> classicGameFolder;
};

class GameEnvLoader {
public:
    virtual ~GameEnvLoader() = default;
    // The classic game's "dat" folder, or the error that ends the start-up
    // (NoGame when the classic game the project needs is not found).
    virtual Result<OwnedDir> load(const GameEnvRequest& request) = 0;
};

} // namespace qm::core
