// The battle view's tunables: numbers and colours read by name with their
// defaults, and the tile pulse between its two bounds.
#include "level/view/view_tunables.h"

#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace qm::view {
namespace {

// The four rows show that a number read takes an int or a float, a colour read takes a colour, and
// an entry of the other kind gives the default instead of an error.
TEST(ViewTunables, NumbersAndColoursFollowTheReadingRules)
{
    struct Case {
        const char* name;
        std::optional<tunables::Value> entry;
        float number;                // read with the default 0.5
        platform::FColour colour;    // read with the default (10, 20, 30)
    };
    // The default bytes divided by 255, with the alpha passed as its own argument. In the colour
    // row 51 / 255 gives 0.2, and the alpha is still 0.25.
    const platform::FColour fallback{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 0.25f};
    const Case cases[] = {
        {"missing", std::nullopt, 0.5f, fallback},
        {"int", tunables::Value::ofInt(3), 3.0f, fallback},
        {"float", tunables::Value::ofFloat(0.75f), 0.75f, fallback},
        {"colour", tunables::Value::ofColour(255, 0, 51), 0.5f, {1.0f, 0.0f, 0.2f, 0.25f}},
    };
    for (const Case& c : cases) {
        tunables::TunableTable table;
        // Tracking is on before the reads, so usedNames can be checked after them. The missing row
        // expects the name there too: asking counts as use, even with no entry.
        table.setTracking(true);
        if (c.entry) {
            ASSERT_TRUE(table.put("value", *c.entry).ok());
        }
        EXPECT_EQ(numberTunable(table, "value", 0.5f), c.number) << c.name;
        EXPECT_EQ(colourTunable(table, "value", {10, 20, 30}, 0.25f), c.colour) << c.name;
        EXPECT_TRUE(table.usedNames().contains("value")) << c.name;
    }
}

TEST(ViewTunables, TilePulseSwingsBetweenItsBounds)
{
    // Phase 0 gives the midpoint, (0.2 + 0.4) / 2 = 0.3. The other two phases are a quarter turn
    // either way, where the sine is 1 and -1.
    tunables::TunableTable table;
    struct Case {
        float phase;
        float level;
    };
    // Defaults 0.2 to 0.4.
    for (const Case c : {Case{0.0f, 0.3f}, Case{1.5707964f, 0.4f}, Case{-1.5707964f, 0.2f}})
        EXPECT_NEAR(tileFlashLevel(table, c.phase), c.level, 1e-6f) << c.phase;
    ASSERT_TRUE(table.put("tile_flash_min", tunables::Value::ofInt(1)).ok());
    ASSERT_TRUE(table.put("tile_flash_max", tunables::Value::ofFloat(3.0f)).ok());
    ASSERT_TRUE(table.put("tile_flash_speed", tunables::Value::ofFloat(0.5f)).ok());
    for (const Case c : {Case{0.0f, 2.0f}, Case{1.5707964f, 3.0f}, Case{-1.5707964f, 1.0f}})
        EXPECT_NEAR(tileFlashLevel(table, c.phase), c.level, 1e-6f) << c.phase;
    // The pulse at tick 3 has the phase 0.5 × 3.
    EXPECT_NEAR(tilePulse(table, 3), 1.0f + (std::sin(1.5f) + 1.0f), 1e-6f);
}

} // namespace
} // namespace qm::view
