// A whole picture file decoded by its kind: one picture per sprite frame, one
// for a background, JPEG, depth picture or 3df texture (its largest level).
// What the texture set turns into textures.
#pragma once

#include "loaders/graphics/file_kind.h"
#include "loaders/graphics/rgba_image.h"
#include "platform/result.h"

#include <span>
#include <string_view>
#include <vector>

namespace qm::picture {

// UnsupportedResource for sounds and any other kind, whatever the bytes hold.
Result<std::vector<RgbaImage>> decodeFrames(FileKind kind, std::span<const uint8_t> bytes);

// The kind told by the path's extension.
Result<std::vector<RgbaImage>> decodeFrames(std::string_view path, std::span<const uint8_t> bytes);

} // namespace qm::picture
