// The main menu's animated model: the textures of its first eight
// materials, loaded once by their files' names through the checked texture
// loader; the frame its animation shows; and its meshes laid flat over the
// frame's centre, one textured geometry call per material.
#pragma once

#include "fx/draw/scratch_arena.h"
#include "level/models/model_cache.h"
#include "loaders/graphics/model.h"
#include "loaders/store/asset_store.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm::ui {

inline constexpr size_t kMenuMaterials = 8;
using MenuMaterialTextures = std::array<std::optional<platform::Texture>, kMenuMaterials>;

// The file a material's texture path names: what follows its last '/' or
// '\', and follows a drive prefix such as "C:".
std::string_view materialFileName(std::string_view path);

// The texture path of a material (a mesh of the model): its own, else the model's.
std::string_view materialTexturePath(const Model& model, const ModelPart& material);

// Loads the textures of the model's first eight materials by their files'
// names through `textures::load`, whose path check refuses a name that
// could leave the textures folder; a refused, missing or broken texture
// leaves its material untextured. The slots past the model's materials are emptied.
void loadMenuMaterials(platform::Renderer& renderer, AssetStore& store, const Model& model,
                       MenuMaterialTextures& textures);

// The frame `elapsedMs` into the model's animation of the name (ASCII
// case-insensitive): 30 frames a second over its range; 0 without it.
uint32_t menuAnimationFrame(const Model& model, std::string_view animation, uint64_t elapsedMs);

// The model's units in frame pixels: its own scale × 1.4, or 32.2 without one.
float menuModelScale(const CachedModel& model);

// Draws the frame's meshes of every material below eight that has a
// texture, in the blend mode and unmodulated, at x = 320 + s × (x + offset x),
// y = 240 - s × (y + offset y). The vertices are built in `scratch`, which
// is reset before returning. Errors: OutOfMemory, Sdl (logged).
Status drawMenuModel(platform::Renderer& renderer, const CachedModel& model, MenuMaterialTextures& textures,
                     platform::BlendMode blend, uint32_t frame, effects::ScratchArena& scratch);

} // namespace qm::ui
