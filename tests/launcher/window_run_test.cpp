// The launcher window driven as a user would: events pushed before each wait
// of its loop, the state and the layout read between frames.
#include "launcher/window_run.h"

#include "fixtures/sample_game.h"
#include "launcher/launcher.h"
#include "platform/log.h"
#include "platform/sdl/events.h"
#include "platform/sdl/folder_dialog.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace qm::launcher {
namespace {

using layout::makeId;

// One step a loop iteration; a step answering false runs again next time.
using Step = std::function<bool(const Launcher&)>;

// Steers the real window loop by a list of steps, called once before each wait. A step pushes
// events or reads the state, and the loop handles the events before the following call, so a check
// sees what the step before it caused. A step that answers false is called again. After the run a
// test compares the outcome, the settings and how far the script got. The last test needs no
// window and asks only which video drivers show one.
struct Script {
    std::vector<Step> steps;
    size_t next = 0;

    void operator()(const Launcher& launcher)
    {
        // Once the steps are used up the calls do nothing, so a script has to end with a key that
        // closes the window or starts the game.
        if (next < steps.size() && steps[next](launcher)) ++next;
    }
};

void push(const platform::Event& event) { ASSERT_TRUE(platform::pushEvent(event).ok()); }

void pushKey(platform::Keycode key)
{
    platform::Event event;
    event.type = platform::EventType::KeyDown;
    event.key = key;
    push(event);
}

void pushPointer(platform::EventType type, layout::Vec2 at)
{
    platform::Event event;
    event.type = type;
    event.x = at.x;
    event.y = at.y;
    event.button = platform::mouse_button::kLeft;
    push(event);
}

layout::Vec2 centreOf(const Launcher& launcher, layout::ElementId id)
{
    const std::optional<layout::Box> box = launcher.layout->elementBox(id);
    EXPECT_TRUE(box.has_value()) << id.name;
    // A missing element fails the test and gives a point outside the window, so the click that
    // follows hits nothing.
    if (!box) return {-1.0f, -1.0f};
    return {box->x + box->width / 2.0f, box->y + box->height / 2.0f};
}

Step key(platform::Keycode code)
{
    return [code](const Launcher&) {
        pushKey(code);
        return true;
    };
}

Step click(layout::ElementId id)
{
    return [id](const Launcher& launcher) {
        // The place is looked up when the step runs. While the script is being built there is no
        // layout to ask.
        const layout::Vec2 at = centreOf(launcher, id);
        // The motion comes first, so that the pointer is over the element when the button goes
        // down.
        pushPointer(platform::EventType::MouseMotion, at);
        pushPointer(platform::EventType::MouseButtonDown, at);
        pushPointer(platform::EventType::MouseButtonUp, at);
        return true;
    };
}

// Clicks until the click shows: a pointer event of the real (virtual)
// display may arrive behind the pushed ones and move the pointer away.
Step clickUntil(layout::ElementId id, std::function<bool(const Launcher&)> shown)
{
    return [id, shown = std::move(shown)](const Launcher& launcher) {
        // Asked before each click, so no further one is sent once the effect shows. It has to be
        // something that stays true after the click, as the step repeats until then.
        if (shown(launcher)) return true;
        (void)click(id)(launcher);
        return false;
    };
}

Step check(std::function<void(const Launcher&)> test)
{
    return [test = std::move(test)](const Launcher& launcher) {
        test(launcher);
        // True even when an expectation has failed, so the script still reaches the key that ends
        // the loop.
        return true;
    };
}

// Nothing is pushed: the first frame lays the screen out.
Step idle() { return [](const Launcher&) { return true; }; }

class LauncherWindow : public ::testing::Test {
protected:
    // The request gets a temporary settings folder and file, which keeps the user's own out of the
    // run. The member settings go in as the starting values and come back with the edits when the
    // game is played.
    Result<Outcome> run(Script& script, LauncherTab tab = LauncherTab::Play)
    {
        RunRequest request;
        request.io = &systemIo();
        request.settingsFolder = home_.path();
        request.settingsFile = settingsFile_;
        request.tab = tab;
        // By reference, so that the test can read afterwards how many steps were taken. A copied
        // script would count for itself and leave next at 0.
        request.beforeWait = std::ref(script);
        return launcher::run(request, settings);
    }

