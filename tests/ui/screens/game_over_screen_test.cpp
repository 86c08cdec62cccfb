// The game-over prompt's answers: the highlighted one brighter and larger,
// both plain under a highlight that names neither.
#include "ui/screens/game_over_screen.h"

#include <gtest/gtest.h>

namespace qm::ui {
namespace {

// Checks the prompt's look without drawing: first the colour and scale that answerLook picks for a
// highlight and an answer, then how the colours are read from a tunables table. Both tests rest on
// the default GameOverColours, which the second expects back wherever the table gives no usable
// colour.
TEST(GameOverScreen, TheHighlightedAnswerStandsOut)
{
    const GameOverColours colours;
    const tunables::Rgb selected{255, 140, 40};
    const tunables::Rgb other{170, 60, 10};
    const struct {
        uint8_t highlight;
        uint8_t answer;
        tunables::Rgb colour;
        float scale;
    } cases[] = {{0, 0, selected, 0.6f}, {0, 1, other, 0.5f}, {1, 1, selected, 0.6f},
                 {1, 0, other, 0.5f},    {2, 0, other, 0.5f}, {2, 1, other, 0.5f}};
    for (const auto& row : cases) {
        const AnswerLook look = answerLook(colours, row.highlight, row.answer);
        EXPECT_EQ(look.colour, row.colour) << int(row.highlight) << int(row.answer);
        EXPECT_EQ(look.scale, row.scale) << int(row.highlight) << int(row.answer);
    }
}

TEST(GameOverScreen, ColoursComeFromTheTunablesOnlyAsColours)
{
    // Answers one name with a colour, one with an integer and the rest with nothing, which covers
    // the three outcomes of a lookup.
    class Table final : public tunables::Lookup {
    public:
        void noteUsed(std::string_view) override {}
        std::optional<tunables::Value> find(std::string_view name) const override
        {
            if (name == "cftGameOver") return tunables::Value::ofColour(1, 2, 3);
            if (name == "cftGameOverChoose") return tunables::Value::ofInt(5);
            return std::nullopt;
        }
    } table;
    const GameOverColours colours = readGameOverColours(table);
    EXPECT_EQ(colours.title, (tunables::Rgb{1, 2, 3}));
    // The integer is not taken as a colour, so both answers keep their defaults while the title
    // changes.
    EXPECT_EQ(colours.other, (tunables::Rgb{170, 60, 10}));
    EXPECT_EQ(colours.selected, (tunables::Rgb{255, 140, 40}));
}

} // namespace
} // namespace qm::ui
