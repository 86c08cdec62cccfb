#include "level/model_cache.h"

namespace qm {

const Model* ModelCache::get(std::string_view) const { return nullptr; }

} // namespace qm
