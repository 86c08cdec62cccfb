/*
 * Uploads a sprite's frames, and the named textures, to the renderer on first use and serves them
 * from two maps afterwards. get calls load on a miss; load makes one texture per frame and, for
 * two or more, addAtlas tries to add a shared one. The textures themselves belong to owned_, while
 * entries and named_ hold plain pointers into it, so the three must be emptied together.
 */
#include "level/textures/sprite_textures.h"

#include "level/models/model_cache.h"
#include "level/textures/texture_cache.h"
#include "loaders/store/media_paths.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/text.h"

#include <algorithm>
#include <new>

namespace qm {
namespace {

constexpr size_t kMaxSpriteName = 64;
constexpr size_t kTexturePathCapacity = 96;

// The low three bits of a blend index: none, the first custom mode, blend,
// the other three custom modes; 6 and 7 draw as the layer draws them.
constexpr const std::array<platform::BlendMode, 4>& kCustom = platform::kCustomBlendModes;
constexpr std::array<platform::BlendMode, 8> kBlendTable{
    platform::BlendMode::None, kCustom[0], platform::BlendMode::Blend,  kCustom[1],
    kCustom[2],                kCustom[3], platform::BlendMode::Screen, platform::BlendMode::Additive,
};

} // namespace

// Higher bits are ignored: 13 is read as 5 and gives kCustom[3].
platform::BlendMode spriteBlendMode(uint8_t blendIndex) { return kBlendTable[blendIndex & 7]; }

SpriteTextures::SpriteTextures(platform::Renderer& renderer, ModelCache& models, TextureCache& textures)
    : renderer_(&renderer), models_(&models), textures_(&textures)
{
}

SpriteTextures::~SpriteTextures() = default;

SpriteTextureEntry SpriteTextures::load(std::string_view name)
{
    const Sprite* sprite = models_->sprite(name);
    if (sprite == nullptr || sprite->frames.empty()) return {};
    SpriteTextureEntry entry;
    entry.blendIndex = static_cast<uint8_t>(sprite->blendIndex & 7);
    // Marks where this sprite's textures begin, so a failure can take back just these.
    const size_t firstOwned = owned_.size();
    // Filled in step with entry.textures, so cell i of the atlas belongs to texture i even when
    // frames were skipped.
    std::vector<RgbaImage> pictures;
    for (const std::string& frame : sprite->frames) {
        auto path = paths::effectFrame(name, frame);
        if (!path) continue;
        std::optional<RgbaImage> picture = textures_->loadSingle(*path);
        if (!picture) continue;
        auto made = texture::fromRgbaLinear(*renderer_, *picture);
        if (!made) {
            // One refused texture gives up the whole sprite, unlike a missing picture, which costs
            // only its own frame.
            owned_.resize(firstOwned);
            return {};
        }
        // A blend mode the renderer refuses leaves the frame alpha-blended.
        static_cast<void>(made->setBlendMode(kBlendTable[entry.blendIndex]));
        owned_.push_back(std::make_unique<platform::Texture>(std::move(made).value()));
        entry.textures.push_back(owned_.back().get());
        pictures.push_back(std::move(*picture));
    }
    entry.textures.shrink_to_fit();
    entry.ok = !entry.textures.empty();
    if (entry.textures.size() > 1) addAtlas(entry, pictures);
    return entry;
}

void SpriteTextures::addAtlas(SpriteTextureEntry& entry, std::span<const RgbaImage> frames)
{
    // Past this side an atlas costs more memory than its draws save.
    constexpr int kMostAtlasSide = 2048;
    // A side of 0 or less becomes 0, which no frame fits, so no atlas is made; 16384 becomes 2048.
    const auto side = static_cast<uint32_t>(std::clamp(renderer_->maxTextureSide(), 0, kMostAtlasSide));
    std::optional<SpriteAtlas> atlas = packSpriteAtlas(frames, side);
    if (!atlas) return;
    auto made = texture::fromRgbaLinear(*renderer_, atlas->picture);
    // Without the atlas the frames draw from their own textures.
    if (!made || !made->setBlendMode(kBlendTable[entry.blendIndex]).ok()) return;
    // Reached only after every check has passed, so an entry has both atlas and cells or neither.
    owned_.push_back(std::make_unique<platform::Texture>(std::move(made).value()));
    entry.atlas = owned_.back().get();
    entry.cells = std::move(atlas->cells);
}

const SpriteTextureEntry& SpriteTextures::get(std::string_view name)
{
    if (name.empty() || name.size() > kMaxSpriteName) return empty_;
    try {
        std::string key = text::toLower(name);
        if (const auto hit = entries_.find(key); hit != entries_.end()) return hit->second;
        // A failed load comes back as an empty entry and is stored like any other. References into
        // an unordered_map survive later insertions, so a returned entry holds until
        // releaseTextures.
        return entries_.emplace(std::move(key), load(name)).first->second;
    } catch (const std::bad_alloc&) {
        return empty_;
    }
}

// Asking for the count loads the sprite's textures if get has not done so yet.
uint32_t SpriteTextures::frameCount(std::string_view sprite)
{
    const SpriteTextureEntry& entry = get(sprite);
    return entry.ok ? static_cast<uint32_t>(entry.textures.size()) : 0;
}

platform::Texture* SpriteTextures::namedTexture(std::string_view name)
{
    try {
        // The key is the name as given, without lowering its case as get does, so two spellings
        // make two entries.
        if (const auto hit = named_.find(std::string(name)); hit != named_.end()) return hit->second;
        const auto path = paths::texture(name, kTexturePathCapacity);
        if (!path) return nullptr;
        platform::Texture* result = nullptr;
        if (std::optional<RgbaImage> picture = textures_->loadSingle(*path)) {
            if (auto made = texture::fromRgbaLinear(*renderer_, *picture)) {
                owned_.push_back(std::make_unique<platform::Texture>(std::move(made).value()));
                result = owned_.back().get();
            }
        }
        named_.emplace(std::string(name), result);
        return result;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Invalidates every texture pointer and entry handed out before; a later request loads again.
void SpriteTextures::releaseTextures()
{
    entries_.clear();
    named_.clear();
    owned_.clear();
}

} // namespace qm
