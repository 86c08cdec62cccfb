// A loaded project's provider of a level's data: its level and battle
// blocks, scenes and dialogs answer from the modules, its pictures and level
// files from the project's assets with the classic game's archives behind
// them, so that the world reads both kinds of game alike.
#pragma once

#include "core/catalogue/module_list.h"
#include "loaders/levels/game_data.h"
#include "loaders/store/io.h"
#include "loaders/store/package.h"

#include <optional>
#include <string_view>

namespace qm::classic {

// Borrowed for the run: the modules, and where the project's files are.
struct ProjectDataSources {
    Io& io;
    const core::ModuleList& modules;
    DirHandle dat;
    const Package* package = nullptr;      // a package project's
    std::optional<DirHandle> assetsFolder; // a project folder's "src/assets"
    std::optional<DirHandle> srcFolder;    // its "src", to find "assets" in later
};

class ProjectDataBuilder final : public GameDataBuilder {
public:
    explicit ProjectDataBuilder(ProjectDataSources sources) : sources_(sources) {}

    // Errors: NoProject (no modules loaded), NoSuchLevel (no level or battle
    // block of that name, or a name that is no plain folder name),
    // OutOfMemory.
    Result<std::unique_ptr<GameData>> create(std::string_view level) override;

private:
    std::optional<DirHandle> assetsFolder();

    ProjectDataSources sources_;
    // "assets" of the source folder, opened by the first provider that needs
    // it when the start-up found none; kept for every later one.
    std::optional<OwnedDir> foundAssets_;
};

} // namespace qm::classic

namespace qm::project {

// Whether some loaded module has a "battle" block of that name (ASCII case ignored).
bool isBattle(const core::ModuleList& modules, std::string_view name);

} // namespace qm::project
