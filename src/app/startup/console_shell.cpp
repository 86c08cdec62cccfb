#include "app/startup/console_shell.h"

#include "app/loop/app.h"
#include "core/catalogue/text_map.h"
#include "core/world/world.h"
#include "level/play/level_session.h"
#include "level/play/play_state.h"
#include "level/view/presentation.h"
#include "platform/log.h"
#include "ui/input/input_host.h"
#include "ui/screens/play_view.h"

namespace qm::app {
namespace {

level::PlayState* playStateOf(App& app)
{
    // The level pointer is followed only after inPlay() has agreed; callers must still expect
    // null.
    return app.play.inPlay() ? app.play.level->playState() : nullptr;
}

} // namespace

World* AppConsoleShell::world()
{
    level::PlayState* state = playStateOf(app_);
    return state != nullptr ? state->world : nullptr;
}

bool AppConsoleShell::mirrorToLog() const
{
    // Level None wins over everything below, so even a headless run or a replay mirrors nothing
    // then.
    if (log::level() == static_cast<uint8_t>(log::LogLevel::None)) return false;
    return app_.run.headless || app_.replay.active || log::level() == static_cast<uint8_t>(log::LogLevel::Info);
}

console::UiStatus AppConsoleShell::uiStatus() const
{
    console::UiStatus status;
    if (app_.ui.menu != nullptr) {
        status.menuPresent = true;
        status.menuOpen = app_.ui.menu->open;
        status.menuPage = app_.ui.menu->page;
    }
    // The cast is needed because world() is not const; the world is only read here.
    if (World* running = const_cast<AppConsoleShell*>(this)->world()) status.levelName = running->levelName;
    status.transition = app_.play.transition.active;
    status.transitionFrames = app_.play.transition.active ? app_.play.transition.frames : 0;
    status.modal = app_.ui.hud != nullptr && app_.ui.hud->modalPanelOpen;
    return status;
}

console::DebugLayers AppConsoleShell::layers() const
{
    // Starts from the last set given, then overwrites the three flags the App itself holds, so
    // changes made to them outside the console are reported too.
    console::DebugLayers layers = layers_;
    layers.depthOff = app_.presentation.viewOptions.noDepth != 0;
    layers.shadows = app_.presentation.shadowsOn;
    layers.hud = app_.view.hudLayer != 0;
    return layers;
}

void AppConsoleShell::setLayers(const console::DebugLayers& layers)
{
    // The whole set is kept so that layers() can report cells, areas and walk mode even with no
    // level in play; those three reach the view only through a play state.
    layers_ = layers;
    app_.presentation.viewOptions.noDepth = layers.depthOff ? 1 : 0;
    app_.presentation.shadowsOn = layers.shadows;
    app_.view.hudLayer = layers.hud ? 1 : 0;
    if (level::PlayState* state = playStateOf(app_)) {
        state->view.showWalkGrid = layers.cells ? 1 : 0;
        state->view.showPathsAndAreas = layers.areas ? 1 : 0;
        state->view.walkMapPicture = layers.walkMode;
    }
}

bool AppConsoleShell::hasWalkMap(uint8_t mode) const
{
    const level::PlayState* state = playStateOf(app_);
    if (state == nullptr) return false;
    // Mode 1 asks for the first overlay, and every other value for the second.
    return mode == 1 ? state->walkOverlay.has_value() : state->walk2Overlay.has_value();
}

bool AppConsoleShell::hasBattleGrid() const
{
    const World* running = const_cast<AppConsoleShell*>(this)->world();
    return running != nullptr && running->battle.columns > 0 && running->battle.rows > 0;
}

bool AppConsoleShell::togglePerf()
{
    app_.perf.overlay = !app_.perf.overlay;
    return app_.perf.overlay;
}

std::optional<bool> AppConsoleShell::toggleMute()
{
    // No value means there is no output to mute, which differs from false, meaning now muted.
    if (!app_.sound.live || links_.masterVolume == nullptr) return std::nullopt;
    float& volume = *links_.masterVolume;
    // The earlier volume is not remembered: 0.4 goes to 0.0, and the next call sets 1.0.
    volume = volume > 0.0f ? 0.0f : 1.0f;
    return volume > 0.0f;
}

platform::FPoint AppConsoleShell::scroll() const { return app_.view.scroll; }
float AppConsoleShell::zoom() const { return app_.view.zoom; }

void AppConsoleShell::impulseAll()
{
    if (links_.play != nullptr) links_.play->impulseActiveAnims();
}

void AppConsoleShell::placeHeroes()
{
    if (links_.play != nullptr) (void)links_.play->placeHeroesRow();
}

uint32_t AppConsoleShell::ticksPerFrame() const
{
    // Reads as 1 with no level in play, while the setter below then drops its value.
    return app_.play.inPlay() ? app_.play.level->playClock().ticksPerStep : 1;
}

void AppConsoleShell::setTicksPerFrame(uint32_t ticks)
{
    if (app_.play.inPlay()) app_.play.level->playClock().ticksPerStep = ticks;
}

float AppConsoleShell::modelScale() const { return app_.presentation.viewOptions.modelScale; }
void AppConsoleShell::setModelScale(float scale) { app_.presentation.viewOptions.modelScale = scale; }

std::optional<std::string> AppConsoleShell::previousLocation() const
{
    if (links_.previousLevel == nullptr || links_.previousLevel->empty()) return std::nullopt;
    return *links_.previousLevel;
}

void AppConsoleShell::requestLevel(std::string_view name)
{
    // Only records the wanted name in the running world; the switch itself does not happen here.
    if (World* running = world()) running->switchTarget.assign(name);
}

std::optional<console::ShadowStats> AppConsoleShell::shadowStats() const { return std::nullopt; }

bool AppConsoleShell::togglePause()
{
    World* running = world();
    if (running == nullptr) return false;
    running->console.paused = running->console.paused != 0 ? 0 : 1;
    return running->console.paused != 0;
}

Result<bool> AppConsoleShell::clickWorld(platform::FPoint point)
{
    if (links_.play == nullptr) return false;
    // The click is undone through the same scroll and scale as the picture: a view zoom of 2 with
    // a background scale of 1.5 gives a factor of 3.
    const platform::FPoint picture =
        ui::worldPoint(point, app_.view.scroll, app_.view.zoom * present::backgroundScale(), 0.0f, 0.0f);
    QM_TRY(links_.play->leftClick(picture));
    return true;
}

// The shell's own cursor keeps callers from needing a null check, but what is written to it does
// not reach the input's record.
ui::PlayCursor& AppConsoleShell::cursor() { return links_.cursor != nullptr ? *links_.cursor : ownCursor_; }

battle::TurnParts& AppConsoleShell::turnParts()
{
    return links_.turnParts != nullptr ? *links_.turnParts : ownParts_;
}

std::optional<std::string> AppConsoleShell::classicText(uint32_t id) const
{
    if (app_.ui.classicTexts == nullptr) return std::nullopt;
    const core::TextSlice* text = app_.ui.classicTexts->find(id);
    if (text == nullptr || text->data == nullptr) return std::nullopt;
    // Copied into a string, so the result does not depend on the catalogue staying loaded.
    return std::string(text->view());
}

// Members are initialised in declaration order, so the record and shell must stay declared before
// the executor that is built from them.
RunConsole::RunConsole(App& app, const ConsoleLinks& links)
    : app_(app), record_(app.ui.consoleInput), shell_(app, links), executor_(record_, shell_)
{
    // The App now points into this object, which is why it cannot be copied and must not outlive
    // the App.
    app.ui.console = &executor_;
    app.ui.consoleRecord = &record_;
}

RunConsole::~RunConsole()
{
    // Cleared in the destructor's body, before the executor and record themselves are destroyed.
    app_.ui.console = nullptr;
    app_.ui.consoleRecord = nullptr;
}

void RunConsole::runLines(std::span<const std::string_view> lines)
{
    // The result is dropped, so a line that fails does not stop the ones after it.
    for (const std::string_view line : lines) (void)executor_.runLine(line);
}

} // namespace qm::app
