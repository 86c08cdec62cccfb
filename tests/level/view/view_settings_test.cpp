// The view's settings copied into the play state before each level view, and
// the level layers remade at the scale the render scale and zoom ask for.
#include "level/view/view_settings.h"

#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::view {
namespace {

// Checks how syncSettings carries a ViewSettings into the play state and when it asks the layer
// pass for new layers. The fixture puts a fake pass into a PlayState; the fake logs the scale,
// width and height of each request, and the tests compare that log with the requests they expect.
// In the layer tests one PlayState lives through all the steps, so what a step expects depends on
// the steps before it and their order matters.
struct LayerCall {
    uint32_t scale;
    uint32_t width;
    uint32_t height;
    friend bool operator==(const LayerCall&, const LayerCall&) = default;
};

// Makes the layers as asked, or fails with `failure` for any scale above 1
// (for every scale with `failAll`).
class FakeLayerPass final : public level::LayerPass {
public:
    Status createTextures(level::PlayState& state, uint32_t scale, uint32_t width, uint32_t height) override
    {
        // Logged before the failure check, so refused requests show up in the expected calls too.
        calls.push_back({scale, width, height});
        // Without failAll a request at scale 1 still succeeds, which lets a refused scale 3 fall
        // back to 1.
        if (failure && (scale > 1 || failAll)) return *failure;
        // A refused request returns before this, so the state keeps the scale and size of the last
        // accepted one.
        state.layerScale = scale;
        state.layerWidth = width;
        state.layerHeight = height;
        return success();
    }
    Status render(level::PlayState&, platform::Renderer&, platform::FPoint) override { return success(); }

    std::vector<LayerCall> calls;
    std::optional<Error> failure;
    bool failAll = false;
};

class ViewSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.layerPass = &layers;
        // An empty LayerResources is enough: a remake needs both the pass and this object to be
        // present, as NoLayersNoRemake shows.
        state.layer = std::make_unique<level::LayerResources>();
    }

    FakeLayerPass layers;
    level::PlayState state;
};

TEST(LayerScale, RenderScaleRaisedByTheZoomFromTwoOn)
{
    struct Case {
        uint32_t renderScale;
        float zoom;
        float backgroundScale;
        uint32_t scale;
    };
    // The rounded value is render scale × zoom × background scale less 0.01, then held between the
    // render scale and 4. So 4 × 3 gives ceil(11.99) = 12, cut to 4, and 2 × 0.5 gives ceil(0.99)
    // = 1, raised to 2.
    const Case cases[] = {
        {2, 2.0f, 1.0f, 4},      // ceil(3.99)
        {3, 1.0f, 1.0f, 3},      // ceil(2.99)
        {2, 1.0f, 1.0f, 2},      // ceil(1.99)
        {1, 3.0f, 2.0f, 1},      // render scale 1 keeps the layers at 1
        {2, 0.5f, 1.0f, 2},      // never below the render scale
        {4, 3.0f, 1.0f, 4},      // never above 4
        {2, 1.0f, 1.33125f, 3},  // the background scale counts: ceil(2.6525)
        {2, 1.005f, 1.0f, 2},    // ceil(2.0) within the 0.01 allowance
    };
    for (const Case& c : cases)
        EXPECT_EQ(layerScale(c.renderScale, c.zoom, c.backgroundScale), c.scale)
            << c.renderScale << " × " << c.zoom << " × " << c.backgroundScale;
}

TEST_F(ViewSettingsTest, OptionsAreCopiedIntoThePlayState)
{
    struct Effects final : level::ViewEffects {
        Status drawEffects(level::PlayState&, platform::Renderer&, platform::FPoint) override { return success(); }
        bool hasTextFonts() const override { return false; }
        Status drawCombatTexts(level::PlayState&, platform::Renderer&, platform::FPoint) override
        {
            return success();
        }
    } effects;
    ViewSettings app;
    app.options = {1.5f, 0, 1, 1, 7};
    app.shadows = false;
    app.debugOverlays = true;
    app.effects = &effects;
    // These two pointers serve only as distinct addresses to compare; the objects behind them are
    // of other types, so they must not be dereferenced.
    SpriteTextures* const sprites = reinterpret_cast<SpriteTextures*>(&effects);
    ImageTextures* const images = reinterpret_cast<ImageTextures*>(&app);
    app.spriteTextures = sprites;
    app.imageTextures = images;
    syncSettings(app, state);
    EXPECT_EQ(state.effects, &effects);
    EXPECT_EQ(state.spriteTextures, sprites);
    EXPECT_EQ(state.imageTextures, images);
    EXPECT_EQ(state.shadows, 0);
    EXPECT_EQ(state.debugOverlays, 1);
    EXPECT_EQ(state.actorScaleFactor, 1.5f);
    EXPECT_EQ(state.reuseFrames, 0);
    EXPECT_EQ(state.noDepth, 1);
    EXPECT_EQ(state.shadowDebug, 1);
    EXPECT_EQ(state.layerSwitch, 7);
    EXPECT_EQ(state.viewPaused, 0);
}

