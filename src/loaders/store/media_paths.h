// The engine paths of textures, level sprites, sprite archives, music and
// effect frames, built as the fixed lookup buffers hold them: a path that does
// not fit is none, never cut. Every name part comes from data, so each one
// passes the asset store's path check first: a level name and an effect
// sprite's folder must be one safe segment, the other names safe relative
// paths; a refused name is NotFound (none where the answer is optional).
#pragma once

#include "platform/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace qm::paths {

// "textures/" + name. The texture cache builds it in 96 bytes, the texture
// source in 256. None when the name is refused or the path does not fit.
std::optional<std::string> texture(std::string_view name, size_t capacity);

// "levels/" + level + "/sprites/" + name + "." + extension, in 256 bytes. None
// when a part is refused (the extension must be one segment) or it does not fit.
std::optional<std::string> depthSprite(std::string_view level, std::string_view name, std::string_view extension);

// level + "/sprite.dat", in 256 bytes. Errors: NotFound for a level name the
// asset store refuses, NoSpaceLeft when it does not fit.
Result<std::string> spriteDat(std::string_view level);

// name + ".mp3", in 112 bytes. Errors as for spriteDat.
Result<std::string> mp3Name(std::string_view name);

// "effects/" + sprite + "/" + frame, in 160 bytes. Errors as for spriteDat.
Result<std::string> effectFrame(std::string_view sprite, std::string_view frame);

} // namespace qm::paths
