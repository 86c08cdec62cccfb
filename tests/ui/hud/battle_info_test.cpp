// The battle information line by phase, with the selected fighter's state
// and the fallback when the line would not fit.
#include "ui/hud/battle_info.h"

#include "ui/text/text_canvas.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::ui::hud {
namespace {

// Checks the battle line as text first and as pixels second. battleInfoLine picks its wording from
// the phase, the turn number and the selected fighter, if there is one; drawBattleInfoBar then
// puts a finished line on a dark band. The two are tested apart, so the drawing test passes its
// own text.
TEST(BattleInfo, LineByPhase)
{
    InfoFighter hero{"Ann", "Pistol", 12, 20, 3, 2.5f};
    // All four flags are set, yet the expected line names two: frozen/asleep hides done, and
    // gassed hides defending. The bare fighter below sets only the weaker two, so they appear.
    InfoFighter asleep = hero;
    asleep.frozenOrAsleep = true;
    asleep.acted = true;
    asleep.gassed = true;
    asleep.defending = true;
    InfoFighter bare = hero;
    bare.weapon = {};
    bare.acted = true;
    bare.defending = true;
    // A name this long makes the line too long, and the phase's short wording replaces the whole
    // line instead of a cut one.
    const std::string longName(150, 'n');
    InfoFighter named = hero;
    named.name = longName;
    const struct {
        uint8_t phase;
        std::optional<InfoFighter> selected;
        std::string line;
    } cases[] = {
        {0, std::nullopt, "Enemies appear..."},
        {1, std::nullopt, "Your turn"},
        {1, hero, "Turn 4: Ann hp 12/20 lv 3 move 2.5 Pistol  [Q]weapon [X]defend [E]end"},
        {1, asleep, "Turn 4: Ann hp 12/20 lv 3 move 2.5 Pistol (frozen/asleep) [gassed]  [Q]weapon [X]defend [E]end"},
        {1, bare, "Turn 4: Ann hp 12/20 lv 3 move 2.5 - (done) [defending]  [Q]weapon [X]defend [E]end"},
        {1, named, "Your turn"},
        {2, std::nullopt, "Turn 4: enemies move"},
        {3, std::nullopt, "Counterattack!"},
        {3, bare, "COUNTERATTACK: Ann with - - click an enemy, [E] skip"},
        {3, named, "Counterattack!"},
        {4, hero, "Victory!"},
        {5, std::nullopt, "Defeat (Backspace to leave)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(battleInfoLine(c.phase, 4, c.selected), c.line) << int(c.phase);
    }
}

class BattleInfoBar : public textTests::TextCanvas {};

TEST_F(BattleInfoBar, BandAndText)
{
    // Drawn over white so that the band's darkness can be measured: 255 × (255 − 170) / 255 = 85.
    // The rows 395 and 410 stay white, which bounds the band above and below.
    const textTests::Picture shown =
        draw([&] { ASSERT_TRUE(drawBattleInfoBar(renderer(), "Victory!").ok()); }, {255, 255, 255});
    const textTests::Rgb band = shown.at(600, 400);
    EXPECT_NEAR(band[0], 255 * 85 / 255, 2) << "black at 170 of 255 over white";
    EXPECT_EQ(shown.at(600, 395), (textTests::Rgb{255, 255, 255}));
    EXPECT_EQ(shown.at(600, 410), (textTests::Rgb{255, 255, 255}));
    EXPECT_TRUE(shown.inked(textTests::Rgb{255, 230, 160}).has_value()) << "the line's text";
}

} // namespace
} // namespace qm::ui::hud
