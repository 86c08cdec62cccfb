// The three model files in one fuzz input: u32 mesh length, u32 animation
// length, the mesh, the animations, the bone frames. Lengths past the end
// are cut to what is there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

struct ModelInput {
    std::span<const uint8_t> mesh;
    std::span<const uint8_t> animations;
    std::span<const uint8_t> frames;
};

inline ModelInput splitModelInput(std::span<const uint8_t> bytes)
{
    const auto lengthAt = [&](size_t at) {
        uint32_t v = 0;
        if (bytes.size() >= at + 4) std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    const std::span<const uint8_t> rest = bytes.subspan(std::min<size_t>(bytes.size(), 8));
    const size_t meshLength = std::min<size_t>(lengthAt(0), rest.size());
    const size_t animationLength = std::min<size_t>(lengthAt(4), rest.size() - meshLength);
    return {rest.first(meshLength), rest.subspan(meshLength, animationLength),
            rest.subspan(meshLength + animationLength)};
}
