// The launcher's picture: the PNG of a hidden window after three quiet
// frames, checked against the last frame's layout.
#include "launcher/window_run.h"

#include "fixtures/sample_game.h"
#include "launcher/launcher.h"
#include "launcher/render_walk.h"
#include "support/sample_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm::launcher {
namespace {

using layout::makeId;

// The first two vectors share one index. Text is compared through the copies, since a command's
// own text is a view that may not outlast the run.
struct Shown {
    std::vector<layout::RenderCommand> commands;
    std::vector<std::string> texts; // owned copies, one per command (empty for others)
    std::map<std::string, layout::Box> boxes;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // There is no bounds check, so x must lie in 0 to width - 1 and y in 0 to height - 1. Rows are
    // stored top down, four bytes a pixel: in a picture 900 wide, (1, 2) starts at byte (2 * 900 +
    // 1) * 4 = 7204.
    layout::Colour at(int x, int y) const
    {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

Picture readPicture(const std::string& path)
{
    Picture picture;
    int channels = 0;
    // The last argument asks for four channels whatever the file holds, which the size sum and the
    // pixel lookup rely on. A failed load gives null, and the pixel vector then stays empty.
    std::unique_ptr<uint8_t, decltype(&std::free)> pixels(
        stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4), &std::free);
    if (pixels) picture.rgba.assign(pixels.get(), pixels.get() + size_t(picture.width) * size_t(picture.height) * 4);
    return picture;
}

// Sums the differences of red, green and blue and ignores alpha: {44, 42, 36} against {40, 50, 36}
// gives 4 + 8 + 0 = 12.
int distance(layout::Colour a, layout::Colour b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A test calls take first, which runs the launcher and fills shown_; the other helpers then read
// shown_ and would find nothing before that.
class LauncherPicture : public ::testing::Test {
protected:
    // Writes the picture and keeps what the last frame laid out.
    Picture take(std::string_view gamePath, LauncherTab tab)
    {
        const std::vector<std::string_view> ids = {"open_settings", "about", "play", "fps", "fps_bg", "pause_bg",
                                                   "launcher"};
        RunRequest request;
        request.io = &systemIo();
        request.gamePath = gamePath;
        request.tab = tab;
        request.picture = path_;
        // The callback runs inside run, so its captures by reference are still alive. It appends
        // to the vectors, so shown_ has to be empty before each call of take.
        request.beforeWait = [&](const Launcher& launcher) {
            for (const layout::RenderCommand& command : launcher.layout->commands()) {
                shown_.commands.push_back(command);
                shown_.texts.emplace_back(command.text);
            }
            // An id the current tab doesn't lay out gets no map entry, so its absence can be
            // tested.
            for (const std::string_view id : ids)
                if (const auto box = launcher.layout->elementBox(makeId(id))) shown_.boxes[std::string(id)] = *box;
        };
        Settings settings;
        const Result<Outcome> outcome = run(request, settings);
        EXPECT_TRUE(outcome.ok());
        // These are EXPECT checks because a gtest ASSERT can't be used in a function that returns
        // a value. Callers assert the picture's size before they read pixels.
        if (outcome) {
            EXPECT_EQ(*outcome, Outcome::PictureWritten);
        }
        return readPicture(path_);
    }

    bool hasText(std::string_view text) const
    {
        for (const std::string& shown : shown_.texts)
            if (shown == text) return true;
        return false;
    }

    // Gives the first match in command order, or null. The pointer leads into shown_.commands, so
    // it is good only until shown_ is reset or filled again.
    const layout::RenderCommand* textCommand(std::string_view text) const
    {
        for (size_t i = 0; i < shown_.commands.size(); ++i)
            if (shown_.commands[i].kind == layout::CommandKind::Text && shown_.texts[i] == text)
                return &shown_.commands[i];
        return nullptr;
    }

    // Every text shows: its box holds a pixel nearer its colour than the box's corner.
    void expectTextsDrawn(const Picture& picture) const
    {
        for (size_t i = 0; i < shown_.commands.size(); ++i) {
            const layout::RenderCommand& command = shown_.commands[i];
            if (command.kind != layout::CommandKind::Text || shown_.texts[i].empty()) continue;
            SCOPED_TRACE(shown_.texts[i]);
            // The box is clamped to the picture so that the pixel reads stay in range. A box that
            // is empty or wholly outside fails the two asserts below.
            const int x0 = std::max(0, static_cast<int>(command.box.x));
            const int y0 = std::max(0, static_cast<int>(command.box.y));
            const int x1 = std::min(picture.width, static_cast<int>(command.box.x + command.box.width));
            const int y1 = std::min(picture.height, static_cast<int>(command.box.y + command.box.height));
            ASSERT_LT(x0, x1);
            ASSERT_LT(y0, y1);
            // The corner pixel stands for the background. A pixel must be strictly nearer the text
            // colour, so a box of one flat colour fails, while a single partly blended glyph edge
            // is enough to pass.
            const int corner = distance(picture.at(x0, y0), command.colour);
            bool nearer = false;
            for (int y = y0; y < y1 && !nearer; ++y)
                for (int x = x0; x < x1 && !nearer; ++x) nearer = distance(picture.at(x, y), command.colour) < corner;
            EXPECT_TRUE(nearer);
        }
    }

    // Members are built in order of declaration, and path_ is made from temp_, so temp_ has to
    // stay first.
    testing::TempDir temp_;
    std::string path_ = temp_.file("l.png");
    Shown shown_;
};

struct HomeCase {
    const char* name;
    bool sampleGame;
    layout::Colour play;
    std::vector<std::string> texts;
};

TEST_F(LauncherPicture, HomeScreen)
{
    // Declared outside the loop so that the copied game is still on disk when its case runs.
    const testing::TempDir game;
    ASSERT_TRUE(testing::copySampleGame(game.path()).ok());
    const HomeCase cases[] = {
        {"no game", false, {44, 42, 36, 255}, {"Game folder not set", "PLAY", "Choose folder"}},
        {"sample game",
         true,
         palette::kAccent,
         {"Game folder found", "English edition. All required files are present.", "Original",
          "\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xB7\xD0\xBA\xD0\xB8"}},
    };
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the second case could pass on texts left by the first.
        shown_ = {};
        const Picture picture = take(c.sampleGame ? game.path() : "", LauncherTab::Play);
        ASSERT_EQ(picture.width, 900);
        ASSERT_EQ(picture.height, 620);
        // The two buttons leave a gap of 841 - (797 + 35) = 9, and the right one ends at 876, 24
        // short of the window's edge.
        EXPECT_EQ(shown_.boxes["open_settings"], (layout::Box{797, 20, 35, 35}));
        EXPECT_EQ(shown_.boxes["about"], (layout::Box{841, 20, 35, 35}));
        const layout::Box play = shown_.boxes["play"];
        // The button's y is left unchecked. The colour sample below takes y from the layout, at x
        // = 56 + 8 = 64 and half of 54, or 27, below the button's top.
        EXPECT_EQ(play.x, 56.0f);
        EXPECT_EQ(play.width, 196.0f);
        EXPECT_EQ(play.height, 54.0f);
        // Left of the icon, clear of the border.
        EXPECT_EQ(picture.at(static_cast<int>(play.x) + 8, static_cast<int>(play.y + play.height / 2)), c.play);
        for (const std::string& text : c.texts) EXPECT_TRUE(hasText(text)) << text;
        expectTextsDrawn(picture);
    }
}

TEST_F(LauncherPicture, SettingsAtTheGameTab)
{
    const Picture picture = take("", LauncherTab::Game);
    ASSERT_EQ(picture.width, 900);
    const layout::RenderCommand* title = textCommand("SETTINGS");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->box.x, 31.0f);
    // The current tab's accent line runs under its label.
    const layout::RenderCommand* game = textCommand("GAME");
    ASSERT_NE(game, nullptr);
    // The line is drawn as a border, so the search looks for an accent border with a bottom edge
    // of 2 whose box spans the label's full width and ends below it.
    bool underlined = false;
    for (const layout::RenderCommand& command : shown_.commands)
        if (command.kind == layout::CommandKind::Border && command.colour == palette::kAccent &&
            command.borderWidth.bottom == 2.0f && command.box.x <= game->box.x &&
            command.box.x + command.box.width >= game->box.x + game->box.width &&
            command.box.y + command.box.height > game->box.y + game->box.height)
            underlined = true;
    EXPECT_TRUE(underlined);
    float lastY = 0.0f;
    for (const std::string_view row : {"fps", "fps_bg", "pause_bg", "launcher"}) {
        SCOPED_TRACE(row);
        // Checked before the lookups because indexing a map with a missing key would insert an
        // empty box.
        ASSERT_TRUE(shown_.boxes.contains(std::string(row)));
        // Strictly greater, so the rows must run down the page in the order listed, with no two at
        // the same height.
        EXPECT_GT(shown_.boxes[std::string(row)].y, lastY);
        lastY = shown_.boxes[std::string(row)].y;
    }
    for (const char* text : {"Frame rate", "Background frame rate", "Pause in background", "Show launcher at startup"})
        EXPECT_TRUE(hasText(text)) << text;
    expectTextsDrawn(picture);
}

} // namespace
} // namespace qm::launcher
