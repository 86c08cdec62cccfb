// The run's levels: the World host that makes the level Worlds from the
// game's data, the play slot and the session the frame loop and the viewer
// drive, and the first entry's level steps of the command line.
#pragma once

#include "app/loop/app.h"
#include "app/output/view_effects.h"
#include "app/startup/game.h"
#include "app/startup/play_session.h"
#include "core/battle/battle_log.h"
#include "battle/enemies/enemy_parts.h"
#include "battle/rules/battle_steps.h"
#include "battle/rules/turn_parts.h"
#include "battle/rules/text_motion.h"
#include "battle/rules/timeline_parts.h"
#include "battle/rules/weapon_stance.h"
#include "battle/spawn/battle_actions.h"
#include "core/creation/world_host.h"
#include "fx/services/effect_services.h"
#include "level/layer/pass/layer_pass.h"
#include "level/flow/play_turn.h"
#include "level/layer/pass/model_steps.h"
#include "level/play/level_enter.h"
#include "level/play/play_state.h"
#include "level/sim/world_layers.h"
#include "platform/sdl/renderer.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace qm::app {

// Owned beside the App; it must outlive the App's shutdown, which unloads
// the game through the session.
struct RunLevels {
    // First, so that they go last: every play state borrows them.
    layer::ModelSteps modelSteps;
    std::optional<layer::LayerPass> layerPass;
    ViewEffectsPass viewEffects;
    WorldHost host;
    level::PlaySlot slot;
    level::ViewCamera camera;
    uint64_t viewerIndex = 0;
    uint64_t idleChatter = 0;
    // The run's battle log (QUILLMOOR_BATTLE_LOG) and the battle's steps,
    // shared by every World of the run.
    std::unique_ptr<battleLog::BufferedLog> battleLog;
    battle::EnemyParts battleParts;
    std::optional<battle::Steps> battleSteps;
    battle::Teardown battleTeardown;
    std::optional<battle::TextSteps> textSteps;
    battle::Stance stance;
    fx::EffectServices effects;
    battle::Actions battleActions;
    level::SharedLayerParts layerParts;
    std::optional<PlaySession> session;
    std::optional<level::PlayTurn> turn;  // the frame loop's turn over the session
};

// Makes the session over the content's game data and the App's asset
// caches and sets it as the App's level; its levels draw their layer with the
// App's raster pool and report its time to the App's perf stats. The content, the caches, the I/O
// and the renderer outlive it. Made after the interface assets: every level
// entered gets the App's dialog font and learns whether it holds the sprite store.
void openRunLevels(App& app, Io& io, GameContent& content, platform::Renderer& renderer, RunLevels& levels);

// After the first entry is open: the start area of --start, the switches of
// --hide-objects, --areas and --walk, then the start scroll of --scroll held
// inside the level's background, or else the viewer's picture of the given size.
void applyFirstEntry(App& app, const Options& options, const GameContent& content, platform::FPoint pictureSize);

} // namespace qm::app
