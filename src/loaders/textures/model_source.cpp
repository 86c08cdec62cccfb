/*
 * Reads a model's files through an asset store into one Model, and an effect's description into a
 * file that owns its bytes. Both readers are also offered through a table of plain function
 * pointers that carries the context as an untyped pointer.
 */
#include "loaders/textures/model_source.h"

#include "loaders/store/path_buffer.h"

namespace qm {
namespace {

Result<std::vector<uint8_t>> readModelFile(AssetStore& store, std::string_view name, std::string_view extension)
{
    QM_TRY_ASSIGN(const std::string path, model::filePath(name, extension));
    return store.readFile(path);
}

// Only whether the file is there counts; it is never read.
bool has2sFile(AssetStore& store, std::string_view name)
{
    // A path that cannot be built counts as no file, so this check never fails a load.
    const Result<std::string> path = model::filePath(name, ".2s");
    return path && store.exists(*path);
}

} // namespace

Result<Model> ModelSource::load(ModelSourceContext& context, std::string_view name)
{
    // Each file is checked before the next is read, so a broken mesh is
    // reported as such even when its other files are missing.
    QM_TRY_ASSIGN(const std::vector<uint8_t> mesh, readModelFile(context.store, name, ".msh"));
    QM_TRY_ASSIGN(Model model, model::parseMesh(mesh));
    QM_TRY_ASSIGN(const std::vector<uint8_t> animations, readModelFile(context.store, name, ".ani"));
    QM_TRY_ASSIGN(model.animations, model::parseAnimations(animations));
    QM_TRY_ASSIGN(const std::vector<uint8_t> boneFrames, readModelFile(context.store, name, ".bfr"));
    QM_TRY(model::attachBoneFrames(model, boneFrames));
    model.has2sFile = has2sFile(context.store, name);
    return model;
}

Result<DscFile> ModelSource::readDsc(ModelSourceContext& context, std::string_view name)
{
    QM_TRY_ASSIGN(const std::string path, model::dscPath(name));
    DscFile file;
    QM_TRY_ASSIGN(file.bytes, context.store.readFile(path));
    // Parsed from the buffer inside the result, not from a local one, because the names point into
    // it.
    file.list = model::parseDsc(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    return file;
}

ModelAssetSource makeModelAssetSource(std::unique_ptr<ModelSourceContext> context)
{
    ModelAssetSource source;
    // Ownership passes to a raw pointer here. The table has no destructor, so destroy must be
    // called exactly once, after the last load or readDsc.
    source.context = context.release();
    // The lambdas capture nothing, which lets them convert to function pointers; their state
    // arrives through owner.
    source.load = [](void* owner, std::string_view name) {
        return ModelSource::load(*static_cast<ModelSourceContext*>(owner), name);
    };
    source.readDsc = [](void* owner, std::string_view name) {
        return ModelSource::readDsc(*static_cast<ModelSourceContext*>(owner), name);
    };
    // The cast is needed for the context's destructor to run, since deleting a void pointer is
    // undefined.
    source.destroy = [](void* owner) { delete static_cast<ModelSourceContext*>(owner); };
    return source;
}

} // namespace qm
