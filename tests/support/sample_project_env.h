// The sample game written to a temporary folder with the sample project in
// it, the project's environment loaded as the start-up loads it: its rules
// and modules, ready for the project provider.
#pragma once

#include "classic/data/project_data.h"
#include "core/catalogue/game_env_loader.h"
#include "fixtures/sample_game.h"
#include "fixtures/sample_project.h"
#include "loaders/store/manifest.h"
#include "platform/log.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

class SampleProjectEnv {
public:
    // With `party` the game block's party is written as given.
    explicit SampleProjectEnv(std::optional<std::string_view> party = std::nullopt)
    {
        if (!testing::copySampleGame(root.path()).ok()) return;
        Result<files::Dir> project = files::Dir::open(nullptr, root.file("project"));
        if (!project) return;
        content = std::move(*project);
        manifestText = fixtures::sampleProjectManifest();
        manifest = manifest::parse(manifestText);
        const std::vector<fixtures::PackageFile> files =
            party ? fixtures::sampleProjectFilesWithParty(*party) : fixtures::sampleProjectFiles();
        for (const fixtures::PackageFile& file : files)
            sources.push_back({file.name.substr(4), std::string(file.bytes.begin(), file.bytes.end())});
        std::sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        const core::GameEnvInput input{systemIo(), dirHandleOf(content), core::ProjectEnv{manifest, {}, {}, nullptr, {}},
                                       sources, std::nullopt};
        log::Capture quiet;
        Result<OwnedDir> opened = core::loadGameEnv(env, rules, input);
        loadError = opened ? Error::None : opened.error();
        if (opened) dat = std::move(*opened);
    }

    classic::ProjectDataSources dataSources() { return {systemIo(), env.modules, dat.handle(), nullptr, {}, {}}; }

    TempDir root;
    files::Dir content;
    OwnedDir dat;
    std::string manifestText;
    Manifest manifest;
    std::vector<core::ProjectSource> sources;
    core::GameEnv env;
    rules::RulesState rules;
    Error loadError = Error::InputOutput;  // None once the environment is loaded
};

} // namespace qm::testing
