/*
 * Both routes build a ProjectContent on the heap, parse the manifest from the text stored in it,
 * lend its parts to the game-environment loader and hand the object to ContentFolders only after
 * the loader has succeeded. Moving the owning pointer leaves the object where it is, so views the
 * loader keeps stay valid. The folder route starts from an open content folder and a manifest
 * already tested for its version; the package route opens and reads everything itself and tests
 * the version last.
 */
#include "app/content/project_load.h"

#include "app/content/project_sources.h"
#include "loaders/store/manifest.h"
#include "loaders/store/safe_path.h"

namespace qm::app {
namespace {

std::optional<std::string_view> viewOf(const std::optional<std::string>& text)
{
    if (!text) return std::nullopt;
    return std::string_view(*text);
}

// Turns a failed allocation into an error result, so that callers can pass it on like any other.
Result<std::unique_ptr<ProjectContent>> newProjectContent()
{
    return catchOutOfMemory(
        []() -> Result<std::unique_ptr<ProjectContent>> { return std::make_unique<ProjectContent>(); });
}

} // namespace

Status loadProjectFolder(Io& io, core::GameEnvLoader& loader, ContentFolders& folders, std::string manifestText)
{
    QM_TRY_ASSIGN(std::unique_ptr<ProjectContent> project, newProjectContent());
    const DirHandle content = folders.content.handle();
    // The text goes to its final place before it is parsed, so that whatever refers to it refers
    // to the copy kept for the run and not to the parameter.
    project->manifestText = std::move(manifestText);
    {
        // Here a "src" that does not open ends the load, unlike the second opening below. The
        // inner block closes this handle once the sources are read.
        QM_TRY_ASSIGN(const OwnedDir src, openOwnedDir(io, content, "src"));
        QM_TRY_ASSIGN(project->sources, gatherFolderSources(io, src.handle()));
    }
    const Manifest parsed = manifest::parse(project->manifestText);
    // Opened again for the loader, which keeps them for the run; either may
    // have gone since the walk.
    if (Result<OwnedDir> src = openOwnedDir(io, content, "src")) project->srcFolder = std::move(*src);
    // A folder that does not open leaves its member empty, and handleOf passes that on to the
    // loader as no handle.
    if (Result<OwnedDir> assets = openOwnedDir(io, content, "src/assets")) project->assetsFolder = std::move(*assets);

    const core::GameEnvRequest request{io,
                                 content,
                                 parsed,
                                 project->manifestText,
                                 handleOf(project->assetsFolder),
                                 handleOf(project->srcFolder),
                                 nullptr,
                                 project->sources,
                                 viewOf(folders.classicGameFolder)};
    QM_TRY_ASSIGN(folders.dat, loader.load(request));
    folders.project = std::move(project);
    folders.summary.format = ProjectFormat::Qms;
    return success();
}

Status loadProjectPackage(Io& io, core::GameEnvLoader& loader, ContentFolders& folders)
{
    const std::string_view path = folders.contentPath;
    const auto [folderPath, name] = manifest::splitPackagePath(path);
    QM_TRY_ASSIGN(const OwnedDir packageFolder, openOwnedDir(io, workingFolder(), folderPath));
    QM_TRY_ASSIGN(folders.content, openOwnedDir(io, packageFolder.handle(), ".."));

    QM_TRY_ASSIGN(std::unique_ptr<ProjectContent> project, newProjectContent());
    // The name is checked before it is used to open a file in the package's folder.
    QM_TRY_ASSIGN(const SafePath packageName, SafePath::checkName(name));
    QM_TRY_ASSIGN(Package package, Package::open(io, packageFolder.handle(), packageName));
    // The package is moved into the project before anything reads from it, so that the address
    // given to the loader as &opened is the one that lasts for the run.
    const Package& opened = project->package.emplace(std::move(package));
    QM_TRY_ASSIGN(project->manifestText, manifest::readFromPackage(opened));
    QM_TRY_ASSIGN(project->sources, gatherPackageSources(io, opened));
    const Manifest parsed = manifest::parse(project->manifestText);

    // Both folder handles are empty here, and the open package is passed in their place.
    const core::GameEnvRequest request{io,
                                 folders.content.handle(),
                                 parsed,
                                 project->manifestText,
                                 std::nullopt,
                                 std::nullopt,
                                 &opened,
                                 project->sources,
                                 viewOf(folders.classicGameFolder)};
    // Kept in a local until the version test has passed, so that a refused package leaves no "dat"
    // folder in `folders`.
    QM_TRY_ASSIGN(OwnedDir dat, loader.load(request));
    // Unlike a folder's, a package's engine version is tested only now, so
    // that the loader's warnings about its sources come before the refusal.
    const ManifestSummary summary = manifest::readSummary(project->manifestText);
    if (!manifest::isReadable(summary.engineVersion)) {
        dat.close();
        folders.content.close();
        return Error::EngineTooNew;
    }
    folders.dat = std::move(dat);
    folders.summary = summary;
    folders.project = std::move(project);
    return success();
}

} // namespace qm::app
