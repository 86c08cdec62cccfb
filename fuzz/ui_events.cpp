// Arbitrary window events through the run's event handler over the sample
// game's levels L01 and B1: keys with modifiers and repeats, typed UTF-8,
// pointer buttons, motion and the wheel, with world ticks between them. The
// first byte picks the level (bit 0), play or developer mode (bit 1) and
// whether the HUD is present (bit 2); then six bytes an event. The handler
// may refuse anything but never crashes, leaks or reads out of bounds, and
// ends the run only on Sdl or OutOfMemory.
#include "app/content/archive_list.h"
#include "app/content/game_data_hooks.h"
#include "app/content/game_folder.h"
#include "app/startup/input_wiring.h"
#include "app/startup/run_levels.h"
#include "core/catalogue/game_env_loader.h"
#include "fixtures/sample_game.h"
#include "loaders/store/io.h"
#include "platform/log.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/subsystems.h"
#include "platform/sdl/window.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace qm;
namespace key = platform::key;

constexpr std::array<platform::Keycode, 48> kKeys{
    key::kTab, key::kReturn, key::kEscape, key::kSpace, key::kBackspace, key::kMinus, key::kEquals,
    key::kLeftBracket, key::kRightBracket, key::kBackquote, key::kF1, key::kF2, key::kF10, key::kF11,
    key::kHome, key::kEnd, key::kPageUp, key::kPageDown, key::kUp, key::kDown, key::kLeft, key::kRight,
    key::kKeypadEnter, key::digit(1), key::digit(2), key::digit(3), key::digit(4), key::digit(6), 'a', 'd', 'e',
    'f', 'g', 'h', 'i', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 'w', 'x', 'y', 'z'};

// The sample game written once, its content opened and its levels made
// through the run's session, over a hidden window's renderer.
struct Run {
    std::string folder;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Renderer> renderer;
    app::GameContent content;
    app::App app;
    app::RunLevels levels;
    ui::HudFlags hud;
    bool ready = false;

    Run()
    {
        log::setLevel(0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("QUILLMOOR_MUTE", "1", 0);
        char pattern[] = "/tmp/qm-fuzz-ui-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        folder = pattern;
        if (!fixtures::writeSampleGame(folder).ok() || !platform::initVideo().ok()) return;
        Result<platform::Window> made = platform::Window::create({"ui events", 320, 240, false, false, true});
        if (!made) return;
        window = std::make_unique<platform::Window>(std::move(made).value());
        Result<platform::Renderer> drawing = platform::Renderer::create(*window);
        if (!drawing) return;
        renderer = std::make_unique<platform::Renderer>(std::move(drawing).value());
        core::ProjectGameEnvLoader loader(content.env, content.rules);
        auto folders =
            app::openGameFolder({systemIo(), content.rules, folder, "", std::nullopt, false, &loader});
        if (!folders) return;
        content.folders = std::move(folders).value();
        auto archives = app::buildArchiveList(systemIo(), content.folders.dat.handle());
        if (!archives) return;
        content.archives = std::move(archives).value();
        auto hooks = app::makeGameDataHooks(systemIo(), content.folders, content.env.modules, content.rules);
        if (!hooks) return;
        content.gameData = std::move(hooks).value();
        app.rules = &content.rules;
        app::openRunLevels(app, systemIo(), content, *renderer, levels);
        ready = app.play.level != nullptr;
    }
};

// Kept for the whole process (its World and textures are not torn down at
// exit); only the written game folder is removed.
Run& run()
{
    static Run* const shared = [] {
        Run* made = new Run();
        std::atexit([] {
            std::error_code ignored;
            if (!run().folder.empty()) std::filesystem::remove_all(run().folder, ignored);
        });
        return made;
    }();
    return *shared;
}

platform::Event eventOf(const uint8_t* bytes)
{
    platform::Event event;
    const uint8_t a = bytes[1], b = bytes[2], c = bytes[3], d = bytes[4], e = bytes[5];
    event.x = static_cast<float>((b | (c << 8)) % 720) - 40.0f;
    event.y = static_cast<float>((d | (e << 8)) % 560) - 40.0f;
    switch (bytes[0] % 8) {
    case 0:
    case 1:
        event.type = bytes[0] % 8 == 0 ? platform::EventType::KeyDown : platform::EventType::KeyUp;
        event.key = kKeys[a % kKeys.size()];
        event.mods = static_cast<platform::Keymod>(b | (c << 8));
        event.repeat = (d & 1) != 0;
        event.down = event.type == platform::EventType::KeyDown;
        break;
    case 2:
        event.type = platform::EventType::TextInput;
        for (size_t i = 0; i < 5; ++i) event.text[i] = static_cast<char>(bytes[1 + i]);
        break;
    case 3:
    case 4:
        event.type = bytes[0] % 8 == 3 ? platform::EventType::MouseButtonDown : platform::EventType::MouseButtonUp;
        event.button = static_cast<uint8_t>(1 + a % 3);
        event.clicks = static_cast<uint8_t>(1 + (a / 3) % 2);
        event.down = event.type == platform::EventType::MouseButtonDown;
        break;
    case 5: event.type = platform::EventType::MouseMotion; break;
    case 6:
        event.type = platform::EventType::MouseWheel;
        event.wheelY = static_cast<float>(static_cast<int8_t>(a)) / 16.0f;
        break;
    default: event.type = platform::EventType::None; break;
    }
    return event;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Run& shared = run();
    if (!shared.ready || size < 1) return 0;
    app::App& app = shared.app;
    const uint8_t setup = data[0];
    app.run.playMode = (setup & 2) != 0;
    app.ui.hud = (setup & 4) != 0 ? &shared.hud : nullptr;
    app.view = {};
    if (!app.play.level->openLevel((setup & 1) != 0 ? "B1" : "L01").ok()) return 0;

    {
        const SettingsLocation nowhere;
        app::RunInput input(app, nullptr, nullptr, Settings{}, nowhere, app::InputOptions{},
                            nullptr, app::InputGameParts{&shared.levels.battleParts, &shared.levels.idleChatter});
        for (size_t at = 1; at + 6 <= size; at += 6) {
            const uint8_t* bytes = data + at;
            if (bytes[0] % 8 == 7) {
                for (int i = 0; i < bytes[1] % 4 && app.play.inPlay(); ++i) (void)app.play.level->tick();
                continue;
            }
            const Result<bool> handled = input.handleEvent(eventOf(bytes));
            if (!handled && handled.error() != Error::OutOfMemory) std::abort();
        }
    }
    app.play.level->closeLevel();
    return 0;
}
