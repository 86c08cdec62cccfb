// The arithmetic under the effects drawing: billboard corners, colour
// cycles, the glow row of an object, the attack flame style, the colour and
// alpha rule, blend codes and the scratch arena.
#include "fx/draw/flame_style.h"
#include "fx/draw/primitives.h"
#include "fx/draw/scratch_arena.h"
#include "fx/fx_rig.h"
#include "level/view/color_cycle.h"
#include "level/view/effect_quads.h"
#include "level/view/effect_view.h"
#include "platform/log.h"
#include "rules/lookups/glow_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory_resource>
#include <new>
#include <string>
#include <vector>

namespace qm {
namespace {

void expectCorner(const EffectPoint& actual, const EffectPoint& expected)
{
    // The expected corners are written with seven decimals, so the comparison leaves room for
    // float rounding.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// The corners go round the centre as -R-U, +R-U, +R+U, -R+U. In the fixed view R = (0.866, -0.5,
// 0) and U = (0.5, 0.866, 0), so size 1 puts the first corner at (-0.866 - 0.5, 0.5 - 0.866) =
// (-1.366, -0.366). Straight below the eye, or at the eye itself, there is no level direction to
// build R from, and all four corners fall on the centre.
TEST(EffectGeometry, BillboardCorners)
{
    struct Row {
        const char* name;
        bool camera3d;
        EffectPoint centre;
        float size;
        level::QuadCorners corners;
    };
    // The perspective camera's eye stands at world (0, 0, 100): camera space keeps the height second.
    const Row rows[] = {
        {"fixed view, size 1 at the origin", false, {0, 0, 0}, 1.0f,
         {{{-1.3660254f, -0.3660254f, 0}, {0.3660254f, -1.3660254f, 0}, {1.3660254f, 0.3660254f, 0},
           {-0.3660254f, 1.3660254f, 0}}}},
        {"straight below the eye: the zero quad", true, {0, 0, 20}, 5.0f,
         {{{0, 0, 20}, {0, 0, 20}, {0, 0, 20}, {0, 0, 20}}}},
        {"at the eye: the zero quad", true, {0, 0, 100}, 5.0f,
         {{{0, 0, 100}, {0, 0, 100}, {0, 0, 100}, {0, 0, 100}}}},
        // d = (1, 0, 0): R = (0, -1, 0), U = d × R = (0, 0, -1).
        {"level with the eye, toward +x", true, {-10, 0, 100}, 1.0f,
         {{{-10, 1, 101}, {-10, -1, 101}, {-10, -1, 99}, {-10, 1, 99}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        level::EffectView view;
        view.camera.eye = {0.0f, 100.0f, 0.0f};
        view.camera.scale = 1.0f;
        view.camera3d = row.camera3d;
        const level::QuadCorners corners = level::billboard(view, row.centre, row.size);
        for (size_t k = 0; k < 4; ++k) expectCorner(corners[k], row.corners[k]);
    }
}

// The three channels share one row and differ in how they end. After 4 steps of 0.3 the sum is
// 1.2: r stops at its maximum 1, g wraps to 0.2. b climbs by 1 up to step 3 and then falls by 1 a
// step with no lower bound, so step 40 gives 3 - 37 = -34.
TEST(EffectGeometry, ColourCycles)
{
    testing::FxRig rig;
    struct Row {
        const char* row;
        uint32_t steps;
        uint32_t total;
        float r, g, b;
    };
    // r: start 0, step 0.3, maximum 1; g: modulo 1; b: a turn point of 2.
    rig.publish(R"(Material(name = "pulse", blend = screen, program = "dissolve",
        rgb = list(T(v = 0, rate = 0.3, max = 1), T(v = 0, rate = 0.3, wrap = 1), T(v = 0, rate = 1, flip_at = 2)),
        k = T(v = 0.25)))");
    const Row rows[] = {
        {"pulse", 0, 5, 0.0f, 0.0f, 0.0f},
        {"pulse", 3, 5, 0.9f, 0.9f, 3.0f},  // the step turns after step 3 (5 - 3 = 2)
        {"pulse", 4, 5, 1.0f, 0.2f, 2.0f},
        {"pulse", 5, 5, 1.0f, 0.5f, 1.0f},
        {"pulse", 40, 5, 1.0f, 0.0f, -34.0f},
        {"PULSE", 3, 5, 1.0f, 1.0f, 1.0f},  // rows are found by their exact name
        {"missing", 3, 5, 1.0f, 1.0f, 1.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.row) + " after " + std::to_string(row.steps));
        const level::CycleColour colour = level::colorCycle(rig.harness.rules, row.row, row.steps, row.total);
        EXPECT_NEAR(colour.r, row.r, 1e-5f);
        // A wrapped sum can land just under 1 or just over 0 for the same colour. Shifting by half
        // before the modulo brings both next to 0: 0.99999 becomes -0.00001. The values 0 and 1
        // count as equal here.
        EXPECT_NEAR(std::fmod(colour.g + 0.5f, 1.0f) - 0.5f, std::fmod(row.g + 0.5f, 1.0f) - 0.5f, 1e-5f);
        EXPECT_NEAR(colour.b, row.b, 1e-5f);
        // Only the exact name finds the row, and then its screen blend comes back as code 2 and
        // its k as a fade of 0.25. Any other name must give white with no blend and no fade.
        const bool found = std::string_view(row.row) == "pulse";
        EXPECT_EQ(colour.blendPresent, found ? 1 : 0);
        EXPECT_EQ(colour.blendCode, found ? 2 : 0);
        EXPECT_EQ(colour.fadeMode, found ? 1 : 0);
        EXPECT_FLOAT_EQ(colour.fade, found ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(colour.a, 1.0f);
    }
}

// With no rules published the answer is the same white as for a missing row, so a caller can
// multiply by the colour without checking first.
TEST(EffectGeometry, WithoutProjectRulesEveryCycleIsWhite)
{
    rules::RulesState rules;
    const level::CycleColour colour = level::colorCycle(rules, "pulse", 3, 5);
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 1.0f);
    EXPECT_EQ(colour.b, 1.0f);
    EXPECT_EQ(colour.a, 1.0f);
    EXPECT_EQ(colour.fade, 0.0f);
    EXPECT_EQ(colour.blendPresent, 0);
}

TEST(EffectGeometry, OwnNameBeatsClassInTheGlowRow)
{
    testing::FxRig rig;
    rig.publish(R"(Glow(fighter = "wolf", effect = "by_class"); Glow(fighter = "rex", effect = "by_name");
        Glow(fighter = 77, effect = "by_id"))");
    struct Row {
        rules::RowKey key;
        const char* effect;
    };
    // The key holds class, own name and id. All three match in the first row and the own name
    // wins; with the name unknown the class wins over the id, and the id decides only when the
    // other two find nothing. Unlike the colour cycles, the class matches whatever its case:
    // "WOLF" finds "wolf".
    const Row rows[] = {
        {{"wolf", "rex", 77}, "by_name"},
        {{"wolf", "other", 77}, "by_class"},
        {{"", "other", 77}, "by_id"},
        {{"WOLF", "", 0}, "by_class"},
        {{"cat", "other", 5}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.key.className) + "/" + std::string(row.key.ownName));
        const rows::GlowRow* glow = rules::bestGlowRow(rig.harness.rules, row.key);
        if (row.effect == nullptr) {
            EXPECT_EQ(glow, nullptr);
            // A key without a row ends here, since there is no glow to read an effect from.
            continue;
        }
        ASSERT_NE(glow, nullptr);
        EXPECT_EQ(glow->effect, row.effect);
    }
}

TEST(EffectGeometry, FlameStyleReadsItsTunables)
{
    // An empty rule set shows the defaults that a missing setting falls back to.
    testing::FxRig defaults;
    const effects::FlameStyle plain = effects::FlameStyle::load(defaults.harness.rules, {}, false);
    EXPECT_FLOAT_EQ(plain.scale, 1.6f);
    EXPECT_FLOAT_EQ(plain.add, 8.0f);
    EXPECT_FLOAT_EQ(plain.range, 160.0f);
    EXPECT_EQ(plain.colour1, (std::array<float, 3>{255, 160, 0}));
    EXPECT_EQ(plain.colour2, (std::array<float, 3>{60, 60, 255}));

    testing::FxRig rig;
    rig.publish(R"(Setting(name = "attack_flame_scale", int = 2); Setting(name = "attack_flame_add", float = -3.75);
        Setting(name = "attack_flame_range", float = 1e30); Setting(name = "attack_flame_col", int = 5);
        Setting(name = "attack_flame_col2", rgba = [1, 2, 3]))");
    // A whole number serves as a scale. The float settings for add and range come out as whole
    // numbers: -3.75 drops its fraction toward zero and gives -3, and 1e30, far too large for an
    // integer, gives 0 instead of the default 160.
    const effects::FlameStyle style = effects::FlameStyle::load(rig.harness.rules, {}, false);
    EXPECT_FLOAT_EQ(style.scale, 2.0f);
    EXPECT_FLOAT_EQ(style.add, -3.0f);
    EXPECT_FLOAT_EQ(style.range, 0.0f);
    EXPECT_EQ(style.colour1, (std::array<float, 3>{255, 160, 0}));  // a number under a colour is absent
    EXPECT_EQ(style.colour2, (std::array<float, 3>{1, 2, 3}));
}

// Alpha blending keeps the colour and passes the alpha on, held to at most 1. The additive and
// screen modes fold the alpha into the colour and leave alpha at 1, so 0.5 turns (0.2, 0.4, 0.6)
// into (0.1, 0.2, 0.3). A negative or NaN alpha counts as 0 there and gives black, which adds
// nothing to the picture.
TEST(EffectGeometry, ColourAndAlphaRule)
{
    struct Row {
        float alpha;
        uint8_t blendIndex;
        platform::FColour colour;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {0.5f, level::kBlendAlpha, {0.2f, 0.4f, 0.6f, 0.5f}},
        {1.5f, level::kBlendAlpha, {0.2f, 0.4f, 0.6f, 1.0f}},
        {0.5f, level::kBlendAdditive, {0.1f, 0.2f, 0.3f, 1.0f}},
        {-0.2f, level::kBlendScreen, {0.0f, 0.0f, 0.0f, 1.0f}},
        {nan, level::kBlendAdditive, {0.0f, 0.0f, 0.0f, 1.0f}},
    };
    for (const Row& row : rows) {
        const platform::FColour colour = effects::effectColour(0.2f, 0.4f, 0.6f, row.alpha, row.blendIndex);
        EXPECT_FLOAT_EQ(colour.r, row.colour.r);
        EXPECT_FLOAT_EQ(colour.g, row.colour.g);
        EXPECT_FLOAT_EQ(colour.b, row.colour.b);
        EXPECT_FLOAT_EQ(colour.a, row.colour.a);
    }
    EXPECT_EQ(level::blendIndexOfCode(0), level::kBlendAdditive);
    EXPECT_EQ(level::blendIndexOfCode(1), level::kBlendAlpha);
    EXPECT_EQ(level::blendIndexOfCode(2), level::kBlendScreen);
    // A code outside the three known ones falls back to additive, like code 0.
    EXPECT_EQ(level::blendIndexOfCode(3), level::kBlendAdditive);
}

TEST(EffectGeometry, RefusedCallsAreLoggedOnceAPass)
{
    std::vector<std::string> lines;
    // The sink writes into the local vector, so it has to be taken down again before the test
    // returns.
    log::setSink([&](std::string_view line) { lines.emplace_back(line); }, false);
    level::SdlRefusals refusals;
    refusals.note("effect quad");
    refusals.note("effect blend mode");
    log::resetSink();
    // Both refusals are counted, but only the first one is written to the log.
    EXPECT_EQ(refusals.count, 2u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("SDL: effect quad"), std::string::npos) << lines[0];
}

// Counts what reaches the heap through it.
class CountingResource final : public std::pmr::memory_resource {
public:
    int allocations = 0;

private:
    void* do_allocate(size_t bytes, size_t alignment) override
    {
        // Only requests are counted, not frees, so an unchanged number means that nobody asked the
        // heap again.
        ++allocations;
        return std::pmr::new_delete_resource()->allocate(bytes, alignment);
    }
    void do_deallocate(void* p, size_t bytes, size_t alignment) override
    {
        std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};

TEST(EffectGeometry, ScratchArenaKeepsItsCapacity)
{
    // Declared before the arena, so it is still there when the arena gives its blocks back.
    CountingResource upstream;
    effects::ScratchArena arena(upstream, 1024);
    // One frame asks for 100 to 139 bytes forty times, 4780 bytes before any padding, and then for
    // 5000 more at a stricter alignment. That is far beyond the initial 1024, so the first frame
    // is bound to grow the arena.
    const auto frame = [&] {
        arena.reset();
        for (int i = 0; i < 40; ++i) {
            void* p = arena.allocate(100 + static_cast<size_t>(i), 16);
            ASSERT_NE(p, nullptr);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        }
        (void)arena.allocate(5000, 64);
    };
    frame();
    const int grown = upstream.allocations;
    const size_t capacity = arena.capacity();
    EXPECT_GT(grown, 0);
    for (int i = 0; i < 3; ++i) frame();
    // After the first frame reset must keep what was gathered. If it returned blocks or swapped
    // them for a larger one, the next frames would raise this count.
    EXPECT_EQ(upstream.allocations, grown);
    EXPECT_EQ(arena.capacity(), capacity);
}

} // namespace
} // namespace qm