    std::string sampleGame()
    {
        const std::string folder = game_.path() + "/game";
        EXPECT_TRUE(testing::copySampleGame(folder).ok());
        return folder;
    }

    testing::TempDir home_;
    testing::TempDir game_;
    // Built from home_, so it has to be declared after it.
    std::string settingsFile_ = home_.file("quillmoor.cfg");
    Settings settings;
};

TEST_F(LauncherWindow, WithoutAGameReturnAndPlayDoNothingAndEscapeCloses)
{
    // The three ways to play are tried one after another without a game folder. The check behind
    // them finds the launcher still open, and Escape then ends the loop.
    Script script{{idle(), key(platform::key::kReturn), key(platform::key::kKeypadEnter), click(makeId("play")),
                   check([](const Launcher& l) {
                       EXPECT_EQ(l.folder.status, FolderStatus::NotSet);
                       EXPECT_FALSE(l.done);
                   }),
                   key(platform::key::kEscape)}};
    const Settings before = settings;
    const Result<Outcome> outcome = run(script);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome, Outcome::Closed);
    EXPECT_EQ(settings, before);
    // Shows that the loop did not end early, which would have skipped the check without failing.
    EXPECT_EQ(script.next, script.steps.size());
}

TEST_F(LauncherWindow, WithTheSampleGameReturnPlaysWithTheEdits)
{
    Settings::setPath(settings.gamePath, sampleGame());
    // The first Escape only leaves the settings, which the run opened on a tab. Return then plays
    // from the main screen.
    Script script{{idle(), clickUntil(makeId("fps", 0), [](const Launcher& l) { return l.settings.fpsLimit == 30u; }),
                   key(platform::key::kEscape), check([](const Launcher& l) { EXPECT_FALSE(l.settingsOpen); }),
                   key(platform::key::kReturn)}};
    const Result<Outcome> outcome = run(script, LauncherTab::Game);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome, Outcome::Play);
    // The edit was made to the launcher's copy and reaches the caller's settings because the
    // outcome is Play.
    EXPECT_EQ(settings.fpsLimit, 30u);
}

TEST_F(LauncherWindow, TabKeysWrapBothWaysAndEscapeTwiceCloses)
{
    const auto tabIs = [](uint8_t tab) { return check([tab](const Launcher& l) { EXPECT_EQ(l.tab, tab); }); };
    // Left and Up go back, Right and Down go forward, over tabs 1 to 3. From 1 back gives 3 and
    // forward from there gives 1 again. Down leads to 2, and two steps up pass 1 and end at 3.
    Script script{{idle(), key(platform::key::kLeft), tabIs(3), key(platform::key::kRight), tabIs(1),
                   key(platform::key::kDown), tabIs(2), key(platform::key::kUp), key(platform::key::kUp), tabIs(3),
                   key(platform::key::kDown), tabIs(1), key(platform::key::kEscape),
                   check([](const Launcher& l) {
                       EXPECT_FALSE(l.settingsOpen);
                       EXPECT_FALSE(l.done);
                   }),
                   key(platform::key::kEscape)}};
    const Result<Outcome> outcome = run(script, LauncherTab::Display);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome, Outcome::Closed);
    EXPECT_EQ(script.next, script.steps.size());
}

// Controls act on the frame the button goes down over them.
TEST_F(LauncherWindow, APressDraggedOntoPlayDoesNotClick)
{
    Settings::setPath(settings.gamePath, sampleGame());
    // Press, move and release are steps of their own, so they reach the loop in different
    // iterations. The button goes down at (5, 5), away from Play, and its release over Play has to
    // leave done unset.
    Script script{{idle(),
                   [](const Launcher&) {
                       pushPointer(platform::EventType::MouseMotion, {5.0f, 5.0f});
                       pushPointer(platform::EventType::MouseButtonDown, {5.0f, 5.0f});
                       return true;
                   },
                   [](const Launcher& l) {
                       pushPointer(platform::EventType::MouseMotion, centreOf(l, makeId("play")));
                       return true;
                   },
                   [](const Launcher& l) {
                       pushPointer(platform::EventType::MouseButtonUp, centreOf(l, makeId("play")));
                       return true;
                   },
                   check([](const Launcher& l) { EXPECT_FALSE(l.done); }), key(platform::key::kEscape)}};
    const Result<Outcome> outcome = run(script);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(*outcome, Outcome::Closed);
}

