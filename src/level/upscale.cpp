/*
 * Stores a factor but enlarges nothing: texture returns the set's own frame paired with 1.0, and
 * xbr always reports OutOfMemory.
 */
#include "level/upscale.h"

namespace qm::upscale {

namespace {
uint32_t currentFactor = 1;
}

uint32_t factor() { return currentFactor; }
void setFactor(uint32_t value) { currentFactor = value; }

Scaled texture(TextureSet& set, platform::Renderer&, size_t frame)
{
    if (frame >= set.frameCount()) return {};
    return {&set.textures[frame], 1.0f};
}

Result<RgbaImage> xbr(const RgbaImage&, uint32_t) { return Error::OutOfMemory; }

} // namespace qm::upscale
