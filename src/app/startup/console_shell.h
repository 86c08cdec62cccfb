// The debug console of a run: its record of lines and history, the App's
// side its built-ins read and set, and the executor the window's keys, the
// --console lines and the input script run lines through. Installed in the
// App while it lives.
#pragma once

#include "battle/rules/turn_parts.h"
#include "console/console.h"
#include "console/executor.h"
#include "console/shell.h"

#include <span>
#include <string>
#include <string_view>

namespace qm::ui {
class GamePlay;
}

namespace qm::app {

struct App;

// The parts of the run the console borrows beside the App; each may be none.
struct ConsoleLinks {
    ui::GamePlay* play = nullptr;
    const std::string* previousLevel = nullptr;  // the run's level host's
    float* masterVolume = nullptr;               // the mixer's
    ui::PlayCursor* cursor = nullptr;            // the input's interaction record
    battle::TurnParts* turnParts = nullptr;      // the run levels' battle steps
};

class AppConsoleShell final : public console::Shell {
public:
    AppConsoleShell(App& app, const ConsoleLinks& links) : app_(app), links_(links)
    {
    }

    World* world() override;
    bool mirrorToLog() const override;
    console::UiStatus uiStatus() const override;
    console::DebugLayers layers() const override;
    void setLayers(const console::DebugLayers& layers) override;
    bool hasWalkMap(uint8_t mode) const override;
    bool hasBattleGrid() const override;
    bool togglePerf() override;
    std::optional<bool> toggleMute() override;
    platform::FPoint scroll() const override;
    float zoom() const override;
    void impulseAll() override;
    void placeHeroes() override;
    uint32_t ticksPerFrame() const override;
    void setTicksPerFrame(uint32_t ticks) override;
    float modelScale() const override;
    void setModelScale(float scale) override;
    std::optional<std::string> previousLocation() const override;
    void requestLevel(std::string_view name) override;
    std::optional<console::ShadowStats> shadowStats() const override;
    bool togglePause() override;
    Result<bool> clickWorld(platform::FPoint point) override;
    ui::PlayCursor& cursor() override;
    std::optional<std::string> classicText(uint32_t id) const override;
    battle::TurnParts& turnParts() override;

private:
    App& app_;
    ConsoleLinks links_;
    ui::PlayCursor ownCursor_;  // without the input's
    battle::StandInParts ownParts_;  // without the run levels'
    console::DebugLayers layers_;
};

class RunConsole {
public:
    RunConsole(App& app, const ConsoleLinks& links);
    ~RunConsole();
    RunConsole(const RunConsole&) = delete;
    RunConsole& operator=(const RunConsole&) = delete;

    void runLines(std::span<const std::string_view> lines);

private:
    App& app_;
    console::Console record_;
    AppConsoleShell shell_;
    console::Executor executor_;
};

} // namespace qm::app
