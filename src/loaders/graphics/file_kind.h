// The kind of a picture or sound file, told by its extension.
#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

enum class FileKind : uint8_t {
    Sprite = 0,      // .spr, .spz
    Background = 1,  // .bkg
    Jpeg = 2,        // .jpg
    Depth = 3,       // .zbf
    Texture = 4,     // .3df
    Sound = 5,       // .wav, .mp3 (lower case only)
    Other = 6,
};

} // namespace qm

namespace qm::assets {

// Judged by the last component's extension; picture extensions ignore ASCII
// case, the two sound extensions match only in lower case.
FileKind fileKind(std::string_view path);

} // namespace qm::assets
