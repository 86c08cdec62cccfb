// Reading tunables with their defaults, and what the start-up takes from them.
#include "app/startup/startup_tunables.h"
#include "level/view/grid_reveal.h"

#include "loaders/sound/sound_source.h"
#include "rules/tunables/tunable_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

// Drives the tunable readers, and the start-up that uses them, mostly through a lookup that serves
// values from a map and logs the names noted as used. The first test checks how single reads
// convert and fall back; the others run applyStartupTunables on a fresh App and inspect the view,
// sound and presentation it fills. The log keeps the order of the reads, which shows that the
// sound tunables are skipped when there is no source. The grid mode also lands in the state behind
// gridReveal::current(), which outlives each App.
class MapLookup final : public tunables::Lookup {
public:
    // The transparent comparator lets find() search by string_view without building a std::string.
    std::map<std::string, tunables::Value, std::less<>> values;
    // Names stay in call order with repeats kept, so a test can compare the exact sequence of
    // reads.
    std::vector<std::string> used;

    void noteUsed(std::string_view name) override { used.emplace_back(name); }
    std::optional<tunables::Value> find(std::string_view name) const override
    {
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
};

// A sound source that holds nothing: its presence is all the start-up reads.
class NoSounds final : public sound::SoundAssetSource {
public:
    std::optional<uint32_t> size(bool, std::string_view) override { return std::nullopt; }
    Result<sound::DecodedSound> load(bool, std::string_view) override { return Error::NotFound; }
};

TEST(TunableReads, IntAndFloatReadsConvertAndFallBack)
{
    struct Case {
        const char* name;
        std::optional<tunables::Value> value;
        int64_t asInt;
        float asFloat;
    };
    // Floats just below 2^63 are 2^39 apart, so 9223371487098961920 is the largest one under the
    // limit and converts exactly. Both 2^63 and -2^63 read as integer 0, not as the default 5,
    // while the float read returns them unchanged. A colour is not a number, so both reads give
    // their defaults.
    const Case cases[] = {
        {"missing", std::nullopt, 5, 2.5f},
        {"int", tunables::Value::ofInt(-7), -7, -7.0f},
        {"int 200", tunables::Value::ofInt(200), 200, 200.0f},
        {"float truncates up", tunables::Value::ofFloat(1.9f), 1, 1.9f},
        {"float truncates toward zero", tunables::Value::ofFloat(-1.9f), -1, -1.9f},
        {"float just below 2^63", tunables::Value::ofFloat(9223371487098961920.0f), 9223371487098961920, 9223371487098961920.0f},
        {"float 2^63", tunables::Value::ofFloat(9223372036854775808.0f), 0, 9223372036854775808.0f},
        {"float -2^63", tunables::Value::ofFloat(-9223372036854775808.0f), 0, -9223372036854775808.0f},
        {"colour", tunables::Value{0x00ff'8040u, tunables::Kind::Colour}, 5, 2.5f},
    };
    for (const Case& c : cases) {
        MapLookup table;
        if (c.value) table.values["t"] = *c.value;
        EXPECT_EQ(tunables::readInt(table, "t", 5), c.asInt) << c.name;
        EXPECT_EQ(tunables::readFloat(table, "t", 2.5f), c.asFloat) << c.name;
        // Each read notes the name once, even when the value is missing or of the wrong kind.
        EXPECT_EQ(table.used, (std::vector<std::string>{"t", "t"})) << c.name;
    }
    MapLookup table;
    // NaN is present but has no integer form, so it gives 0; the default is for values that are
    // absent or not numeric.
    table.values["nan"] = tunables::Value::ofFloat(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(tunables::readInt(table, "nan", 5), 0);
    table.values["Grid"] = tunables::Value::ofInt(2);
    EXPECT_EQ(tunables::readInt(table, "grid", 5), 5); // names are case-sensitive
}

TEST(StartupTunables, GridModeIsClampedIntoItsThreeModes)
{
    struct Case {
        tunables::Value value;
        uint8_t gridMode;
    };
    // The value is read as an integer first and clamped to 0..2 afterwards. So 1.9 truncates to 1,
    // while 1e30 is beyond the integer range, reads as 0 and stays 0 instead of being clamped down
    // to 2.
    const Case cases[] = {
        {tunables::Value::ofInt(7), 2},    {tunables::Value::ofInt(-3), 0},
        {tunables::Value::ofFloat(1.9f), 1}, {tunables::Value::ofInt(1), 1},
        {tunables::Value::ofFloat(1e30f), 0},
    };
    for (const Case& c : cases) {
        MapLookup table;
        table.values["grid_mode"] = c.value;
        app::App app;
        app::applyStartupTunables(table, app.view, app.sound, app.presentation);
        EXPECT_EQ(app.view.gridMode, c.gridMode) << std::bit_cast<int32_t>(c.value.payload);
        // The battle view's reveal starts in the same mode.
        EXPECT_EQ(static_cast<uint8_t>(view::gridReveal::current().mode), c.gridMode);
    }
    // The reveal state is shared by the whole process, so its defaults are put back for the tests
    // that follow.
    view::gridReveal::current() = {};
}

TEST(StartupTunables, SoundTunablesAreReadOnlyWithASoundSource)
{
    MapLookup table;
    table.values["sound_volume_start"] = tunables::Value::ofInt(200);
    table.values["sound_pan_factor"] = tunables::Value::ofFloat(0.5f);
    table.values["dialog_sound_control"] = tunables::Value::ofInt(0);
    table.values["disable_shadows"] = tunables::Value::ofInt(3);

    app::App silent;
    app::applyStartupTunables(table, silent.view, silent.sound, silent.presentation);
    EXPECT_FALSE(silent.sound.soundOn);
    // The table says 200, but without a source the placement keeps its own 320.
    EXPECT_EQ(silent.sound.placement.volumeStart, 320.0f);
    EXPECT_FALSE(silent.presentation.shadowsOn);
    EXPECT_EQ(table.used, (std::vector<std::string>{"grid_mode", "disable_shadows"}));

    NoSounds source;
    app::App app;
    app.sound.source = &source;
    // Cleared so that the second list holds the reads of the second run alone.
    table.used.clear();
    app::applyStartupTunables(table, app.view, app.sound, app.presentation);
    EXPECT_TRUE(app.sound.soundOn);
    EXPECT_EQ(app.sound.placement.volumeStart, 200.0f);
    // The falloff and the pan start are not in the table, so these two are defaults, although
    // their names are still noted as used.
    EXPECT_EQ(app.sound.placement.volumeFalloff, 0.004f);
    EXPECT_EQ(app.sound.placement.panStart, 320.0f);
    EXPECT_EQ(app.sound.placement.panFactor, 0.5f);
    EXPECT_FALSE(app.sound.placement.dialogSoundControl);
    EXPECT_EQ(table.used, (std::vector<std::string>{"grid_mode", "sound_volume_start", "sound_volume_falloff",
                                                    "sound_pan_start", "sound_pan_factor", "dialog_sound_control",
                                                    "disable_shadows"}));
}

TEST(StartupTunables, TheRulesTableServesTheStartup)
{
    tunables::TunableTable table;
    ASSERT_TRUE(table.put("grid_mode", tunables::Value::ofFloat(1.9f)).ok());
    ASSERT_TRUE(table.put("disable_shadows", tunables::Value::ofInt(1)).ok());
    app::App app;
    app::applyStartupTunables(table, app.view, app.sound, app.presentation);
    EXPECT_EQ(app.view.gridMode, 1);
    EXPECT_FALSE(app.presentation.shadowsOn);
}

TEST(StartupTunables, AnEmptyTableGivesTheDefaults)
{
    tunables::EmptyLookup table;
    app::App app;
    // Starting from 2 shows that the default 0 is really written, not merely left in place.
    app.view.gridMode = 2;
    app::applyStartupTunables(table, app.view, app.sound, app.presentation);
    EXPECT_EQ(app.view.gridMode, 0);
    EXPECT_TRUE(app.presentation.shadowsOn);
    EXPECT_FALSE(app.sound.soundOn);
}

} // namespace
} // namespace qm
