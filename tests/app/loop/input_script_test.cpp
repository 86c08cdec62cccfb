/*
 * Drives the input script against a fake host and checks which events it pushes in which pass. A
 * script is a list of one-letter commands split by semicolons. Each runPass call either counts
 * down a wait or reads commands until one of them ends the pass, and it returns End at q or when
 * the text runs out. The host records the requests, and its flags play the part of the running
 * game for the commands that wait on it.
 */
#include "app/loop/input_script.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm::app {
namespace {

using Kind = ScriptEvent::Kind;

// Records everything the script asks for, pass by pass.
class RecordingHost final : public ScriptHost {
public:
    // With zero margins a frame point equals its logical point, so most tests see only the window
    // mapping below.
    platform::FPoint frameMargins{0.0f, 0.0f};
    bool scriptlet = false;
    bool experienceShown = false;
    bool experienceCloseRequest = false;
    std::vector<ScriptEvent> events;
    std::vector<std::string> consoleLines;
    std::vector<std::string> windowShots;
    std::vector<std::string> log; // "record DIR", "stop"

    bool scriptletRunning() override { return scriptlet; }
    // Answers true only when a window was open, and closes it in the same call. The R command ends
    // its wait on that answer.
    bool dismissExperienceWindow() override
    {
        if (!experienceShown) return false;
        experienceShown = false;
        experienceCloseRequest = true;
        return true;
    }
    platform::FPoint margins() override { return frameMargins; }
    platform::FPoint logicalToWindow(platform::FPoint logical) override
    {
        // The scale and the offset differ from plain identity so that a skipped conversion shows:
        // (1, 2) becomes (12, 14).
        return {logical.x * 2.0f + 10.0f, logical.y * 2.0f + 10.0f};
    }
    // The key tells how long the name was when it arrived: "Return" has six letters and gives 106.
    // An empty name gives 0.
    uint32_t keyFromName(std::string_view name) override { return name.empty() ? 0 : 100 + name.size(); }
    void pushEvent(const ScriptEvent& event) override { events.push_back(event); }
    void runConsoleLine(std::string_view line) override { consoleLines.emplace_back(line); }
    void requestWindowShot(std::string_view path) override { windowShots.emplace_back(path); }
    void startRecording(std::string_view folder) override { log.push_back("record " + std::string(folder)); }
    void stopRecording() override { log.push_back("stop"); }
};

// Runs passes until the script ends (at most `limit`); gives the pass that
// ended it, counting from 1, and the number of events each pass pushed.
struct Timeline {
    // Stays 0 if the script did not end within the limit.
    int endPass = 0;
    std::vector<size_t> eventsPerPass;
};

// The default limit lies well above the longest wait tested here, which ends in pass 1802.
Timeline runScript(InputScript& script, RecordingHost& host, int limit = 5000)
{
    Timeline timeline;
    for (int pass = 1; pass <= limit; ++pass) {
        // The host's list keeps growing over the passes, so the count for one pass is the
        // difference in its size.
        const size_t before = host.events.size();
        const ScriptStep step = script.runPass(host);
        timeline.eventsPerPass.push_back(host.events.size() - before);
        if (step == ScriptStep::End) {
            timeline.endPass = pass;
            break;
        }
    }
    return timeline;
}

TEST(InputScript, ClickWaitQuitTimeline)
{
    InputScript script("c 100,200; w 3; q");
    RecordingHost host;
    const Timeline timeline = runScript(script, host);
    // Pass 1 clicks and leaves a wait of 1, which pass 2 counts down. Pass 3 reads "w 3", passes 4
    // to 6 count it down, and pass 7 reads q.
    EXPECT_EQ(timeline.endPass, 7);
    const std::vector<size_t> expected = {3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(timeline.eventsPerPass, expected);
    EXPECT_FALSE(script.active());
}

TEST(InputScript, MovesAndClickShareOnePass)
{
    // Moves do not end a pass, so both of them run together with the click, which adds its own
    // motion before the button goes down and up.
    InputScript script("m 1,2;m 3,4;c 5,6");
    RecordingHost host;
    ASSERT_EQ(script.runPass(host), ScriptStep::Continue);
    ASSERT_EQ(host.events.size(), 5u);
    const std::vector<Kind> kinds = {Kind::Motion, Kind::Motion, Kind::Motion, Kind::ButtonDown, Kind::ButtonUp};
    for (size_t i = 0; i < kinds.size(); ++i) EXPECT_EQ(host.events[i].kind, kinds[i]) << i;
    EXPECT_EQ(host.events[0].window, (platform::FPoint{12.0f, 14.0f}));
    EXPECT_EQ(host.events[4].window, (platform::FPoint{20.0f, 22.0f}));
}

TEST(InputScript, EndsAfterTheLastWaitWithoutQuit)
{
    InputScript script("c 1,1");
    RecordingHost host;
    // Pass 1 clicks, pass 2 uses up the click's wait of 1, and pass 3 finds no more text.
    EXPECT_EQ(runScript(script, host).endPass, 3);
}

TEST(InputScript, BadNumbersFallBack)
{
    struct Case {
        const char* text;
        int endPass;
    };
    // "v" waits 6 passes, "w" with no number waits 1.
    for (const Case& c : {Case{"v abc", 8}, Case{"w abc", 3}, Case{"w 0", 2}, Case{"w 2", 4}}) {
        InputScript script(c.text);
        RecordingHost host;
        EXPECT_EQ(runScript(script, host).endPass, c.endPass) << c.text;
    }
    InputScript wheel("v nope");
    RecordingHost host;
    (void)wheel.runPass(host);
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].kind, Kind::Wheel);
    // A wheel amount that cannot be read becomes -1, so the command still scrolls.
    EXPECT_EQ(host.events[0].wheelY, -1.0f);
}

