// The engine paths of textures and level sprites, built as the fixed lookup
// buffers hold them: a path that does not fit is none, never cut.
#pragma once

#include "platform/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm::paths {

// "textures/" + name. The texture cache builds it in 96 bytes, the texture source in 256.
std::optional<std::string> texture(std::string_view name, size_t capacity);

// "levels/" + level + "/sprites/" + name + "." + extension, in 256 bytes.
std::optional<std::string> depthSprite(std::string_view level, std::string_view name, std::string_view extension);

// level + "/sprite.dat", in 256 bytes. Errors: NoSpaceLeft when it does not
// fit, NotFound for a name the asset store refuses.
Result<std::string> spriteDat(std::string_view level);

// name + ".mp3", in 112 bytes. Errors as for spriteDat.
Result<std::string> mp3Name(std::string_view name);

// "effects/" + sprite + "/" + frame, in 160 bytes. Errors as for spriteDat.
Result<std::string> effectFrame(std::string_view sprite, std::string_view frame);

} // namespace qm::paths
