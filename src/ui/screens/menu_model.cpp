/*
 * Turns a model's materials into textures and one animation frame into flat textured triangles.
 * Textures, material parts and meshes are matched by index, so slot i must be loaded from part i
 * of the model that is later drawn. Loading is separate from drawing, which takes the filled slots
 * and a frame number and skips a material whose slot is empty.
 */
#include "ui/screens/menu_model.h"

#include "level/models/model_anim.h"
#include "level/models/model_frames.h"
#include "loaders/textures/textures_load.h"
#include "platform/log.h"
#include "platform/sdl/subsystems.h"
#include "ui/screens/menu_step.h"

#include <algorithm>
#include <bit>
#include <memory_resource>
#include <span>

namespace qm::ui {
namespace {

constexpr float kModelCentreX = 320.0f;
constexpr float kModelCentreY = 240.0f;

// Room for `count` values in the scratch memory, left unset.
template <class T>
std::span<T> scratchArray(std::pmr::memory_resource& memory, size_t count)
{
    // An empty request gets an empty span without touching the allocator.
    if (count == 0) return {};
    return {std::pmr::polymorphic_allocator<T>(&memory).allocate(count), count};
}

// Resets the scratch memory however the drawing ends.
struct ScratchReset {
    effects::ScratchArena& scratch;
    ~ScratchReset() { scratch.reset(); }
};

} // namespace

std::string_view materialFileName(std::string_view path)
{
    // The folders go first, then the drive, so "C:\art\a.bmp" and "C:a.bmp" both give "a.bmp". The
    // second has no separator, which is why the drive needs its own step.
    const size_t separator = path.find_last_of("/\\");
    if (separator != std::string_view::npos) path.remove_prefix(separator + 1);
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (drive) path.remove_prefix(2);
    return path;
}

std::string_view materialTexturePath(const Model& model, const ModelPart& material)
{
    // The view points into the model or the material and is good only while that string lives
    // unchanged.
    return material.textureName.empty() ? std::string_view(model.textureName) : std::string_view(material.textureName);
}

void loadMenuMaterials(platform::Renderer& renderer, AssetStore& store, const Model& model,
                       MenuMaterialTextures& textures)
{
    for (size_t i = 0; i < textures.size(); ++i) {
        // Emptied before the range check, so a slot past the last part cannot keep a texture of an
        // earlier model.
        textures[i].reset();
        if (i >= model.parts.size()) continue;
        const std::string_view file = materialFileName(materialTexturePath(model, model.parts[i]));
        textures[i] = textures::load(renderer, store, file);
    }
}

uint32_t menuAnimationFrame(const Model& model, std::string_view animation, uint64_t elapsedMs)
{
    const ModelAnimation* found = modelFrames::findAnimation(model, animation);
    return found != nullptr ? menuModelFrame(found->firstFrame, found->lastFrame, elapsedMs) : 0;
}

float menuModelScale(const CachedModel& model)
{
    // An own scale of 20 gives 28. The fallback equals an own scale of 23, and it also catches
    // zero and negative scales, which would collapse or mirror the model.
    const float own = model.ownScale();
    return own > 0.0f ? own * 1.4f : 32.2f;
}

Status drawMenuModel(platform::Renderer& renderer, const CachedModel& model, MenuMaterialTextures& textures,
                     platform::BlendMode blend, uint32_t frame, effects::ScratchArena& scratch)
{
    // Declared ahead of everything that takes scratch memory, so the reset runs after the last
    // use, on the early return as well.
    const ScratchReset reset{scratch};
    const std::vector<ModelPart>& materials = model.model.parts;
    const size_t count = std::min(materials.size(), textures.size());
    // With no texture at all there is nothing to draw, so the frame's positions are not worked
    // out.
    if (std::none_of(textures.begin(), textures.begin() + static_cast<ptrdiff_t>(count),
                     [](const std::optional<platform::Texture>& texture) { return texture.has_value(); }))
        return success();
    const float s = menuModelScale(model);
    const std::array<float, 3> offset = model.offset();
    return catchOutOfMemory([&]() -> Status {
        QM_TRY_ASSIGN(const auto meshes, modelFrames::framePositions(scratch, model, frame));
        for (size_t i = 0; i < count && i < meshes.size(); ++i) {
            if (!textures[i]) continue;
            platform::Texture& texture = *textures[i];
            const ModelPart& material = materials[i];
            const std::span<const modelFrames::Position> points = meshes[i];
            // Positions and texture coordinates come from two lists, and the shorter one sets how
            // many vertices can be built.
            const size_t vertexCount = std::min(points.size(), material.vertices.size());
            const std::span<platform::Vertex> vertices = scratchArray<platform::Vertex>(scratch, vertexCount);
            for (size_t v = 0; v < vertexCount; ++v) {
                const modelFrames::Position& p = points[v];
                // Model y grows upwards and frame y downwards, hence the minus; the third
                // coordinate is dropped. With s = 28 and no offset, the point (1, 2) lands at
                // (348, 184). Elements 3 and 4 of the material's vertex hold the texture
                // coordinates as the bits of floats, so they are reinterpreted, not converted.
                vertices[v] = {{kModelCentreX + s * (p[0] + offset[0]), kModelCentreY - s * (p[1] + offset[1])},
                               {1.0f, 1.0f, 1.0f, 1.0f},
                               {std::bit_cast<float>(material.vertices[v][3]),
                                std::bit_cast<float>(material.vertices[v][4])}};
            }
            // Sized for every triangle; the ones dropped below leave the tail unset, so the draw
            // call gets just the first `kept` entries.
            const std::span<int> indices = scratchArray<int>(scratch, material.triangles.size() * 3);
            size_t kept = 0;
            for (const std::array<uint32_t, 3>& triangle : material.triangles) {
                // A corner past the built vertices would index outside the array, so the whole
                // triangle is dropped.
                if (triangle[0] >= vertexCount || triangle[1] >= vertexCount || triangle[2] >= vertexCount) continue;
                for (const uint32_t corner : triangle) indices[kept++] = static_cast<int>(corner);
            }
            if (kept == 0) continue;
            // A texture keeps its blend mode and colour between draws, so both are set again here.
            // A failure to set them is ignored; a failed draw ends the model.
            static_cast<void>(texture.setBlendMode(blend));
            static_cast<void>(texture.setColourMod(1.0f, 1.0f, 1.0f));
            if (!renderer.geometry(&texture, vertices, indices.first(kept))) {
                log::sdlError(platform::lastError());
                return Error::Sdl;
            }
        }
        return success();
    });
}

} // namespace qm::ui
