/*
 * Builds a store over a data folder's archives and returns it in a context only after one required
 * archive has opened.
 */
#include "loaders/textures/model_source_context.h"

namespace qm {

Result<std::unique_ptr<ModelSourceContext>> ModelSourceContext::open(Io& io, DirHandle datFolder)
{
    AssetStore store(io);
    store.addMount(Mount::archives(datFolder));
    QM_TRY_ASSIGN(const Archive* archive, store.openArchive("common/other.dat"));
    if (archive == nullptr) return Error::NotFound;
    return std::make_unique<ModelSourceContext>(std::move(store));
}

} // namespace qm
