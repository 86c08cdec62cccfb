// The application record: one per run, on the entry routine's stack, handed
// by reference to every phase after the window set-up. It is made of named
// parts, each kept by the subsystem that owns its meaning, so that a part
// grows without touching the others.
#pragma once

#include "audio/mixer.h"
#include "app/loop/auto_detail.h"
#include "console/console_host.h"
#include "app/loop/draw_decision.h"
#include "app/loop/gamma.h"
#include "ui/state/console_input.h"
#include "ui/state/interface_records.h"
#include "ui/state/menu.h"
#include "ui/state/timed_message.h"
#include "ui/state/inventory_ui.h"
#include "ui/items/item_description.h"
#include "level/play/level_audio.h"
#include "level/play/level_session.h"
#include "level/play/level_turn.h"
#include "level/view/view_options.h"
#include "app/loop/loop_platform.h"
#include "app/loop/perf.h"
#include "ui/screens/frame_drawing.h"
#include "ui/state/view_state.h"
#include "platform/thread_pool.h"
#include "app/loop/video_state.h"
#include "platform/sdl/draw_types.h"
#include "rules/lookups/rules_state.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {
class ModelCache;
class TextureCache;
class SpriteTextures;
class ImageTextures;
}

namespace qm::level {
class ViewEffects;
}

namespace qm::console {
class Console;
}

namespace qm::core {
class TextMap;
}

namespace qm::sound {
class SoundAssetSource;
}

namespace qm::ui {
struct DialogFont;
struct GameAssets;
struct UiTextures;
struct UiRuntime;
struct UiResources;
struct PlayCursor;
class IconCache;
struct TextureSetPair;
struct KeypadState;
}

namespace qm::app {

// How the picture reaches the window: the frame drawing, the present steps,
// the margins and scaling, the gamma pass and the render detail.
struct PresentationPart {
    ui::FrameDrawing* drawing = nullptr;
    FramePresenter* presenter = nullptr;
    // The frame's margins as the presentation last set them (present::marginX, marginY).
    float marginX = 0.0f;
    float marginY = 0.0f;
    uint8_t scaling = 0; // ScalingMode of the settings copy
    bool hires = true;   // models, shadows and effects at window resolution
    uint8_t upscale = 0; // UpscaleMode: 0 xbr, 1 off
    GammaState gamma;
    DetailState detail;  // its level is the render scale
    StaticFrameKey staticKey;
    bool shadowsOn = true;
    view::ViewOptions viewOptions;
};

struct LevelTransition {
    uint32_t frames = 0;
    bool active = false;
    // The old level's last frame, taken at the end of the first frame drawn
    // while the transition runs; it goes when the transition ends.
    std::optional<platform::Texture> picture;
};

struct PausePart {
    uint64_t startMs = 0;
    bool paused = false;
};

// The level in play and what the loop keeps beside it.
struct PlayPart {
    level::LevelSession* level = nullptr; // none: nothing can ever be in play
    level::LevelTurn* turn = nullptr;     // none: the level's own turn over the session
    uint64_t lastTickCount = 0;
    LevelTransition transition;
    PausePart pause;

