/*
 * Gets a sprite's frame count from the first 12 bytes of its file, so the whole sprite is not
 * read. A bad path or a failed read counts as 0 frames.
 */
#include "classic/data/level_sprites.h"

#include "loaders/store/level_files.h"
#include "loaders/graphics/sprite.h"
#include "platform/text.h"

#include <array>

namespace qm::classic {

uint32_t levelSpriteFrameCount(AssetStore& store, const SafePath& level, std::string_view name)
{
    constexpr size_t kHeadSize = 12;
    const Result<std::string> path = levelFiles::levelPath(level, text::cat("/sprites/", name, ".spr"));
    if (!path) return 0;
    std::array<uint8_t, kHeadSize> head{};
    const std::optional<size_t> read = store.readPrefix(*path, head);
    if (!read) return 0;
    // Only the bytes really read are passed on, since a short file may fill less than the head.
    return spr1::frameCountFromHead(std::span(head).first(*read));
}

} // namespace qm::classic
