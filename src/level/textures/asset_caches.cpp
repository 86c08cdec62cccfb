/*
 * Opens the model, texture, sprite and image caches over one data folder and takes them down in
 * reverse order of dependence. Each drop method first calls the one for the caches built on top,
 * since those hold pointers to the lower ones.
 */
#include "level/textures/asset_caches.h"

#include "loaders/textures/model_source.h"
#include "loaders/textures/model_source_context.h"
#include "loaders/textures/texture_source.h"

#include <new>

namespace qm::level {

void AssetCaches::dropTextureMaps()
{
    if (images) images->releaseTextures();
    if (sprites) sprites->releaseTextures();
    images.reset();
    sprites.reset();
}

void AssetCaches::dropTextureSource()
{
    dropTextureMaps();
    textures.reset();
}

void AssetCaches::dropModelSource()
{
    dropTextureSource();
    models.reset();
}

AssetCaches openAssetCaches(Io& io, DirHandle dataFolder, platform::Renderer* renderer)
{
    AssetCaches caches;
    Result<std::unique_ptr<ModelSourceContext>> context = ModelSourceContext::open(io, dataFolder);
    if (!context) return caches;
    // The reference outlives the move below, which hands over the pointer but leaves the context
    // in place for the texture source to share.
    ModelSourceContext& shared = **context;
    const ModelAssetSource source = makeModelAssetSource(std::move(*context));
    try {
        caches.models = std::make_unique<ModelCache>(source);
    } catch (const std::bad_alloc&) {
        // No ModelCache exists to own the source, so it is destroyed by hand.
        source.destroy(source.context);
        return caches;
    }
    try {
        caches.textures = std::make_unique<TextureCache>(makeTextureAssetSource(shared));
        if (renderer != nullptr) {
            caches.sprites = std::make_unique<SpriteTextures>(*renderer, *caches.models, *caches.textures);
            caches.images = std::make_unique<ImageTextures>(*renderer, *caches.textures);
        }
    } catch (const std::bad_alloc&) {
        // A partial set is not kept.
        caches.dropModelSource();
    }
    return caches;
}

} // namespace qm::level
