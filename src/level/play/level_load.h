// Loading a level's presentation side: the play state of the running World
// with its background, sprite archive, layer textures, music and walk-map
// overlays, made whole or not at all.
#pragma once

#include "level/play/level_audio.h"
#include "level/play/play_state.h"
#include "loaders/store/io.h"
#include "loaders/levels/walk_map.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"

#include <memory>

namespace qm::level {

// What the application lends every play state it loads; it outlives them.
struct LevelSources {
    Io* io = nullptr;  // required
    platform::Renderer* renderer = nullptr;  // none: a level that needs a texture fails with Sdl
    DirHandle dataFolder;  // the folder of the classic archives the level's store mounts
    const AudioContext* audio = nullptr;  // none: the application has no audio
    ModelCache* models = nullptr;     // none: no layer textures are made
    TextureCache* textures = nullptr;
    SpriteTextures* sprites = nullptr;  // the play state's until the frame drawing lends its own
    ImageTextures* images = nullptr;
    LayerPass* layerPass = nullptr;   // makes the layer textures when a model cache is given
};

// A new play state for the World's level. Errors: the provider's background
// read, NoSpaceLeft or NotFound for a level name that makes no archive path,
// FileNotFound when the level has no "<level>/sprite.dat", the archive's and
// the picture's read and decode errors (UnsupportedResource for a picture
// kind the loader has no decoder for), the layer's, Sdl, OutOfMemory. A
// failure leaves nothing behind: no texture, no open file, no voice. A music
// failure is only the warning "music: " and the error's name.
Result<std::unique_ptr<PlayState>> loadContents(const LevelSources& sources, World& world);

// One RGBA pixel per walk cell: path-link ends (255, 60, 220, 200),
// walkable (40, 255, 80, 70), else clear. Errors: OutOfMemory.
Result<RgbaImage> walkOverlayPicture(const WalkMap& walk);

} // namespace qm::level
