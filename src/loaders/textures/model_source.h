// The classic model source of the model renderer's cache: a model's mesh,
// animation and joint-transform files read by name into one Model, and an
// effect's description (its textures and blend kind).
#pragma once

#include "loaders/graphics/model.h"
#include "loaders/textures/model_source_context.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qm {

// An effect description with the file's bytes that its names point into;
// moving it keeps the names valid.
struct DscFile {
    std::vector<uint8_t> bytes;
    DscList list;
};

struct ModelSource {
    // "models/" + name + ".msh", ".ani" and ".bfr"; whether a ".2s" file
    // exists too. NoSpaceLeft for a path past 256 bytes, the store's errors
    // unchanged (a missing file included), the readers' errors.
    static Result<Model> load(ModelSourceContext& context, std::string_view name);
    // "effects/" + name + "/" + name + ".dsc"; errors as for load.
    static Result<DscFile> readDsc(ModelSourceContext& context, std::string_view name);
};

// The model kind of asset source that the start-up hands to the model cache.
// It owns the context, which the texture source borrows, until destroy.
struct ModelAssetSource {
    void* context = nullptr;
    Result<Model> (*load)(void* context, std::string_view name) = nullptr;
    Result<DscFile> (*readDsc)(void* context, std::string_view name) = nullptr;
    void (*destroy)(void* context) = nullptr;
};

ModelAssetSource makeModelAssetSource(std::unique_ptr<ModelSourceContext> context);

} // namespace qm
