/*
 * Serves one level's data from a loaded project. ProjectDataBuilder::create finds the level or
 * battle block, builds its key and an asset store, and hands them to a ProjectData. That provider
 * takes pictures, voices and level files from the store, but paths, scenes and dialogs from the
 * module blocks, whose texts pass through toCodePage. The modules are borrowed throughout and have
 * to outlive each provider.
 */
#include "classic/data/project_data.h"

#include "classic/data/level_sprites.h"
#include "classic/scenes/project_blocks.h"
#include "core/schema/block_key.h"
#include "core/catalogue/cp1251.h"
#include "loaders/store/asset_store.h"
#include "loaders/store/level_files.h"
#include "platform/text.h"
#include "script/checker/checker.h"

#include <memory_resource>
#include <string>

namespace qm::classic {
namespace {

constexpr std::string_view kDialogExtension = ".dlg";

// Texts of a project's scenes and dialogs meet the classic game's in its code page.
Result<std::string> toCodePage(std::string_view text)
{
    std::pmr::monotonic_buffer_resource arena;
    QM_TRY_ASSIGN(const std::string_view converted, core::utf8ToCp1251(arena, text));
    // The converted text may lie in the arena, which ends with this function, so the result is a
    // copy of its own.
    return catchOutOfMemory([&]() -> Result<std::string> { return std::string(converted); });
}

class ProjectData final : public GameData {
public:
    ProjectData(const core::ModuleList& modules, std::string_view level, std::string key, AssetStore store)
        : modules_(modules), level_(level), key_(std::move(key)), store_(std::move(store))
    {
    }

    std::string_view levelBlockKey() const override { return key_; }

    uint32_t spriteFrameCount(std::string_view name) override
    {
        // The name is checked at each use; one that fails the check gives 0 frames here and no
        // size or NotFound in the methods below.
        const std::optional<SafePath> level = levelName();
        return level ? levelSpriteFrameCount(store_, *level, name) : 0;
    }
    std::optional<BackgroundSize> readBackgroundImage() override
    {
        const std::optional<SafePath> level = levelName();
        if (!level) return std::nullopt;
        return levelFiles::readBackgroundSize(store_, *level);
    }
    Result<LevelBackground> readBackground() override
    {
        const std::optional<SafePath> level = levelName();
        if (!level) return Error::NotFound;
        return levelFiles::readBackground(store_, *level);
    }
    bool hasVoice(std::string_view name) override { return voices::exists(store_, name); }

    // The level files of the assets or the classic archives, with the paths
    // of the project's own path blocks in place of any the files hold.
    Result<GeometryRead> readLevelGeometry() override
    {
        const std::optional<SafePath> level = levelName();
        if (!level) return Error::NotFound;
        QM_TRY_ASSIGN(GeometryRead read, levelFiles::readGeometry(store_, *level));
        // The files' paths are dropped even when the project declares none, so a level without
        // path blocks has no paths.
        read.geometry.paths.clear();
        // Every level or battle block of this name in any module adds its paths, in module order.
        // The comparison is exact, which works because level_ is the spelling of a block and not
        // that of the caller.
        for (const Module* module : modules_.modules)
            for (const qm::Decl& decl : module->decls)
                for (const Block& block : decl.blocks)
                    if ((block.kind == "level" || block.kind == "battle") && block.name == level_)
                        QM_TRY(appendPaths(block, read.geometry.paths));
        return read;
    }

    Result<ScriptletFile> readScriptlets(std::string_view name) override
    {
        // Only the name decides: scenes are looked up in all modules, not just in the one that
        // holds the level.
        const std::optional<core::BlockRef> scene = modules::findBlock(modules_, {"scene"}, name);
        if (!scene) return Error::NotFound;
        return sceneFromBlock(*scene->block, [](std::string_view text) { return toCodePage(text); });
    }

