/*
 * Opens the classic game's "dat" folder and builds the project's environment around it.
 * ProjectGameEnvLoader repacks the start-up's request for loadGameEnv, which opens the folder and
 * then runs loadProject. That fills the rules in place but gathers sources and modules in locals,
 * moving them into `env` after the last check.
 */
#include "core/catalogue/game_env_loader.h"

#include "core/catalogue/block_merge.h"
#include "core/catalogue/required_rows.h"
#include "loaders/store/dat_folder.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/loading/loader.h"
#include "script/front/parser.h"

#include <array>
#include <string>

namespace qm::core {
namespace {

// The "dat" folder of the classic game: the start-up's choice of game folder
// first, else the manifest's, which is used only when it holds "dat".
Result<OwnedDir> openClassicDat(const GameEnvInput& input)
{
    Io& io = input.io;
    // Presence decides, not content: an empty folder given by the start-up ends in NoGame and does
    // not fall back to the manifest.
    const bool fromManifest = !input.classicGameFolder.has_value();
    const std::string_view path = fromManifest ? input.project.manifest.game : *input.classicGameFolder;
    if (path.empty()) return Error::NoGame;
    QM_TRY_ASSIGN(const OwnedDir game, openOwnedDir(io, input.base, path));
    QM_TRY_ASSIGN(const DirHandle datHandle, fs::openDatFolder(io, game.handle()));
    OwnedDir dat(io, datHandle);
    if (fromManifest) {
        std::array<char, 4096> real{};
        // The path is only for the log, so a failure to resolve it is passed over.
        if (const Result<size_t> length = io.realPath(input.base, path, real))
            log::info(text::cat("classic game: ", std::string_view(real.data(), *length)));
    }
    return dat;
}

Result<std::vector<Module*>> parseSources(std::pmr::memory_resource& arena, std::span<const rules::Source> sources)
{
    std::vector<Module*> modules;
    modules.reserve(sources.size());
    for (const rules::Source& source : sources) {
        ParseDiagnostic diagnostic;
        const Result<Module*> parsed = parseModule(arena, source.text, source.name, diagnostic);
        if (parsed) {
            modules.push_back(*parsed);
        } else if (parsed.error() == Error::OutOfMemory) {
            // Other parse errors leave the source out of the list, so positions in `modules` need
            // not match those in `sources`.
            return Error::OutOfMemory;
        }
    }
    return modules;
}

// Everything after the "dat" folder is open.
Status loadProject(GameEnv& env, rules::RulesState& rules, const GameEnvInput& input, DirHandle dat)
{
    std::vector<rules::Source> sources;
    sources.reserve(input.sources.size());
    for (const ProjectSource& source : input.sources) sources.push_back({source.path, source.contents});

    // From here the caller's rules change, and a later error does not undo it.
    rules.resetToClassic();
    rules.setProjectRules(true);
    QM_TRY(rules::load(rules, sources));

    ModuleList modules;
    // The trees go into the environment's own arena because the published modules point to them
    // after this call.
    QM_TRY_ASSIGN(modules.modules, parseSources(*env.arena, sources));
    QM_TRY_ASSIGN(const std::vector<SourceWarning> clashes, levels::collect(*env.arena, modules.modules));
    for (const SourceWarning& clash : clashes) warnAtLine(clash);

    if (const std::optional<std::string_view> missing = firstMissingRow(modules)) {
        log::warn(text::cat("rules: ", *missing));
        return Error::MissingRow;
    }

    // findBlock finds nothing in a list without this flag; it is set once the required rows are
    // there and before the list is handed on.
    modules.loaded = true;
    // Must come before the moves below, which take the contents out of both locals.
    env.starts = computeStarts(sources, modules);
    env.sources = std::move(sources);
    env.modules = std::move(modules);
    env.project = input.project;
    // Overwrites the handle copied with input.project, which ProjectGameEnvLoader leaves at its
    // default.
    env.project.dat = dat;
    return success();
}

} // namespace

// The arena exists from construction on, as loadProject dereferences it without a check.
GameEnv::GameEnv() : arena(std::make_unique<std::pmr::monotonic_buffer_resource>()) {}

Result<OwnedDir> loadGameEnv(GameEnv& env, rules::RulesState& rules, const GameEnvInput& input)
{
    QM_TRY_ASSIGN(OwnedDir dat, openClassicDat(input));
    // Containers in loadProject can throw when memory runs out; this turns that into an error
    // result.
    QM_TRY(catchOutOfMemory([&] { return loadProject(env, rules, input, dat.handle()); }));
    return dat;
}

Result<OwnedDir> ProjectGameEnvLoader::load(const GameEnvRequest& request)
{
    ProjectEnv project;
    project.manifest = request.manifest;
    project.srcFolder = request.srcFolder;
    project.assetsFolder = request.assetsFolder;
    project.package = request.package;
    const GameEnvInput input{request.io, request.contentFolder, project, request.sources, request.classicGameFolder};
    return loadGameEnv(env_, rules_, input);
}

} // namespace qm::core