// The texts of the last layout.
std::vector<std::string> textsOf(const Launcher& launcher)
{
    std::vector<std::string> texts;
    for (const layout::RenderCommand& command : launcher.layout->commands())
        if (command.kind == layout::CommandKind::Text) texts.emplace_back(command.text);
    return texts;
}

// Compares whole texts, so a shortened path does not pass for the full one.
bool hasText(const Launcher& launcher, std::string_view text)
{
    for (const std::string& shown : textsOf(launcher))
        if (shown == text) return true;
    return false;
}

TEST_F(LauncherWindow, ALongGamePathShowsItsEndAndTheWholeWhenHovered)
{
    // Each part carries the length reached so far, which makes the parts differ: "/" is 1 long and
    // gives "folder1/", the path is then 9 long and gives "folder9/", then "folder17/". The result
    // is at most 619 bytes, too long for its row but below the 1,024 at which the picker's answers
    // are ignored.
    std::string path = "/";
    while (path.size() < 600) path += "folder" + std::to_string(path.size()) + "/";
    path += "harrowdeep";
    Settings::setPath(settings.gamePath, path);
    // The pointer is moved onto the path on every frame of a dozen, and the
    // whole path must show on one of them: the X server may report the real
    // pointer in between, more than once on a busy machine.
    bool shownWhole = false;
    const Step hoverPath = check([&](const Launcher& l) {
        // Looks before it pushes, so it sees the frame made from the previous motion. One good
        // frame is enough, and the flag remembers it.
        if (hasText(l, path)) shownWhole = true;
        pushPointer(platform::EventType::MouseMotion, centreOf(l, makeId("game_path")));
    });
    Script script{{idle(), idle(),
                   check([&](const Launcher& l) {
                       bool shortened = false;
                       for (const std::string& text : textsOf(l))
                           if (text.starts_with("\xE2\x80\xA6") && text.ends_with("/harrowdeep")) shortened = true;
                       EXPECT_TRUE(shortened);
                       EXPECT_FALSE(hasText(l, path));
                   }),
                   hoverPath, hoverPath, hoverPath, hoverPath, hoverPath, hoverPath,
                   hoverPath, hoverPath, hoverPath, hoverPath, hoverPath, hoverPath,
                   check([&](const Launcher& l) {
                       // The last motion has its effect only now, so it is looked for once more
                       // before the verdict.
                       if (hasText(l, path)) shownWhole = true;
                       EXPECT_TRUE(shownWhole);
                   }),
                   key(platform::key::kEscape), key(platform::key::kEscape)}};
    const Result<Outcome> outcome = run(script, LauncherTab::Advanced);
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(script.next, script.steps.size());
}

// The picker program's answer, as the fake runner gives it.
platform::PickerOutcome pickerAnswer;
// Atomic, so a step can read the count even if the runner is called on another thread. The answer
// is a plain variable and is set before the launcher starts.
std::atomic<int> pickerRuns{0};
// The arguments are ignored, so a case decides the answer by itself.
platform::PickerOutcome fakePicker(const std::vector<std::string>&)
{
    ++pickerRuns;
    return pickerAnswer;
}

struct PickCase {
    const char* name;
    bool answerSample; // else the output below
    int exitStatus;
    std::string output;
    bool picked;
    bool warned;
};

