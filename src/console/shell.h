// What the console's built-ins read and set of the application: the view,
// the debug layers, the world speed, the menu's page and the level switch.
// The application fills it; the console asks nothing else of it.
#pragma once

#include "platform/result.h"
#include "platform/sdl/draw_types.h"
#include "ui/state/play_cursor.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {
struct World;
}

namespace qm::battle {
class TurnParts;
}

namespace qm::console {

// The debug layers' switches. The walk overlay is one mode: 0 off, 1 the
// level's first walk map, 2 its second.
struct DebugLayers {
    uint8_t walkMode = 0;
    bool cells = false;
    bool areas = false;
    bool objects = false;
    bool hud = true;
    bool depthOff = false;
    bool shadows = true;
};

// What the ui line reports.
struct UiStatus {
    bool menuPresent = false;
    bool menuOpen = false;
    uint8_t menuPage = 0;
    std::string_view levelName;  // empty: no level loaded
    bool transition = false;
    uint32_t transitionFrames = 0;
    bool modal = false;
};

struct ShadowStats {
    uint64_t lit = 0;
    uint64_t cutByBackground = 0;
};

class Shell {
public:
    virtual ~Shell() = default;

    // The running World; none while no level is loaded.
    virtual World* world() = 0;
    // Printed lines also go to the log (headless captures, scripted runs, info level).
    virtual bool mirrorToLog() const = 0;
    virtual UiStatus uiStatus() const = 0;

    virtual DebugLayers layers() const = 0;
    virtual void setLayers(const DebugLayers& layers) = 0;
    // Which walk maps (1 or 2) and whether a battle grid the loaded level has.
    virtual bool hasWalkMap(uint8_t mode) const = 0;
    virtual bool hasBattleGrid() const = 0;

    // Toggles the frame-time overlay; true when now shown.
    virtual bool togglePerf() = 0;
    // Toggles the master volume between 0 and 1; true when now audible,
    // none without an audio device.
    virtual std::optional<bool> toggleMute() = 0;

    virtual platform::FPoint scroll() const = 0;
    virtual float zoom() const = 0;

    virtual void impulseAll() = 0;
    virtual void placeHeroes() = 0;
    virtual uint32_t ticksPerFrame() const = 0;
    virtual void setTicksPerFrame(uint32_t ticks) = 0;
    virtual float modelScale() const = 0;
    virtual void setModelScale(float scale) = 0;
    // The location left last; none when unknown.
    virtual std::optional<std::string> previousLocation() const = 0;
    // Asks the frame loop to go to the level on its next frame.
    virtual void requestLevel(std::string_view name) = 0;
    // None when the last frame kept no statistics.
    virtual std::optional<ShadowStats> shadowStats() const = 0;
    // Toggles the world pause; true when now paused.
    virtual bool togglePause() = 0;

    // The player's click on the world view at a frame point, outside battle;
    // true when the click was taken.
    virtual Result<bool> clickWorld(platform::FPoint point) = 0;
    // The player's interaction record: the item chosen for Use/Heal, the aim mode.
    virtual ui::PlayCursor& cursor() = 0;
    // The battle steps the player's tile clicks and attacks start.
    virtual battle::TurnParts& turnParts() = 0;
    // The interface's text of a classic text id; none without one.
    virtual std::optional<std::string> classicText(uint32_t id) const = 0;
};

} // namespace qm::console
