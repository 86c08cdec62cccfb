#include "level/play/level_load.h"

#include "core/world/world.h"
#include "level/play/level_music.h"
#include "level/play/view_seams.h"
#include "loaders/levels/game_data.h"
#include "loaders/store/media_paths.h"
#include "loaders/textures/texture_from_rgba.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"

#include <string>

namespace qm::level {
namespace {

constexpr uint32_t kLinkEnds = 6;
constexpr uint32_t kWalkable = 1;
constexpr uint32_t kLinkEndColour = rgba::pack(255, 60, 220, 200);
constexpr uint32_t kWalkableColour = rgba::pack(40, 255, 80, 70);
constexpr uint32_t kLayerWidth = 640;
constexpr uint32_t kLayerHeight = 480;

Result<std::optional<platform::Texture>> overlayTexture(platform::Renderer* renderer,
                                                        const std::optional<WalkMap>& walk)
{
    // A map without cells has no picture to show (and SDL makes no empty texture).
    if (!walk || walk->width == 0 || walk->height == 0) return std::optional<platform::Texture>();
    if (renderer == nullptr) return Error::Sdl;
    QM_TRY_ASSIGN(const RgbaImage picture, walkOverlayPicture(*walk));
    QM_TRY_ASSIGN(platform::Texture texture, texture::fromRgba(*renderer, picture));
    return std::optional<platform::Texture>(std::move(texture));
}

// The level's own store: one classic-archive mount over the data folder, the
// level's sprite archive opened in it.
Result<std::unique_ptr<AssetStore>> openLevelStore(const LevelSources& sources, std::string_view levelName)
{
    QM_TRY_ASSIGN(const std::string archivePath, paths::spriteDat(levelName));
    auto store = std::make_unique<AssetStore>(*sources.io);
    store->addMount(Mount::archives(sources.dataFolder));
    QM_TRY_ASSIGN(const Archive* archive, store->openArchive(archivePath));
    if (archive == nullptr) return Error::FileNotFound;
    return store;
}

Status loadBackground(PlayState& state, platform::Renderer* renderer)
{
    const std::string& picture = state.backgroundRecord.imagePath;
    if (picture.empty()) return success();
    if (renderer == nullptr) return Error::Sdl;
    QM_TRY_ASSIGN(const std::vector<uint8_t> bytes, state.store->readFile(picture));
    // The pixels stay for the upscaled copies of the picture.
    QM_TRY_ASSIGN(state.background, TextureSet::load(*renderer, picture, bytes, true));
    return success();
}

// The World's battle music, chosen at its creation only when neither a row nor
// a file of the level's name gives music, is the level's own music.
void startMusic(PlayState& state, const AudioContext& context, const World& world)
{
    state.audio.emplace(makeLevelAudio(context));
    const Status played =
        playMusic(*state.audio, world.rules.style().districtMusicRows, world.levelName, world.battleMusic);
    if (!played) log::warn(std::string("music: ") + std::string(errorName(played.error())));
}

Result<std::unique_ptr<PlayState>> load(const LevelSources& sources, World& world)
{
    LevelBackground record;
    if (world.provider != nullptr) {
        QM_TRY_ASSIGN(record, world.provider->readBackground());
    }
    QM_TRY_ASSIGN(std::unique_ptr<AssetStore> store, openLevelStore(sources, world.levelName));

    // From here on the play state owns what is made: a failure frees it whole.
    auto state = std::make_unique<PlayState>();
    state->io = sources.io;
    state->renderer = sources.renderer;
    state->world = &world;
    state->modelCache = sources.models;
    state->textureCache = sources.textures;
    state->spriteTextures = sources.sprites;
    state->imageTextures = sources.images;
    // Without a model cache there are no layer textures: the level draws without its layers.
    state->layerPass = sources.models != nullptr ? sources.layerPass : nullptr;
    state->audioContext = sources.audio;
    state->backgroundRecord = std::move(record);
    state->store = std::move(store);

    QM_TRY(loadBackground(*state, sources.renderer));
    if (state->layerPass != nullptr) {
        QM_TRY(state->layerPass->createTextures(*state, 1, kLayerWidth, kLayerHeight));
    }
    if (sources.audio != nullptr) startMusic(*state, *sources.audio, world);
    QM_TRY_ASSIGN(state->walkOverlay, overlayTexture(sources.renderer, world.geometry.walk));
    QM_TRY_ASSIGN(state->walk2Overlay, overlayTexture(sources.renderer, world.geometry.walk2));
    return state;
}

} // namespace

Result<RgbaImage> walkOverlayPicture(const WalkMap& walk)
{
    QM_TRY_ASSIGN(RgbaImage picture, RgbaImage::blank(walk.width, walk.height));
    uint8_t* out = picture.bytes().data();
    const size_t cells = std::min(walk.cells.size(), static_cast<size_t>(walk.width) * walk.height);
    for (size_t i = 0; i < cells; ++i) {
        const uint32_t flags = walk.cells[i].flags;
        if ((flags & kLinkEnds) != 0) rgba::store(out + i * 4, kLinkEndColour);
        else if ((flags & kWalkable) != 0) rgba::store(out + i * 4, kWalkableColour);
    }
    return picture;
}

Result<std::unique_ptr<PlayState>> loadContents(const LevelSources& sources, World& world)
{
    // Allocations fail by throwing; whatever was made by then is freed on the way out.
    return catchOutOfMemory([&] { return load(sources, world); });
}

} // namespace qm::level
