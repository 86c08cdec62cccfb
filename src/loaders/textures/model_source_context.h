// What the classic model source and texture source read through: a private
// asset store with one archive mount over the classic data folder, so paths
// under "models/", "effects/" and "textures/" resolve inside the archives.
#pragma once

#include "loaders/store/asset_store.h"
#include "loaders/store/io.h"
#include "platform/result.h"

#include <memory>

namespace qm {

struct ModelSourceContext {
    explicit ModelSourceContext(AssetStore assets) : store(std::move(assets)) {}

    AssetStore store;

    // The sources exist only when "common/other.dat" opens in the folder: its
    // open's error, or NotFound when an earlier open already failed.
    static Result<std::unique_ptr<ModelSourceContext>> open(Io& io, DirHandle datFolder);
};

} // namespace qm
