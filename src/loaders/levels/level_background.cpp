/*
 * Answers two questions about a level's background through the AssetStore: readBackground gathers
 * the picture's path, lights, camera file and depth picture, and readBackgroundSize finds only the
 * picture's dimensions. Both prefer the bkg to the jpg. The first passes errors on to its caller,
 * while the second turns each one into an empty result.
 */
#include "loaders/levels/level_background.h"

#include "loaders/graphics/bkg_picture.h"
#include "loaders/store/level_files.h"

#include <stb_image.h>

#include <array>

namespace qm::levelFiles {

Result<LevelBackground> readBackground(AssetStore& store, const SafePath& level)
{
    LevelBackground background;
    QM_TRY_ASSIGN(std::string bkg, backgroundPath(level, "bkg"));
    // Only the path is settled here; the picture itself is not opened.
    if (store.exists(bkg)) {
        background.imagePath = std::move(bkg);
    } else {
        QM_TRY_ASSIGN(std::string jpg, backgroundPath(level, "jpg"));
        if (store.exists(jpg)) background.imagePath = std::move(jpg);
    }

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> lights, readLevelFile(store, level, "lights.lts"));
    if (lights) {
        QM_TRY_ASSIGN(LevelLights parsed, parseLights(asText(*lights)));
        background.lights = std::move(parsed);
    }

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> camera, readLevelFile(store, level, "background.cfg"));
    if (camera) {
        const CameraFile parsed = parseCameraFile(asText(*camera));
        // Both may stay empty although the file exists, for instance when its last "tl" is 0.
        background.depthFit = parsed.depthFit;
        background.camera = parsed.camera;
    }

    QM_TRY_ASSIGN(const std::optional<std::vector<uint8_t>> depth, readLevelFile(store, level, "background.zbf"));
    if (depth) {
        QM_TRY_ASSIGN(DepthPicture decoded, zbc1::decode(*depth));
        background.depth = std::move(decoded);
    }
    return background;
}

std::optional<BackgroundSize> readBackgroundSize(AssetStore& store, const SafePath& level)
{
    const Result<std::string> bkg = backgroundPath(level, "bkg");
    if (!bkg) return std::nullopt;
    if (store.exists(*bkg)) {
        std::array<uint8_t, 20> head{};
        const std::optional<size_t> count = store.readPrefix(*bkg, head);
        // A short read would leave zeros at the end of the buffer, so the head is used only when
        // all 20 bytes arrived.
        if (!count || *count != head.size()) return std::nullopt;
        const std::optional<bkg1::PictureSize> size = bkg1::sizeFromHead(head);
        if (!size) return std::nullopt;
        return BackgroundSize{size->width, size->height};
    }

    const Result<std::string> jpg = backgroundPath(level, "jpg");
    if (!jpg || !store.exists(*jpg)) return std::nullopt;
    // A jpg keeps its size behind segments of varying length, so a short fixed prefix might not
    // reach it; the whole file is read.
    const Result<std::vector<uint8_t>> bytes = store.readFile(*jpg);
    // stb_image takes the length as an int, which 2^31 would overflow.
    if (!bytes || bytes->size() >= (uint64_t{1} << 31)) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes->data(), static_cast<int>(bytes->size()), &width, &height, &channels)) return std::nullopt;
    // Checked before the casts, since a negative int would turn into a huge unsigned size.
    if (width <= 0 || height <= 0) return std::nullopt;
    return BackgroundSize{static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
}

} // namespace qm::levelFiles