TEST_F(ViewSettingsTest, ViewPausesUnderTheInventoryTheMenuAndAKeypad)
{
    struct Case {
        bool inventory;
        bool menu;
        bool keypad;
        uint8_t paused;
    };
    // The last row shows that several open panels still give 1, not a count.
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 1}, {false, true, false, 1},
        {false, false, true, 1},  {true, true, true, 1},
    };
    for (const Case& c : cases) {
        ViewSettings app;
        app.inventoryOpen = c.inventory;
        app.menuOpen = c.menu;
        app.keypadOpen = c.keypad;
        syncSettings(app, state);
        EXPECT_EQ(state.viewPaused, c.paused) << c.inventory << c.menu << c.keypad;
    }
}

TEST_F(ViewSettingsTest, LayersAreRemadeWhenTheirScaleOrTheViewSizeChanges)
{
    struct Step {
        const char* name;
        uint32_t renderScale;
        float zoom;
        float marginX;
        float marginY;
        std::vector<LayerCall> calls;  // made by this step
    };
    // A margin counts on both sides: 640 + 2 × 106 = 852 and 480 + 2 × 60 = 600. In the margin
    // steps the scale stays 4, so the size alone causes the remake.
    const Step steps[] = {
        {"as made", 1, 1.0f, 0, 0, {}},
        {"render scale 2", 2, 1.0f, 0, 0, {{2, 640, 480}}},
        {"unchanged", 2, 1.0f, 0, 0, {}},
        {"zoomed in", 2, 2.0f, 0, 0, {{4, 640, 480}}},
        {"adaptive margins", 2, 2.0f, 106, 0, {{4, 852, 480}}},
        {"taller view", 2, 2.0f, 106, 60, {{4, 852, 600}}},
        {"back to the frame at scale 1", 1, 2.0f, 0, 0, {{1, 640, 480}}},
    };
    for (const Step& step : steps) {
        // Only the log is emptied; the state keeps the layers of the step before, which is why
        // "unchanged" expects no call.
        layers.calls.clear();
        ViewSettings app;
        app.renderScale = step.renderScale;
        app.zoom = step.zoom;
        app.marginX = step.marginX;
        app.marginY = step.marginY;
        syncSettings(app, state);
        EXPECT_EQ(layers.calls, step.calls) << step.name;
    }
}

TEST_F(ViewSettingsTest, NoLayersNoRemake)
{
    ViewSettings app;
    app.renderScale = 3;
    // Render scale 3 would ask for a remake, so the empty log shows that a missing layer, and then
    // a missing pass, each prevents it.
    state.layer.reset();
    syncSettings(app, state);
    state.layer = std::make_unique<level::LayerResources>();
    state.layerPass = nullptr;
    syncSettings(app, state);
    EXPECT_TRUE(layers.calls.empty());
    EXPECT_EQ(state.layerScale, 1u);
}

TEST_F(ViewSettingsTest, FailedRemakeWarnsOnceAndFallsBackToTheFrameAtScaleOne)
{
    // The final width check can hold only if an accepted request brings this back to 640.
    state.layerWidth = 852;  // made for a wider view before
    struct Step {
        const char* name;
        uint32_t renderScale;
        float marginX;
        std::optional<Error> failure;
        bool failAll;
        std::vector<LayerCall> calls;
        // Compared as a whole list, so an extra warning fails the step. The expected text is split
        // before the 3 because a hex escape would otherwise take that digit in.
        std::vector<std::string> warnings;
    };
    // Only the latest refusal is remembered. Width 640 is refused, then skipped when repeated; the
    // refusal at 852 replaces it, so 640 is tried again, and its success clears the memory, so 852
    // is tried again as well.
    const Step steps[] = {
        {"refused", 3, 0, Error::Sdl, false, {{3, 640, 480}, {1, 640, 480}},
         {"warning: actor layer \xC3\x97" "3: Sdl"}},
        {"the same again is not asked for", 3, 0, Error::Sdl, false, {}, {}},
        {"a wider view is asked for; the fallback's failure is not told", 3, 106, Error::OutOfMemory, true,
         {{3, 852, 480}, {1, 640, 480}}, {"warning: actor layer \xC3\x97" "3: OutOfMemory"}},
        {"back to the refused size once more", 3, 0, std::nullopt, false, {{3, 640, 480}}, {}},
        {"after a success the wider view is asked for again", 3, 106, Error::Sdl, false,
         {{3, 852, 480}, {1, 640, 480}}, {"warning: actor layer \xC3\x97" "3: Sdl"}},
    };
    for (const Step& step : steps) {
        layers.calls.clear();
        layers.failure = step.failure;
        layers.failAll = step.failAll;
        ViewSettings app;
        app.renderScale = step.renderScale;
        app.marginX = step.marginX;
        // Made anew in each step, so it holds that step's warnings alone.
        log::Capture capture;
        syncSettings(app, state);
        EXPECT_EQ(layers.calls, step.calls) << step.name;
        EXPECT_EQ(capture.lines(), step.warnings) << step.name;
    }
    // The fourth step left scale 3 in the state, so 1 here comes from the last step's fallback.
    EXPECT_EQ(state.layerScale, 1u);
    EXPECT_EQ(state.layerWidth, 640u);
}

} // namespace
} // namespace qm::view
