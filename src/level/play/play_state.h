// The presentation side of the loaded level (`PlayState`): its textures,
// sprite sets, audio record, view state and the switches the drawing reads.
// The World holds the simulation side; the application holds one play state
// in play and keeps the others by level name. A play state frees what it owns
// when it ends, in the fixed order of `deinit`.
#pragma once

#include "level/play/level_audio.h"
#include "level/play/play_clock.h"
#include "level/play/view_records.h"
#include "loaders/graphics/bitmap_font.h"
#include "loaders/store/asset_store.h"
#include "loaders/levels/level_background.h"
#include "loaders/graphics/rgba_image.h"
#include "loaders/textures/texture_set.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {
struct World;
class ModelCache;
class TextureCache;
class SpriteTextures;
class ImageTextures;
}

namespace qm::level {

class LayerPass;
class ViewEffects;

// What the layer pass keeps of one play state (its target, textures, frame
// arena and caches); made by `LayerPass::createTextures`, freed with the play state.
class LayerResources {
public:
    virtual ~LayerResources() = default;
};

// An empty rectangle has its minimum corner above its maximum.
struct UploadRect {
    uint32_t minX = 0xFFFFFFFFu;
    uint32_t minY = 0xFFFFFFFFu;
    uint32_t maxX = 0;
    uint32_t maxY = 0;
};

// A layer scale and view size asked of the layer pass.
struct LayerSize {
    uint32_t scale = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const LayerSize&, const LayerSize&) = default;
};

// The application's dialog font as a level borrows it: the glyphs the
// dialog box draws and each byte's advance. Both none without the font.
struct DialogFontRef {
    const BitmapFont* font = nullptr;
    const GlyphWidths* widths = nullptr;
};

class PlayState {
public:
    PlayState() = default;
    PlayState(const PlayState&) = delete;
    PlayState& operator=(const PlayState&) = delete;
    ~PlayState() { deinit(); }

    // Frees every owned member in the fixed order (sounds, effect frames,
    // layer resources, arrows, hover field and grid edges, sprite sets, walk
    // overlays with the walk-map pictures, background, the level's store, the
    // background record) and leaves the empty state; a second call frees nothing.
    void deinit();

    // Borrowed: they outlive the play state.
    platform::Renderer* renderer = nullptr;
    Io* io = nullptr;
    World* world = nullptr;
    ModelCache* modelCache = nullptr;      // none: no layer textures are made
    TextureCache* textureCache = nullptr;  // the texture source of the effect frames
    SpriteTextures* spriteTextures = nullptr;  // written by view::syncSettings
    ImageTextures* imageTextures = nullptr;    // the ring model's own texture, when no marker texture loads
    LayerPass* layerPass = nullptr;        // none: the level draws without its layers
    ViewEffects* effects = nullptr;        // none: no effects and no floating texts; written by syncSettings
    const void* frameDrawing = nullptr;    // the application's, copied at every entry
    DialogFontRef dialogFont;              // the application's, copied at every entry

    // The level's background record as the provider read it.
    LevelBackground backgroundRecord;
    // The level's own store with its sprite archive.
    std::unique_ptr<AssetStore> store;

    TextureSet background;  // empty when the level names no picture
    // Lower-cased sprite name -> its frames; a failed load stays as an empty set.
    std::unordered_map<std::string, TextureSet> spriteMap;
    // Lower-cased effect sprite name -> its frames in memory (effect frames).
    std::unordered_map<std::string, std::vector<RgbaImage>> effectFrames;

    std::optional<platform::Texture> walkOverlay;   // the level walk map, a pixel a cell
    std::optional<platform::Texture> walk2Overlay;  // the battle walk map

    std::optional<LevelAudio> audio;       // stopped and cleared while the state is kept
    const AudioContext* audioContext = nullptr;  // none: the application has no audio

    std::unique_ptr<LayerResources> layer;  // none until created, or without a model cache
    uint32_t layerScale = 1;
    uint32_t layerWidth = 640;
    uint32_t layerHeight = 480;
    // The size the layer pass last refused (warned about once): not asked for
    // again while the view keeps wanting it.
    LayerSize refusedLayers;
    UploadRect screenUploaded;
    UploadRect additiveUploaded;
    uint64_t lastDrawTick = 0;

    PlayClock clock;  // its ticksPerStep is the world speed
    float savedScrollX = 0.0f;
    float savedScrollY = 0.0f;
    uint8_t savedScroll = 0;
    uint8_t entered = 1;
    uint8_t followHero = 0;  // the camera keeps the selected hero in view outside battles

    // The view options the frame drawing copies in (view::syncSettings).
    float actorScaleFactor = 1.0f;
    uint8_t reuseFrames = 1;
    uint8_t noDepth = 0;
    uint8_t shadowDebug = 0;
    uint8_t layerSwitch = 0;  // the fourth switch byte, read by the layer pass
    uint8_t shadows = 1;
    // What the shadows of the last frame drawn covered: the pixels they
    // reached and those of them cut by the background's depth. None when
    // that frame drew no shadows.
    struct ShadowCounts {
        uint64_t lit = 0;
        uint64_t cutByBackground = 0;
    };
    std::optional<ShadowCounts> shadowCounts;
    uint8_t showSprites = 1;
    uint8_t debugOverlays = 0;  // the frame's copy of the hud debug layer
    uint8_t viewPaused = 0;

    // The level view's own state (drawing, marks, hover, debug pictures).
    ViewRecord view;

    // The view's scratch memory, reset at every view::drawLevel.
    std::pmr::monotonic_buffer_resource scratch{16 * 1024};
};

// The application's level in play (valid while `inPlay` is set) and the play
// states kept by level name (exact bytes) while the party is elsewhere.
struct PlaySlot {
    std::unique_ptr<PlayState> state;
    bool inPlay = false;
    std::unordered_map<std::string, std::unique_ptr<PlayState>> kept;
};

} // namespace qm::level
