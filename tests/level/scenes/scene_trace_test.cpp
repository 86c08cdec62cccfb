// The sample level's "trace" scene played tick by tick through the classic
// provider: waits, the fade, the panorama bars, a voiced and a voiceless
// dialog line, a follow-up scene and a level change, written as one line per
// tick whose state differs from the tick before.
#include "classic/data/classic_data.h"
#include "classic/scenes/scene_harness.h"
#include "fixtures/sample_game.h"
#include "level/scenes/scriptlets.h"
#include "platform/log.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::scene {
namespace {

// Plays one scene from the sample level and compares its whole course with a written trace. The
// scene file comes from a copy of the sample game through the classic data provider, while the
// dialog lines are put into the harness by the test. Each round advances the tick counter, steps
// the scene and then ticks the dialog, and stateLine turns the shared World into one line of text.
// A line is kept only when it differs from the previous one, so long waits collapse and a gap in
// the tick numbers means nothing visible changed.
std::string stateLine(const World& world)
{
    const Scriptlet& scene = world.play.scriptlet;
    const ScreenState& screen = world.play.screen;
    std::string line = "wait " + std::to_string(scene.waitKind);
    // The remaining ticks are written only for a tick wait, as in "wait 1/3"; other kinds print
    // their bare number, as in "wait 6".
    if (scene.waitKind == static_cast<uint8_t>(SceneWait::Ticks)) line += "/" + std::to_string(scene.waitTicks);
    line += " next " + std::to_string(scene.nextCommand);
    // The fade target and panorama offset are floats cut to whole numbers here, so a change in the
    // fraction alone adds no line to the trace.
    line += " fade " + std::to_string(static_cast<int>(screen.fadeTarget));
    line += " panorama " + std::to_string(screen.panorama) + "/" + std::to_string(static_cast<int>(screen.panoramaOffset));
    line += " sounds " + std::to_string(world.sound.sounds.size()) + " voices " + std::to_string(world.play.voices.size());
    line += " line " + std::string(world.play.dialog.line.text);
    // The quotes keep an empty name visible as ''. The dialog text before them is unquoted, so an
    // empty line shows as two blanks in a row.
    line += " pending '" + std::string(world.play.pendingName) + "' level '" + std::string(world.switchTarget) + "'";
    return line;
}

TEST(SceneTrace, TheSampleTraceSceneTickByTick)
{
    testing::TempDir root;
    ASSERT_TRUE(testing::copySampleGame(root.path()).ok());
    Result<files::Dir> dat = files::Dir::open(nullptr, root.file("dat"));
    ASSERT_TRUE(dat.ok());
    const DialogQuirks quirks = DialogQuirks::builtIn();
    Result<std::unique_ptr<GameData>> data =
        classic::createClassicData({systemIo(), dirHandleOf(*dat), quirks, {}}, "L01");
    ASSERT_TRUE(data.ok()) << errorName(data.error());

    testing::SceneHarness h;
    h.world.play.loader = providerLoader(**data);
    // The map key is the dialog's name and the lines play in this order. The second has an empty
    // voice name, which exercises the voiceless path while the first covers the voiced one.
    h.dialogs.dialogs["trace"] = {
        {"Warden", "Halt.", "trace_0_01.wav", 0, 0, false},
        {"Warden", "Who goes there?", "", 0, 0, false},
    };
    ASSERT_TRUE(startScriptlet(h.world, "trace").ok());

    // The capture begins after the scene has started, so the text checked below comes from the
    // ticks alone.
    log::Capture capture;
    std::string trace, last;
    // The limit of 200 is needed because the scene finishes in a Hold, which does not run out by
    // itself; the last change comes at tick 158, well inside it.
    for (uint32_t tick = 1; tick <= 200 && h.world.play.scriptlet.active == 1; ++tick) {
        ++h.world.tickCounter;
        ASSERT_TRUE(step(h.world).ok()) << tick;
        // The dialog timer runs after the step, the same order the Scenes fixture uses. Swapping
        // them could move a dialog's end to another tick and shift the numbers in the trace.
        h.dialogs.tick(h.world);
        const std::string line = stateLine(h.world);
        // The previous line starts out empty, so tick 1 is written in any case.
        if (line != last) trace += std::to_string(tick) + ": " + line + "\n";
        last = line;
    }
    // A wait of n ticks lets the next command run n + 1 ticks later: 3 set at tick 1 reaches 0 at
    // tick 4 and the scene moves on at tick 5; 10 set then leads to tick 16. The panorama offset
    // falls by 2 a tick from 42 to 0 at tick 37, and tick 38 switches the bars off and puts 42
    // back. Both dialog lines last 60 ticks, from 38 to 98 and from 98 to 158. The double blanks
    // after an empty "line" are part of the expected text.
    EXPECT_EQ(trace, R"(1: wait 1/3 next 1 fade 0 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
2: wait 1/2 next 1 fade 0 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
3: wait 1/1 next 1 fade 0 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
4: wait 1/0 next 1 fade 0 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
5: wait 1/10 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
6: wait 1/9 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
7: wait 1/8 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
8: wait 1/7 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
9: wait 1/6 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
10: wait 1/5 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
11: wait 1/4 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
12: wait 1/3 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
13: wait 1/2 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
14: wait 1/1 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
15: wait 1/0 next 2 fade 1 panorama 0/0 sounds 0 voices 0 line  pending '' level ''
16: wait 6 next 6 fade 1 panorama 1/42 sounds 1 voices 0 line  pending '' level ''
17: wait 6 next 6 fade 1 panorama 1/40 sounds 1 voices 0 line  pending '' level ''
18: wait 6 next 6 fade 1 panorama 1/38 sounds 1 voices 0 line  pending '' level ''
19: wait 6 next 6 fade 1 panorama 1/36 sounds 1 voices 0 line  pending '' level ''
20: wait 6 next 6 fade 1 panorama 1/34 sounds 1 voices 0 line  pending '' level ''
21: wait 6 next 6 fade 1 panorama 1/32 sounds 1 voices 0 line  pending '' level ''
22: wait 6 next 6 fade 1 panorama 1/30 sounds 1 voices 0 line  pending '' level ''
23: wait 6 next 6 fade 1 panorama 1/28 sounds 1 voices 0 line  pending '' level ''
24: wait 6 next 6 fade 1 panorama 1/26 sounds 1 voices 0 line  pending '' level ''
25: wait 6 next 6 fade 1 panorama 1/24 sounds 1 voices 0 line  pending '' level ''
26: wait 6 next 6 fade 1 panorama 1/22 sounds 1 voices 0 line  pending '' level ''
27: wait 6 next 6 fade 1 panorama 1/20 sounds 1 voices 0 line  pending '' level ''
28: wait 6 next 6 fade 1 panorama 1/18 sounds 1 voices 0 line  pending '' level ''
29: wait 6 next 6 fade 1 panorama 1/16 sounds 1 voices 0 line  pending '' level ''
30: wait 6 next 6 fade 1 panorama 1/14 sounds 1 voices 0 line  pending '' level ''
31: wait 6 next 6 fade 1 panorama 1/12 sounds 1 voices 0 line  pending '' level ''
32: wait 6 next 6 fade 1 panorama 1/10 sounds 1 voices 0 line  pending '' level ''
33: wait 6 next 6 fade 1 panorama 1/8 sounds 1 voices 0 line  pending '' level ''
34: wait 6 next 6 fade 1 panorama 1/6 sounds 1 voices 0 line  pending '' level ''
35: wait 6 next 6 fade 1 panorama 1/4 sounds 1 voices 0 line  pending '' level ''
36: wait 6 next 6 fade 1 panorama 1/2 sounds 1 voices 0 line  pending '' level ''
37: wait 6 next 6 fade 1 panorama 1/0 sounds 1 voices 0 line  pending '' level ''
38: wait 3 next 8 fade 1 panorama 0/42 sounds 1 voices 1 line Halt. pending '' level ''
98: wait 3 next 9 fade 1 panorama 0/42 sounds 1 voices 1 line Who goes there? pending '' level ''
158: wait 5 next 11 fade 1 panorama 0/42 sounds 1 voices 1 line  pending 'next' level 'L02'
)");
    EXPECT_EQ(capture.text(), "warning: dialog trace: line 1 has no voice\n");
    // The level change leaves the scene waiting in Hold, the 5 on the trace's last line.
    EXPECT_EQ(h.world.play.scriptlet.waitKind, static_cast<uint8_t>(SceneWait::Hold));
    EXPECT_EQ(std::string_view(h.world.switchTarget), "L02");
    // The voiceless line adds no entry, which is why the voice count stays at 1 after tick 98.
    EXPECT_EQ(h.world.play.voices, (std::pmr::vector<std::string_view>{"trace_0_01.wav"}));
}

} // namespace
} // namespace qm::scene
