// The battle's floating texts: queued over an object so that texts at one
// spot never overlap, and placed on the frame by their state.
#pragma once

#include "core/world/effect_list.h"
#include "fx/texts/text_kinds.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {
struct Camera;
struct Object;
struct World;
}

namespace qm::combatText {

// Puts the new text into the spot's queue: it waits until every text at its
// exact point that starts no later has risen clear, and every text queued
// to start after it is pushed back behind it in turn. Only texts at exactly
// the same x and y wait for each other. The new text is appended.
// Errors: OutOfMemory, the text lost.
Status queue(std::pmr::vector<TextEffect>& texts, TextEffect text, int32_t startDelay, const textEffect::TextPace& pace);

// A text of the kind over the object, queued into the battle's texts.
// Errors: OutOfMemory, the text lost.
Status show(World& world, const Object& object, std::string_view text, uint32_t kind);

// A text of the kind over the object, not queued: for the callers that keep
// their own texts (the turn banners, a refusal over an actor).
TextEffect made(World& world, const Object& object, std::string_view text, uint32_t kind);

// Where and how a text shows on the 640x480 frame; the glyphs are drawn
// from it by the interface.
struct TextPlacement {
    float x = 0.0f;  // frame pixels
    float y = 0.0f;
    float scale = 1.0f;
    std::array<float, 3> colour{};  // 0..1
    float alpha = 1.0f;
    std::string_view text;
};

// What the placement reads besides the text: the view's camera, its offset,
// the level's actor scale and "teff_height" (650).
struct PlacementView {
    const Camera* camera = nullptr;
    float viewX = 0.0f;
    float viewY = 0.0f;
    float actorScale = 0.15f;
    int64_t height = 650;
};
PlacementView placementView(World& world, float viewX, float viewY);

// None while the text still waits. Near the frame's top edge (within 80
// pixels) a text is placed 50 pixels plus its rise from the top and so moves
// down instead of up.
std::optional<TextPlacement> place(const TextEffect& text, const PlacementView& view);

} // namespace qm::combatText
