/*
 * Draws what lies over the level: battle marks or hover corners, the fighter card, and the level
 * title with the turn banner. Each of the three draw functions takes the world and the frame's
 * PlayInterface, decides for itself whether anything shows, and returns success when nothing does.
 * World positions are projected where needed and shifted by the view's origin before drawing. The
 * two dialog tests also live here and are shared with the HUD, so both give way to a scene by the
 * same rule.
 */
#include "ui/screens/play_overlays.h"

#include "battle/rules/battle_grid.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "rules/tunables/tunables_lookup.h"
#include "ui/assets/interface_assets.h"
#include "ui/hud/battle_info.h"
#include "ui/hud/battle_marks.h"
#include "ui/hud/fighter_card.h"
#include "ui/hud/hover_corners.h"
#include "ui/hud/hud_views.h"
#include "ui/hud/turn_banner.h"
#include "ui/text/interface_layers.h"
#include "ui/text/label_cache.h"

#include <string>

namespace qm::ui {
namespace {

// How far above its feet a fighter's marks sit without its model's height.
constexpr float kMarkerHeight = 90.0f;
// Used when the tunables table has no value of its own for fighter_stunned_level, or when there is
// no table.
constexpr int64_t kStunnedLevel = 8;

platform::FPoint markerPoint(const World& world, const BattleFighter& fighter, platform::FPoint origin)
{
    // A fighter without an object has no position to project, so its marks get the point (0, 0).
    if (fighter.object == nullptr) return {};
    const objectVars::Position at = objectVars::position(*fighter.object);
    const ProjectedPoint point = projection::project(world.camera, {at.x, at.y, at.z + kMarkerHeight});
    return {point.x - origin.x, point.y - origin.y};
}

// Gathers the selected fighter's values for the debug line. The selection is an index that may be
// unset or past the end of the fighter list, so both are checked before it is used; a fighter
// without an object also gives no info.
std::optional<hud::InfoFighter> selectedInfo(World& world)
{
    BattleState& battle = world.battle;
    if (battle.hasSelected == 0 || battle.selected >= battle.fighters.size()) return std::nullopt;
    const BattleFighter& fighter = battle.fighters[battle.selected];
    if (fighter.object == nullptr) return std::nullopt;
    hud::InfoFighter info;
    info.name = fighter.object->name;
    info.weapon = fighter.weapon != nullptr ? std::string_view(fighter.weapon->name) : std::string_view();
    info.hp = objectVars::hpInt(*fighter.object);
    info.maxHp = objectVars::maxHpInt(*fighter.object);
    info.level = varInt<"level">(*fighter.object);
    // Walking distance left is held at zero or above, so an overdrawn move shows as 0.
    info.move = std::max(0.0f, battle::walkLeft(world, fighter));
    // Freeze and sleep share one flag, and a state counts while at least one of its turns remains.
    info.frozenOrAsleep = fighter.freezeTurns >= 1 || fighter.sleepTurns >= 1;
    info.acted = fighter.acted != 0;
    info.burning = fighter.burnTurns >= 1;
    info.gassed = fighter.gasTurns >= 1;
    info.soaked = fighter.soakTurns >= 1;
    info.defending = fighter.defending != 0;
    return info;
}

Status drawBattleOverlays(platform::Renderer& renderer, World& world, const PlayInterface& frame,
                          const LevelOverlayView& view)
{
    const BattleState& battle = world.battle;
    // Health bars and state tags both place themselves through this function, so they agree on
    // each fighter's anchor. It captures by reference and must not outlive this call.
    const auto markerOf = [&](const BattleFighter& fighter) { return markerPoint(world, fighter, view.origin); };
    std::optional<UiFont> font;
    if (frame.resources != nullptr && frame.resources->textures != nullptr)
        font = uiFontOf(*frame.resources->textures);
    // The tags hold a pointer into the local optional font, so font must stay unchanged until they
    // are drawn. Without a font the pointer is null and the countdowns below are skipped.
    hud::TagSources tags{.font = font ? &*font : nullptr, .texts = view.texts, .viewOrigin = view.origin};
    if (frame.tunables != nullptr)
        tags.stunnedLevel =
            static_cast<float>(tunables::readInt(*frame.tunables, "fighter_stunned_level", kStunnedLevel));
    if (view.hudDebug) QM_TRY(hud::drawHealthBars(battle, renderer, markerOf));
    QM_TRY(hud::drawStateTags(battle, renderer, tags, markerOf));
    if (font) QM_TRY(hud::drawCountdowns(battle, renderer, *font, view.origin));
    // The info bar, like the health bars, appears only in HUD debug mode; state tags are drawn
    // either way. With no valid selection the line is still built, from the phase and turn alone.
    if (view.hudDebug) {
        const std::optional<hud::InfoFighter> selected = selectedInfo(world);
        const std::string line = hud::battleInfoLine(static_cast<uint8_t>(battle.phase),
                                                     static_cast<int32_t>(battle.turn), selected);
        QM_TRY(hud::drawBattleInfoBar(renderer, line));
    }
    return success();
}

} // namespace

bool dialogWaiting(const World& world)
{
    const ScenePlay& play = world.play;
    // All three must hold: a line is showing, a scriptlet is active, and that scriptlet waits for
    // the dialog line and not for something else.
    return play.dialog.lineShowing != 0 && play.scriptlet.active != 0 &&
           play.scriptlet.waitKind == static_cast<uint8_t>(SceneWait::DialogLine);
}

bool dialogFlags(const World& world) { return dialogWaiting(world) || world.play.screen.cutscene != 0; }

Status drawLevelOverlays(platform::Renderer& renderer, World& world, const PlayInterface& frame,
                         const LevelOverlayView& view)
{
    // An active battle is handled before the hidden-HUD and dialog tests, so its marks are drawn
    // in those states too.
    if (world.battle.active == 1) return drawBattleOverlays(renderer, world, frame, view);
    // hudHidden is also true when there are no resources, which is what makes the dereference on
    // the next line valid.
    if (hudHidden(frame) || dialogFlags(world)) return success();
    const HoverBox& box = frame.resources->hoverBox;
    UiTextures* textures = frame.resources->textures;
    if (!box.valid || textures == nullptr) return success();
    // Subtracting the view's origin turns the box into screen coordinates: a left edge of 500 with
    // an origin of 480 is drawn at 20.
    return hud::drawHoverCorners(textures->sets[kBorderSet], renderer,
                                 {box.left - view.origin.x, box.top - view.origin.y, box.right - view.origin.x,
                                  box.bottom - view.origin.y});
}

Status drawCardOverlay(platform::Renderer& renderer, World& world, const PlayInterface& frame,
                       const core::TextMap* texts, platform::FPoint pointer, platform::FPoint levelPoint)
{
    UiResources* resources = frame.resources;
    if (resources == nullptr || resources->textures == nullptr || resources->hudHidden) return success();
    if (frame.inventory != nullptr && frame.inventory->countDialogOpen) return success();
    if (const PlayCursor* cursor = frame.cursor) {
        // An item being used or held suppresses the card at any time, while push mode does so only
        // during an active battle.
        if (cursor->useItem != nullptr || cursor->heldItem != nullptr) return success();
        if (cursor->pushMode != 0 && world.battle.active == 1) return success();
    }
    // Two points are in play: levelPoint finds the fighter, and pointer is handed to the drawing
    // of the card.
    const std::optional<hud::FighterCardView> card = hud::fighterCardOf(world, texts, levelPoint);
    if (!card) return success();
    UiTextures& textures = *resources->textures;
    const LabelFont label = labelFont(textures);
    const LabelFont small = alternativeLabelFont(textures);
    const hud::CardFonts fonts{label, small.font != nullptr ? small : label};
    return hud::drawFighterCard(*card, textures.sets[kFighterInfoSet], renderer, labelCacheOf(textures.runtime),
                                fonts, pointer);
}

Status drawTitleOverlays(platform::Renderer& renderer, World& world, const PlayInterface& frame,
                         const core::TextMap* texts)
{
    UiResources* resources = frame.resources;
    // The hidden-HUD flag is not tested here, so the title and banner are drawn even with the HUD
    // hidden.
    if (resources == nullptr || resources->textures == nullptr) return success();
    UiTextures& textures = *resources->textures;
    QM_TRY(hud::drawLevelTitle(textures.sets[kIntroSet], renderer, world));
    // Stands in for a missing table so that the banner has a lookup to query. It is a named local
    // because it must last until drawTurnBanner returns.
    tunables::EmptyLookup noTunables;
    hud::BannerSources sources{.font = uiFontOf(textures),
                               .tunables = frame.tunables != nullptr ? *frame.tunables : noTunables,
                               .texts = texts,
                               .gameOverCaptured = textures.runtime.firstTexture.has_value(),
                               .reportOpen = resources->report.open};
    // Drawn after the level title, so the banner covers it where they overlap. The banner's own
    // state is kept in resources between frames.
    return hud::drawTurnBanner(resources->banner, renderer, world, sources);
}

} // namespace qm::ui
