// The game-over screen: the frozen last picture of the lost battle over the
// whole target, "Game Over", the question "Repeat Battle" and the answers
// "Yes" and "No", the highlighted one larger and brighter.
#pragma once

#include "core/catalogue/text_map.h"
#include "platform/result.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/texture.h"
#include "rules/tunables/tunables_lookup.h"
#include "ui/text/interface_text.h"

#include <cstdint>

namespace qm::ui {

struct GameOverColours {
    tunables::Rgb title{240, 64, 64};
    tunables::Rgb selected{255, 140, 40};
    tunables::Rgb other{170, 60, 10};
};
GameOverColours readGameOverColours(tunables::Lookup& table);

// How an answer is drawn: its colour and scale.
struct AnswerLook {
    tunables::Rgb colour;
    float scale = 0.5f;
};
// Answer 0 (yes) or 1 (no) under a highlight; a highlight other than 0 or
// 1 leaves both plain.
AnswerLook answerLook(const GameOverColours& colours, uint8_t highlight, uint8_t answer);

struct GameOverParts {
    const platform::Texture* picture = nullptr;
    UiFont font;
    uint8_t highlight = 0;
    const core::TextMap* texts = nullptr; // none: the English words
    GameOverColours colours;
};

// The picture and the texts; the pointer is the caller's. Errors: Sdl,
// logged, and those of the text drawing.
Status drawGameOverScreen(platform::Renderer& renderer, const GameOverParts& parts);

} // namespace qm::ui