    Result<std::vector<DialogLine>> readDialog(std::string_view name, uint8_t) override
    {
        // The extension is optional and its case does not matter: "intro.DLG" and "intro" find the
        // same dialog block.
        if (text::endsWithIgnoreCase(name, kDialogExtension)) name.remove_suffix(kDialogExtension.size());
        const std::optional<core::BlockRef> dialog = modules::findBlock(modules_, {"dialog"}, name);
        if (!dialog) return Error::NotFound;
        return dialogFromBlock(*dialog->block, [](std::string_view text) { return toCodePage(text); });
    }

private:
    // A block name that is no plain folder name reads no level file.
    std::optional<SafePath> levelName() const
    {
        const Result<SafePath> level = SafePath::checkName(level_);
        if (!level) return std::nullopt;
        return *level;
    }

    // A reference, like the view below it: both point into the caller's modules and are not
    // copied.
    const core::ModuleList& modules_;
    std::string_view level_;  // the block's own name, in the modules
    std::string key_;
    AssetStore store_;
};

// "<kind> <declaration>::<name>", or "<kind> <name>" for a block at a
// source's top level.
Result<std::string> blockKey(const core::BlockRef& found)
{
    // The key is put together in this arena and copied out at the end, before the arena goes.
    std::pmr::monotonic_buffer_resource arena;
    const Block& block = *found.block;
    std::string_view key;
    // A declaration with a module path has to be part of the key, since blocks of the same kind
    // and name may stand in several declarations.
    if (!found.decl->modulePath.empty()) {
        QM_TRY_ASSIGN(key, blocks::keyText(arena, block.kind, found.decl->modulePath, block.name));
    } else {
        QM_TRY_ASSIGN(key, text::joinSpaced(arena, block.kind, block.name));
    }
    return catchOutOfMemory([&]() -> Result<std::string> { return std::string(key); });
}

} // namespace

// A folder given at start-up comes first, then the one opened earlier, then a new attempt to open
// it. A failed attempt is not remembered, so an "assets" folder made later is found by the next
// call. The handle belongs to foundAssets_, so the builder has to outlive the providers that use
// it.
std::optional<DirHandle> ProjectDataBuilder::assetsFolder()
{
    if (sources_.assetsFolder) return sources_.assetsFolder;
    if (!foundAssets_ && sources_.srcFolder) {
        if (Result<OwnedDir> opened = openOwnedDir(sources_.io, *sources_.srcFolder, "assets"))
            foundAssets_.emplace(std::move(*opened));
    }
    if (foundAssets_) return foundAssets_->handle();
    return std::nullopt;
}

Result<std::unique_ptr<GameData>> ProjectDataBuilder::create(std::string_view level)
{
    if (!sources_.modules.loaded) return Error::NoProject;
    // The level's name becomes a path under the data folders.
    if (!isSafeName(level)) return Error::NoSuchLevel;
    const std::optional<core::BlockRef> found = modules::findBlock(sources_.modules, {"level", "battle"}, level);
    if (!found) return Error::NoSuchLevel;
    QM_TRY_ASSIGN(std::string key, blockKey(*found));
    return catchOutOfMemory([&]() -> Result<std::unique_ptr<GameData>> {
        AssetStore store(sources_.io);
        // A package takes the place of the assets folder: when one is set, no folder is looked
        // for. With neither, the archives are the only mount.
        if (sources_.package != nullptr) {
            store.addMount(Mount::package(*sources_.package));
        } else if (const std::optional<DirHandle> assets = assetsFolder()) {
            store.addMount(Mount::directory(DirectoryMount{.label = "assets", .dir = *assets}));
        }
        // The archives are mounted last, because they stand behind the project's own files.
        store.addMount(Mount::archives(sources_.dat));
        // The provider gets the block's own name, which lives in the modules, and not the level
        // argument, whose text may end with the call.
        return std::unique_ptr<GameData>(
            std::make_unique<ProjectData>(sources_.modules, found->block->name, std::move(key), std::move(store)));
    });
}

} // namespace qm::classic

namespace qm::project {

bool isBattle(const core::ModuleList& modules, std::string_view name)
{
    // A block of kind "level" does not count, so a name that create accepts can still give false
    // here.
    return modules::findBlock(modules, {"battle"}, name).has_value();
}

} // namespace qm::project