TEST(InputScript, LongKeyNameSendsKeyZero)
{
    const std::string longName(40, 'a');
    // A name of 31 characters reaches the host whole and gives 131. The one of 40 gives 0, which
    // shows that it is not cut to fit, since any cut name would give more than 100.
    for (const auto& [name, key] : {std::pair{longName, 0u}, std::pair{std::string(31, 'b'), 131u},
                                    std::pair{std::string("Return"), 106u}}) {
        InputScript script("p " + name);
        RecordingHost host;
        (void)script.runPass(host);
        ASSERT_EQ(host.events.size(), 2u) << name;
        EXPECT_EQ(host.events[0].kind, Kind::KeyDown);
        EXPECT_EQ(host.events[1].kind, Kind::KeyUp);
        EXPECT_EQ(host.events[0].key, key) << name;
        EXPECT_EQ(host.events[1].key, key) << name;
    }
}

TEST(InputScript, FramePointGoesThroughTheMarginsToTheWindow)
{
    InputScript script("m 100,200");
    RecordingHost host;
    // With these margins x grows by 10 and y by 40, twice its margin. The fake window mapping then
    // gives 110 × 2 + 10 = 230 and 240 × 2 + 10 = 490.
    host.frameMargins = {10.0f, 20.0f};
    (void)script.runPass(host);
    ASSERT_EQ(host.events.size(), 1u);
    // Logical (110, 240), then the window's mapping.
    EXPECT_EQ(host.events[0].window, (platform::FPoint{230.0f, 490.0f}));
}

// The click count starts anew with each command: b sends a double click numbered 1 and 2, while a
// lone release from u carries 0.
TEST(InputScript, ButtonCommandsCountClicksWithinTheCommand)
{
    struct Expected {
        Kind kind;
        uint8_t button;
        uint8_t clicks;
    };
    struct Case {
        const char* text;
        std::vector<Expected> buttons;
    };
    const std::vector<Case> cases = {
        {"b 1,1", {{Kind::ButtonDown, 1, 1}, {Kind::ButtonUp, 1, 1}, {Kind::ButtonDown, 1, 2}, {Kind::ButtonUp, 1, 2}}},
        {"r 1,1", {{Kind::ButtonDown, 3, 1}, {Kind::ButtonUp, 3, 1}}},
        {"d 1,1", {{Kind::ButtonDown, 1, 1}}},
        {"u 1,1", {{Kind::ButtonUp, 1, 0}}},
    };
    for (const Case& c : cases) {
        InputScript script(c.text);
        RecordingHost host;
        (void)script.runPass(host);
        // The extra event is the motion that each of these commands sends first, so the button
        // events start at index 1.
        ASSERT_EQ(host.events.size(), c.buttons.size() + 1) << c.text;
        EXPECT_EQ(host.events[0].kind, Kind::Motion);
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            const ScriptEvent& e = host.events[i + 1];
            EXPECT_EQ(e.kind, c.buttons[i].kind) << c.text << " " << i;
            EXPECT_EQ(e.button, c.buttons[i].button) << c.text << " " << i;
            EXPECT_EQ(e.clicks, c.buttons[i].clicks) << c.text << " " << i;
        }
    }
}

TEST(InputScript, UpCommandDoesNotEndTheFrame)
{
    // The key command after u still runs in the same pass and then ends it, which is why q is not
    // reached and the result is Continue.
    InputScript script("u 1,1; p a; q");
    RecordingHost host;
    EXPECT_EQ(script.runPass(host), ScriptStep::Continue);
    EXPECT_EQ(host.events.size(), 4u); // motion, up, key down, key up
}

