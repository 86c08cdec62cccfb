// The model renderer's asset records, made once at start-up and kept beside
// the App for the run: the model cache over the classic model source, the
// texture cache over the texture source that shares its context, and the
// renderer's sprite and image textures over both. They exist only when
// "common/other.dat" opens in the data folder; otherwise every one is none.
#pragma once

#include "level/textures/image_textures.h"
#include "level/models/model_cache.h"
#include "level/textures/sprite_textures.h"
#include "level/textures/texture_cache.h"
#include "loaders/store/io.h"
#include "platform/sdl/renderer.h"

#include <memory>

namespace qm::level {

struct AssetCaches {
    std::unique_ptr<ModelCache> models;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<SpriteTextures> sprites;  // none without a renderer
    std::unique_ptr<ImageTextures> images;    // none without a renderer

    bool present() const { return models != nullptr; }

    // The teardown, in this order and before the renderer goes: the
    // renderer's textures, then the texture source's cache, then the model
    // source's cache with the context both read through. Each is harmless
    // when already done.
    void dropTextureMaps();
    void dropTextureSource();
    void dropModelSource();
};

// The records over the data folder. Nothing here fails: a folder without
// "common/other.dat" (or out of memory) leaves every record none.
AssetCaches openAssetCaches(Io& io, DirHandle dataFolder, platform::Renderer* renderer);

} // namespace qm::level