    bool inPlay() const { return level != nullptr && level->inPlay(); }
};

// Pointers into the interface records; each is none while its record is absent.
struct InterfacePart {
    const ui::DialogFont* dialogFont = nullptr;
    const core::TextMap* classicTexts = nullptr; // the texts the interface names things by
    ui::HudFlags* hud = nullptr;          // the interface record's flags
    ui::UiResources* resources = nullptr; // the interface record, while its textures are loaded
    ui::PlayCursor* cursor = nullptr;     // the run's input's
    ui::UiRuntime* hudRuntime = nullptr; // the HUD textures' runtime fields
    ui::UiTextures* textures = nullptr;  // the HUD's pictures and fonts
    ui::MenuState* menu = nullptr; // the main menu of GameAssets
    ui::GameAssets* menuAssets = nullptr; // what the menu and credits screens draw
    std::function<const platform::Texture*(uint32_t)> slotThumbnail;
    ui::SpriteStoreFlags* spriteStore = nullptr;
    bool safeKeypadTextures = false;
    ui::TextureSetPair* safe = nullptr;     // the keypad's pictures and digit glyphs
    const ui::KeypadState* keypad = nullptr; // the run's input's typed digits
    // The screens that own these set them; each takes the whole frame.
    bool fullScreenPicture = false;
    // The inventory screen's record while the run's input holds it: the
    // screen shows while it is open.
    ui::InventoryUi* inventory = nullptr;
    // What the inventory screen borrows of the loaded interface: lent to the
    // record while both exist.
    ui::InventoryPictures inventoryPictures;
    ui::IconCache* icons = nullptr;
    ui::DescriptionMaps itemDescriptions;
    console::ConsoleHost* console = nullptr;
    console::Console* consoleRecord = nullptr; // its lines and history, beside the host
    ui::ConsoleInput consoleInput;
    ui::TimedMessage notice;  // posted and read on the pass clock
    // The picture a save keeps beside its slot: 213 × 160 RGBA, taken from
    // the level's last frame when the in-game menu opens.
    std::vector<uint8_t> saveThumbnail;
    bool saveThumbnailValid = false;
    // What the menu's pages measure and change: the menu font, the classic
    // texts and the option values; each none while absent.
    const TextureFontLayout* menuFont = nullptr;
    const core::TextMap* menuTexts = nullptr;
    ui::MenuLinks menuLinks;
    ui::MenuMetrics menuMetrics;

    bool inventoryOpen() const { return inventory != nullptr && inventory->screenOpen; }
};

// The model renderer's asset records the start-up made beside the App; each
// is none while its record is absent.
struct AssetsPart {
    ModelCache* models = nullptr;
    TextureCache* textures = nullptr;
    SpriteTextures* sprites = nullptr;
    ImageTextures* images = nullptr;
    level::ViewEffects* effects = nullptr;  // none: the levels draw their own
};

struct MenuMusic {
    std::string name;
    uint32_t voice = 0;
    bool valid = false;
};

struct SoundPart {
    audio::Mixer* mixer = nullptr;
    audio::SoundCache* cache = nullptr;
    sound::SoundAssetSource* source = nullptr; // owned beside the App
    level::AudioConfig placement; // where a sound sits relative to the view
    // The audio every level plays through, made with the run's levels.
    level::AudioContext levelAudio;
    bool soundOn = false; // a sound source exists
    bool live = false;    // the audio output runs
    MenuMusic menuMusic;
    ui::MediaNames media;
};

// The input script's side of the App: its clock and its captures.
struct ReplayPart {
    bool active = false;
    uint64_t clock = 1;
    std::optional<std::string> pendingWindowShot;
    std::optional<std::string> recordingFolder;
    uint32_t recordingNumber = 0;
};

struct PerfPart {
    perf::PerfStats* stats = nullptr;
    bool overlay = false;
};

// The settings copy's values that the loop reads.
struct LoopSettings {
    uint32_t fpsLimit = 60;
    uint32_t fpsBackground = 15;
    bool pauseBackground = true;
};

struct RunPart {
    bool playMode = false;
    bool headless = false; // --shot or --frames above 0
    bool active = false;   // --active: always focused and visible
    std::optional<std::string> savesFolder; // play mode: saves, thumbnails and options
};

struct App {
    LoopPlatform* platform = nullptr;
    PresentationPart presentation;
    ui::ViewState view;
    PlayPart play;
    InterfacePart ui;
    AssetsPart assets;
    SoundPart sound;
    VideoState video;
    ui::ViewerFrames viewer;
    ReplayPart replay;
    PerfPart perf;
    LoopSettings settings;
    RunPart run;
    // The rules in force (classic until a project's are published), the run
    // content's, lent to whatever loads or reads them; none without content.
    rules::RulesState* rules = nullptr;

    // The level renderer's raster pool, made on first use. The shutdown joins
    // it before the renderer goes, so no worker outlives what it draws into.
    std::unique_ptr<ThreadPool> threadPool;
    ThreadPool& rasterPool();

    bool menuOpen() const { return ui.menu != nullptr && ui.menu->open; }
    // The loop's pass clock in milliseconds: the replay clock while an input
    // script plays, else the platform's.
    uint64_t passClockMs() const
    {
        if (replay.active) return replay.clock;
        return platform != nullptr ? platform->ticksMs() : 0;
    }
    bool videoPlaying() const { return video.player != nullptr; }
};

} // namespace qm::app
