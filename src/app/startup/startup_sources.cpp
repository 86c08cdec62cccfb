/*
 * Fills the App's asset pointers and the game's catalogue before any level is opened. The caches
 * stay with the caller; the App borrows raw pointers to them, and the records get one closure for
 * each teardown step. The entity source is either a project's own modules or the classic data,
 * where the texts go in before the entities.
 */
#include "app/startup/startup_sources.h"

#include "classic/data/entity_install.h"
#include "loaders/store/folder_walk.h"
#include "platform/log.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qm::app {
namespace {

void loadClassicTexts(GameContent& content, Io& io)
{
    content.rules.countClassicFallback();
    std::optional<classic::ClassicTexts> texts = classic::loadTexts(io, content.folders.dat.handle());
    if (!texts) return;
    // On failure the local texts are dropped and content.classicTexts stays as it was.
    if (!content.catalogue.installClassicTexts(texts->byId, texts->language, content.rules).ok()) return;
    // The catalogue now reads the new texts: the previous ones can go.
    content.classicTexts = std::move(texts);
}

} // namespace

void openAssetSources(App& app, StartupRecords& records, level::AssetCaches& caches, Io& io, DirHandle dataFolder,
                      platform::Renderer* renderer)
{
    caches = level::openAssetCaches(io, dataFolder, renderer);
    if (!caches.present()) return;
    app.assets = AssetsPart{caches.models.get(), caches.textures.get(), caches.sprites.get(), caches.images.get()};
    // Each closure clears the App's borrowed pointers before the cache frees what they point at.
    // The closures hold references, so the App and the caches must still exist when they run.
    records.textureMaps = [&app, &caches] {
        app.assets.sprites = nullptr;
        app.assets.images = nullptr;
        caches.dropTextureMaps();
    };
    records.textureSourceCache = [&app, &caches] {
        app.assets.textures = nullptr;
        caches.dropTextureSource();
    };
    records.namedAssetCache = [&app, &caches] {
        app.assets.models = nullptr;
        caches.dropModelSource();
    };
}

void loadEntitySource(GameContent& content, Io& io)
{
    if (content.folders.project != nullptr) {
        const Status built =
            content.catalogue.build(content.env.modules, content.env.project.manifest.language, content.rules);
        // A failed build is logged and the start-up goes on.
        if (!built.ok()) log::warn("entities: " + std::string(errorName(built.error())));
        return;
    }
    loadClassicTexts(content, io);
    const DirHandle data = content.folders.dat.handle();
    Result<std::vector<std::string>> listed = fs::listDirs(io, data);
    std::vector<std::string> folders = listed ? std::move(*listed) : std::vector<std::string>{};
    // Sorting makes the install order independent of the order in which the folders were listed.
    std::sort(folders.begin(), folders.end());
    // The views point into folders, which must stay unchanged until installEntities returns.
    const std::vector<std::string_view> names(folders.begin(), folders.end());
    classic::installEntities(io, data, names, content.catalogue, content.rules);
}

} // namespace qm::app