TEST(InputScript, FramePointParsing)
{
    struct Case {
        const char* text;
        platform::FPoint point;
    };
    // A missing or unreadable coordinate becomes 0 without spoiling the other one, and anything
    // after a second comma is ignored. Exponents are read, and so is an underscore between digits:
    // "1_0" is 10.
    for (const Case& c : {Case{"5", {5, 0}}, Case{"1,2,3", {1, 2}}, Case{"x,7", {0, 7}}, Case{"1.5e1,2", {15, 2}},
                          Case{"", {0, 0}}, Case{"-4,1_0", {-4, 10}}}) {
        EXPECT_EQ(parseFramePoint(c.text), c.point) << c.text;
    }
}

// The wait must first see the scriptlet running and then see it stopped. Ending on "not running"
// alone would finish the wait in pass 2, before the scriptlet had begun.
TEST(InputScript, ScriptletWaitEndsWhenTheScriptletHasRun)
{
    InputScript script("W;q");
    RecordingHost host;
    (void)script.runPass(host); // reads W
    (void)script.runPass(host); // not started yet
    host.scriptlet = true;
    (void)script.runPass(host);
    (void)script.runPass(host);
    host.scriptlet = false;
    EXPECT_EQ(script.runPass(host), ScriptStep::Continue); // seen and over: the wait ends
    EXPECT_EQ(script.runPass(host), ScriptStep::End);
}

TEST(InputScript, ScriptletWaitGivesUpAfter1800Passes)
{
    InputScript script("W;q");
    RecordingHost host;
    // One pass reads W, 1800 passes wait for a scriptlet that does not start, and the next one
    // reads q.
    EXPECT_EQ(runScript(script, host).endPass, 1802);
}

TEST(InputScript, ResultWaitDismissesTheExperienceWindow)
{
    InputScript script("R;q");
    RecordingHost host;
    // The first pass reads R and the other three find no window to close, so the script keeps
    // waiting.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(script.runPass(host), ScriptStep::Continue);
    host.experienceShown = true;
    // The pass that closes the window does not go on to the next command; q is read one pass
    // later.
    EXPECT_EQ(script.runPass(host), ScriptStep::Continue);
    EXPECT_TRUE(host.experienceCloseRequest);
    EXPECT_FALSE(host.experienceShown);
    EXPECT_EQ(script.runPass(host), ScriptStep::End);
}

TEST(InputScript, EmptyPiecesAndUnknownLettersAreSkipped)
{
    // Commands are case-sensitive, so "Q" is skipped as unknown and only "q" quits. None of these
    // texts holds a command that ends a pass, so the end comes in the first one.
    for (const char* text : {"", "   ", " ; ;; ", "z 1;Q;q", "m 1,1;;q"}) {
        InputScript script(text);
        RecordingHost host;
        EXPECT_EQ(script.runPass(host), ScriptStep::End) << '"' << text << '"';
    }
}

TEST(InputScript, CapturesRecordingAndConsole)
{
    // Blanks around a command and its argument are dropped, but those inside stay, as in "help
    // me".
    InputScript script(" o rec/a ;s  shot.png ; S win.png;O;k  help me ;q");
    RecordingHost host;
    EXPECT_EQ(script.runPass(host), ScriptStep::Continue);
    EXPECT_TRUE(script.framePending());
    // Taking the path also clears the request, so one s command gives one picture.
    EXPECT_EQ(script.takeFrameShot(), std::optional<std::string>("shot.png"));
    EXPECT_FALSE(script.framePending());
    EXPECT_EQ(script.runPass(host), ScriptStep::Continue);
    EXPECT_EQ(host.windowShots, std::vector<std::string>{"win.png"});
    EXPECT_EQ(script.runPass(host), ScriptStep::Continue);
    const std::vector<std::string> recordLog = {"record rec/a", "stop"};
    EXPECT_EQ(host.log, recordLog);
    EXPECT_EQ(host.consoleLines, std::vector<std::string>{"help me"});
    // The console command leaves a wait of 1. The next pass counts it down and the one after reads
    // q.
    EXPECT_EQ(script.wait(), 1u);
    EXPECT_EQ(script.runPass(host), ScriptStep::Continue);
    EXPECT_EQ(script.runPass(host), ScriptStep::End);
}

TEST(InputScript, ScriptFromAFile)
{
    qm::testing::TempDir dir;
    qm::testing::writeFileText(dir.file("s.txt"), " \r\n\tc 1,1;q \n\n");
    const Result<std::string> text = loadScriptText(systemIo(), "@" + dir.file("s.txt"));
    ASSERT_TRUE(text.ok());
    // Blanks and line ends are stripped from both ends of the file, but the leading tab stays.
    EXPECT_EQ(*text, "\tc 1,1;q");
    EXPECT_EQ(loadScriptText(systemIo(), "@" + dir.file("missing")).error(), Error::FileNotFound);
    // Without the leading @ the argument is the script itself and no file is read.
    EXPECT_EQ(*loadScriptText(systemIo(), "c 1,1"), "c 1,1");
}

} // namespace
} // namespace qm::app
