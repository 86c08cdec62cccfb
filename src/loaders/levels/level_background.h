// A level's background for the level loader and the renderer: which picture
// file it has, its lights, its depth picture and the camera file's depth
// mapping or camera; and the cheaper question of the picture's size.
#pragma once

#include "loaders/store/asset_store.h"
#include "loaders/levels/bg_camera.h"
#include "loaders/graphics/depth_picture.h"
#include "loaders/levels/lights_file.h"
#include "loaders/store/safe_path.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qm {

struct LevelBackground {
    std::string imagePath;  // the bkg path when it exists, else the jpg path when it exists, else empty
    std::optional<LevelLights> lights;
    std::optional<DepthPicture> depth;
    std::optional<DepthFit> depthFit;
    std::optional<BackgroundCamera> camera;
};

struct BackgroundSize {
    uint32_t width = 0;
    uint32_t height = 0;
    friend bool operator==(const BackgroundSize&, const BackgroundSize&) = default;
};

namespace levelFiles {

// The picture's path, then lights.lts, background.cfg and background.zbf of
// "levels/<level>/"; a missing file leaves its field absent. Errors:
// NoSpaceLeft (long level name), BadSyntax (lights), the depth decoder's,
// and any read error but NotFound.
Result<LevelBackground> readBackground(AssetStore& store, const SafePath& level);

// From the bkg head's 20 bytes, or else from the jpg's head; none on any
// problem (a bkg shorter than its head does not fall back to the jpg).
std::optional<BackgroundSize> readBackgroundSize(AssetStore& store, const SafePath& level);

} // namespace levelFiles
} // namespace qm
