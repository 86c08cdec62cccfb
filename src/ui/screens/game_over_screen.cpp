/*
 * Draws the game-over screen as a full-target picture with four centred lines of text over it. The
 * colours are read from the tunables first and handed in with the parts; answerLook then turns the
 * highlight into a colour and a scale for each answer.
 */
#include "ui/screens/game_over_screen.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"

namespace qm::ui {
namespace {

constexpr float kPromptCentreX = 320.0f;

tunables::Rgb colourNamed(tunables::Lookup& table, std::string_view name, tunables::Rgb fallback)
{
    // The name is noted before the read, so it counts as used even when the fallback is what comes
    // back.
    table.noteUsed(name);
    return tunables::readColour(table, name, fallback);
}

Status promptLine(platform::Renderer& renderer, const UiFont& font, std::string_view text, tunables::Rgb colour,
                  float y, float scale)
{
    // Bytes become shares of one: a red of 240 gives about 0.94.
    const TextTint tint{colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f};
    return drawText(font, renderer, text, tint, platform::BlendMode::Blend, {kPromptCentreX, y, scale}, 1.0f, true);
}

} // namespace

GameOverColours readGameOverColours(tunables::Lookup& table)
{
    // The struct's own defaults serve as the fallbacks, so each colour is passed in before it is
    // overwritten.
    GameOverColours colours;
    colours.title = colourNamed(table, "cftGameOver", colours.title);
    colours.selected = colourNamed(table, "cftGameOverSelected", colours.selected);
    colours.other = colourNamed(table, "cftGameOverChoose", colours.other);
    return colours;
}

AnswerLook answerLook(const GameOverColours& colours, uint8_t highlight, uint8_t answer)
{
    if (highlight == answer) return {colours.selected, 0.6f};
    return {colours.other, 0.5f};
}

Status drawGameOverScreen(platform::Renderer& renderer, const GameOverParts& parts)
{
    // Null rectangles stretch the whole picture over the whole target. Without a picture the texts
    // go over what is already there.
    if (parts.picture != nullptr && !renderer.copy(*parts.picture, nullptr, nullptr)) {
        log::sdlError(platform::lastError());
        return Error::Sdl;
    }
    const core::TextMap* texts = parts.texts;
    QM_TRY(promptLine(renderer, parts.font, core::textMap::getOr(texts, 500, "Game Over"), parts.colours.title,
                      220.0f, 2.25f));
    QM_TRY(promptLine(renderer, parts.font, core::textMap::getOr(texts, 531, "Repeat Battle"), parts.colours.title,
                      300.0f, 0.6f));
    const AnswerLook yes = answerLook(parts.colours, parts.highlight, 0);
    QM_TRY(promptLine(renderer, parts.font, core::textMap::getOr(texts, 532, "Yes"), yes.colour, 330.0f, yes.scale));
    const AnswerLook no = answerLook(parts.colours, parts.highlight, 1);
    return promptLine(renderer, parts.font, core::textMap::getOr(texts, 533, "No"), no.colour, 355.0f, no.scale);
}

} // namespace qm::ui