TEST_F(LauncherWindow, TheFolderPickerAnswerReachesTheGameFolder)
{
    const std::string sample = sampleGame();
    testing::TempDir bin;
    // The launcher has to find a picker program before it asks one. This executable file is what
    // it finds, and the fake runner answers in its place. PATH holds just this directory, so a
    // picker installed on the machine plays no part.
    testing::writeFileText(bin.file("zenity"), "#!/bin/sh\n");
    ::chmod(bin.file("zenity").c_str(), 0755);
    const testing::ScopedEnv path("PATH", bin.path().c_str());
    const platform::PickerRunner previous = platform::setFolderPickerRunner(&fakePicker);

    // A cancelled picker exits with 1 and prints nothing. The last answer is a slash and 1,499
    // letters, 1,500 bytes, so it is over the limit although the picker reports success.
    const PickCase cases[] = {
        {"picked", true, 0, "", true, false},
        {"cancelled", false, 1, "", false, false},
        {"over 1,024 bytes", false, 0, "/" + std::string(1499, 'a') + "\n", false, true},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer ends in a newline, as a program prints it. The chosen folder is later
        // compared without one, so the newline has to be taken off.
        pickerAnswer = {true, c.exitStatus, c.answerSample ? sample + "\n" : c.output};
        settings = Settings{};
        // A folder that exists but holds no game. It has to be still in place when nothing was
        // picked.
        Settings::setPath(settings.gamePath, home_.path());
        log::Capture capture;
        // Reset for each case, or the step below would take the previous run of the picker for its
        // own and not click.
        pickerRuns = 0;
        Script script{{idle(), clickUntil(makeId("choose_folder"), [](const Launcher&) { return pickerRuns > 0; }),
                       [](const Launcher& l) { return !l.folderDialogOpen; },
                       check([&](const Launcher& l) {
                           if (c.picked) {
                               EXPECT_EQ(l.settings.gamePath.view(), sample);
                               EXPECT_EQ(l.folder.status, FolderStatus::Found);
                               const PackageEntry* future = namedPackage(l.folder.packages, "future.qmp");
                               // A failed ASSERT leaves only this function, so the script goes on
                               // to its closing key.
                               ASSERT_NE(future, nullptr);
                               EXPECT_FALSE(future->compatible);
                           } else {
                               EXPECT_EQ(l.settings.gamePath.view(), home_.path());
                               EXPECT_EQ(l.folder.status, FolderStatus::NotGameFolder);
                           }
                       }),
                       key(platform::key::kEscape)}};
        const Result<Outcome> outcome = run(script);
        ASSERT_TRUE(outcome.ok()) << errorName(outcome.error()) << "\n" << capture.text();
        EXPECT_EQ(script.next, script.steps.size());
        const std::vector<std::string> lines = capture.lines();
        if (c.warned) {
            ASSERT_EQ(lines.size(), 1u);
            // The warning quotes the first 64 bytes, the slash and 63 letters, and marks the cut
            // with dots.
            EXPECT_EQ(lines[0], "warning: path longer than 1024 bytes ignored: /" + std::string(63, 'a') + "...");
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    platform::setFolderPickerRunner(previous);
}

TEST_F(LauncherWindow, WithoutAPickerProgramTheToastSaysHowToSetTheFolder)
{
    const testing::TempDir bin;
    // PATH leads to an empty directory, so neither picker program can be found.
    const testing::ScopedEnv path("PATH", bin.path().c_str());
    const std::string toast =
        "No folder picker found: install zenity or kdialog, or set game_path in " + home_.file("quillmoor.cfg");
    Script script{{idle(),
                   clickUntil(makeId("choose_folder"), [](const Launcher& l) { return !l.toastText.empty(); }),
                   check([&](const Launcher& l) {
                       // No dialog was started, so the flag that would mark one as open stays
                       // unset.
                       EXPECT_FALSE(l.folderDialogOpen);
                       EXPECT_EQ(l.toastText, toast);
                       EXPECT_TRUE(hasText(l, toast));
                   }),
                   key(platform::key::kEscape)}};
    ASSERT_TRUE(run(script).ok());
    EXPECT_EQ(script.next, script.steps.size());
}

} // namespace
} // namespace qm::launcher

namespace qm::launcher {
namespace {

TEST(LauncherVideoDriver, InvisibleDriversOnlyWhenAskedFor)
{
    struct Case {
        std::string_view driver;
        std::optional<std::string_view> requested;
        bool shows;
    };
    // A driver that draws on a screen counts whatever was requested. The offscreen and dummy
    // drivers count only when requested by their own name, with case ignored, so DUMMY allows
    // dummy but offscreen does not.
    const Case cases[] = {
        {"x11", std::nullopt, true},     {"wayland", "x11", true},         {"offscreen", std::nullopt, false},
        {"dummy", std::nullopt, false},  {"offscreen", "x11", false},      {"offscreen", "offscreen", true},
        {"dummy", "DUMMY", true},        {"dummy", "offscreen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        EXPECT_EQ(driverShowsWindows(c.driver, c.requested), c.shows);
    }
}

} // namespace
} // namespace qm::launcher
