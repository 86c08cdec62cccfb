/*
 * Every lookup here answers none and every load an error, whatever the name; the only thing kept
 * is the source given to the constructor.
 */
#include "level/model_cache.h"

namespace qm {

std::array<float, 3> CachedModel::offset() const { return {}; }
float CachedModel::ownScale() const { return 0.0f; }
float CachedModel::scaleOr24() const { return 24.0f; }

ModelCache::ModelCache(ModelAssetSource source) : source_(source) {}
ModelCache::~ModelCache()
{
    // The destroy function is optional; a source without one keeps its context untouched.
    if (source_.destroy) source_.destroy(source_.context);
}
const CachedModel* ModelCache::get(std::string_view) { return nullptr; }
Result<const CachedModel*> ModelCache::load(std::string_view) { return Error::NotFound; }
void ModelCache::put(std::string_view, const CachedModel*) {}
Status ModelCache::preload(std::string_view) { return success(); }
const Sprite* ModelCache::sprite(std::string_view) { return nullptr; }

namespace modelCache {
Result<CachedModel> prepare(Model) { return Error::OutOfMemory; }
} // namespace modelCache
} // namespace qm
