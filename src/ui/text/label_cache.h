// Short texts drawn every frame (the pointer label, hp numbers, object names)
// rasterised once into a texture and kept in the 96 slots of the interface
// runtime, the least recently drawn giving way to a new one, which takes
// over its texture where that holds the new picture.
#pragma once

#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "ui/state/interface_runtime.h"
#include "ui/text/label_key.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace qm::ui {

// The runtime's slots and their index, which finds a key's slot without a
// walk over all of them and keeps the use counter, raised on every look-up;
// a slot hit or filled takes the counter's new value as its stamp. One word,
// so that a look-up's arguments all pass in registers.
struct LabelCache {
    LabelSlots& labels;
};

inline LabelCache labelCacheOf(UiRuntime& runtime) { return {runtime.labels}; }

// The look-up half of drawCachedText: the label's picture with its stamp
// renewed, or null when it is not cached (the counter is raised either way).
const platform::Texture* findCachedText(LabelCache cache, const LabelFont& font, std::string_view text,
                                        const TextColour& colour, bool shadowed);

struct CachedTextPlace {
    float x = 0.0f;
    float y = 0.0f;
    bool centred = false;   // x is the middle: the picture starts at x − ⌊width / 2⌋
    bool shadowed = false;  // a (10, 10, 10) copy one pixel right and down under the text
};

// The label's texture, found or made and kept (the least recently drawn
// giving way), nothing drawn: drawCachedText without its copy. The picture
// lies at its top left, as large as drawCachedText draws it; the texture
// may be larger. Null without a font. Errors as drawCachedText.
Result<const platform::Texture*> cachedTextPicture(LabelCache cache, platform::Renderer& renderer,
                                                   const LabelFont& font, std::string_view text,
                                                   const TextColour& colour, bool shadowed);

// One line at (x, y) rounded to whole pixels, (text width + 2) × (line height
// + 2) large. Nothing and success without a font. A picture larger than the
// renderer's largest texture side is cut to that side and its part that fits
// is drawn. Errors: OutOfMemory (the cache unchanged), Sdl (logged).
Status drawCachedText(LabelCache cache, platform::Renderer& renderer, const LabelFont& font,
                      std::string_view text, const TextColour& colour, CachedTextPlace place);

// The label beside the pointer at (x, y): the name in white, the second text
// in its colour right after it, both shadowed; 40 right and 20 below the
// pointer, kept left of 638 by the name's width and above 470. Nothing and
// success without a font; errors as drawCachedText.
Status drawHoverLabel(LabelCache cache, platform::Renderer& renderer, const LabelFont& font, std::string_view name,
                      std::string_view second, TextColour secondColour, float x, float y);

} // namespace qm::ui
