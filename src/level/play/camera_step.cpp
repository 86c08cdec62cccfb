/*
 * Moves the view's scroll and zoom by one step. Requests are read from the World and cleared as
 * they are taken up, while moves, pans and the zoom target live on in the ViewCamera between
 * steps. After the requests and the zoom, control goes either to the scripted move or to one of
 * three followers: scene, battle or selected hero. Arrow keys are added to whichever result, and
 * the limits come last so that they bound all of it using the zoom just eased. Scroll is the
 * top-left corner at zoom 1, so aims are picture points less half a frame.
 */
#include "level/play/camera_step.h"

#include "core/camera/camera_anchors.h"
#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "core/world/world.h"
#include "level/play/play_state.h"
#include "platform/sdl/keyboard.h"
#include "rules/lookups/rules_state.h"
#include "rules/tunables/tunables_lookup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace qm::level {
namespace {

// Half of a 640 by 480 frame. Subtracting both halves from a picture point gives the scroll that
// centres it: point (500, 400) gives scroll (180, 160).
constexpr float kHalfWidth = 320.0f;
constexpr float kHalfHeight = 240.0f;
constexpr float kHeroFromTop = 230.0f;          // the selected hero stands this far from the frame's top
constexpr float kFollowDivisor = 6.0f;      // a following camera closes a sixth of the gap per step
constexpr float kDialogShare = 0.16666667f; // the dialog point's share, multiplied in
constexpr float kMoveDurationScale = 0.3f;  // a request's duration in steps is 0.3 × its units
constexpr float kDefaultZoomSpeed = 0.1f;
constexpr float kCloseUpSpeed = 0.1f;
constexpr float kCloseUpZoom = 2.0f;
constexpr float kCloseUpZoomSpeed = 0.05f;
// Progress per step, so a pan takes about 15 steps.
constexpr float kPanStep = 1.0f / 15.0f;
constexpr float kPanMinimum = 2.0f;         // a focus nearer than this starts no pan
constexpr float kHalfPi = 1.5707964f;
constexpr float kBattleEdgeFactor = 1.7f;
constexpr float kEdgeStep = 25.0f;
constexpr float kHudExtra = 50.0f;

// A float cut to its whole part as the classic conversion to an integer does:
// toward zero, and 0 for what no 64-bit integer holds (NaN included).
float wholePart(float value)
{
    constexpr float kLimit = 9.223372e18f;
    // The comparison is false for NaN and for infinity, which sends both to 0. Otherwise 3.9 gives
    // 3 and -3.9 gives -3.
    return std::fabs(value) < kLimit ? std::trunc(value) : 0.0f;
}

float zoomSpeedTunable(World& world)
{
    return tunables::readFloat(world.rules.tunables(), "zoom_speed", kDefaultZoomSpeed);
}

void startMove(CameraMove& move, platform::FPoint from, float targetX, float targetY, float speed)
{
    // The target is the picture point to centre, stored as a scroll position. Progress restarts at
    // 0, and a move already under way is replaced, with the current scroll as the new start.
    move = {from.x, from.y, targetX - kHalfWidth, targetY - kHalfHeight, 0.0f, speed, true};
}

// Steps 1 to 3: the scripted move, the zoom request and the zoom reset.
void takeRequests(World& world, const CameraView& view)
{
    CameraRequests& requests = world.play.camera;
    ViewCamera& camera = *view.camera;
    if (requests.move.pending != 0) {
        // The request is copied before it is cleared, because its values are still needed below.
        const CameraRequests::Move move = requests.move;
        requests.move = {};
        // Speed is the fraction covered per step: duration 50 means 15 steps, so 1/15. A duration
        // of 0 or less finishes in a single step.
        const float speed = move.duration > 0.0f ? 1.0f / (kMoveDurationScale * move.duration) : 1.0f;
        startMove(camera.move, *view.scroll, move.x, move.y, speed);
        if (move.withZoom != 0) {
            camera.zoomTarget = move.zoom;
            // Scaled by the zoom gap so that zoom and move end together: from zoom 1 to 2 over 15
            // steps it is 1/15 per step.
            camera.zoomSpeed = speed * std::fabs(move.zoom - *view.zoom);
        }
    }
    // Taken after the move, so when both are pending this request's target and speed replace the
    // ones the move set.
    if (requests.zoom.pending != 0) {
        const CameraRequests::Zoom zoom = requests.zoom;
        requests.zoom = {};
        camera.zoomTarget = zoom.zoom;
        // A timed request spreads the gap over its steps: from 1 to 1.6 with duration 20 is 0.6
        // over 6 steps, or 0.1 each. A duration of 0 would divide by zero and uses speed 1
        // instead.
        if (zoom.timed != 0)
            camera.zoomSpeed = zoom.duration != 0.0f
                                   ? std::fabs(zoom.zoom - *view.zoom) / (kMoveDurationScale * zoom.duration)
                                   : 1.0f;
        else
            camera.zoomSpeed = zoomSpeedTunable(world);
    }
    // Handled last, so a reset wins over a zoom target set earlier in the same step.
    if (requests.zoomReset != 0) {
        requests.zoomReset = 0;
        camera.zoomTarget = 1.0f;
        camera.zoomSpeed = zoomSpeedTunable(world);
    }
}

// Step 4. The placements of a level entry ask for the same re-centring.
void recentre(World& world, platform::FPoint& scroll)
{
    const bool asked = world.play.camera.centreOnHero != 0 || world.flags.entryPlacement != 0;
    // Both flags are cleared before the hero is looked up. If the hero is missing or not placed,
    // the request is dropped and not tried again on the next step.
    world.play.camera.centreOnHero = 0;
    world.flags.entryPlacement = 0;
    if (!asked) return;
    const Object* hero = world.runtime.findObject(world.selectedHero);
    if (hero == nullptr || hero->host == nullptr || hero->host->kind != HostKind::Actor ||
        hero->host->actor.placed == 0)
        return;
    const PicturePoint point = projection::projectRaisedPoint(world, objectVars::position(*hero));
    // A jump with no easing. The raised point lands 230 pixels below the frame's top, slightly
    // above the middle.
    scroll = {wholePart(point.x - kHalfWidth), wholePart(point.y - kHeroFromTop)};
}

// Step 5: the battle's close-up of an attack.
void stepCloseUp(World& world, const CameraView& view)
{
    CameraRequests::CloseUp& request = world.play.camera.closeUp;
    if (request.pending == 0) return;
    ViewCamera& camera = *view.camera;
    // While hold is 0 the camera approaches. It waits for a running move to end, then starts its
    // own, which takes about ten steps; if hold is still 0 after that, the move starts again from
    // the current scroll.
    if (request.hold == 0) {
        if (camera.move.active) return;
        startMove(camera.move, *view.scroll, request.x, request.y, kCloseUpSpeed);
        camera.zoomTarget = kCloseUpZoom;
        camera.zoomSpeed = kCloseUpZoomSpeed;
        return;
    }
    // With hold set, the ticks count down and the step that reaches 0 ends the close-up; a count
    // already at 0 ends it at once. Clearing the request here lets cameraStep return to following
    // within the same step.
    if (request.holdTicks > 0) --request.holdTicks;
    if (request.holdTicks == 0) {
        camera.zoomTarget = 1.0f;
        camera.zoomSpeed = kCloseUpZoomSpeed;
        request = {};
    }
}

// Step 6. A target that is not a number is never reached: the zoom stays.
void easeZoom(const ViewCamera& camera, float& zoom)
{
    const float target = camera.zoomTarget;
    if (zoom == target || std::isnan(target)) return;
    // A speed that is not above 0 would stall the zoom or drive it away from the target, so 1 is
    // used.
    const float speed = camera.zoomSpeed > 0.0f ? camera.zoomSpeed : 1.0f;
    // The limit stops an overshoot: from 0.95 at speed 0.1 towards 1 the result is 1, not 1.05.
    // Landing exactly on the target is what makes the equality test above end the easing.
    zoom = zoom < target ? std::min(zoom + speed, target) : std::max(zoom - speed, target);
}

void advanceMove(CameraMove& move, platform::FPoint& scroll)
{
    if (!move.active) return;
    move.progress = std::min(move.progress + move.speed, 1.0f);
    // Computed from the stored start, not from the current scroll, so what the arrow keys or the
    // limits changed in one step is overwritten by the next step of the move.
    scroll = {move.startX + (move.targetX - move.startX) * move.progress,
              move.startY + (move.targetY - move.startY) * move.progress};
    if (move.progress >= 1.0f) move.active = false;
}

void followAim(platform::FPoint& scroll, camera::Scroll aim)
{
    // The step is cut to whole pixels: a gap of 20 moves 3, and a gap under 6 moves nothing. The
    // view therefore comes to rest a few pixels short of the aim.
    scroll.x += wholePart((aim[0] - scroll.x) / kFollowDivisor);
    scroll.y += wholePart((aim[1] - scroll.y) / kFollowDivisor);
}

// Step 7.1: a cutscene or a dialog line on screen frames the dialog's
// camera point in battle, else the party.
void frameScene(World& world, platform::FPoint& scroll)
{
    const DialogState& dialog = world.play.dialog;
    if (world.battle.active == 1 && dialog.line.showing != 0 && dialog.camera.present != 0) {
        // The dialog's point is used as a scroll position directly, with no half frame taken off.
        // Here the sum is cut, not the step: from 103 towards 160 it is 103 + 9.5, so 112.
        scroll.x = wholePart(scroll.x + (static_cast<float>(dialog.camera.x) - scroll.x) * kDialogShare);
        scroll.y = wholePart(scroll.y + (static_cast<float>(dialog.camera.y) - scroll.y) * kDialogShare);
        return;
    }
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Starting from infinities lets the first placed member set all four bounds.
    float left = kInfinity, top = kInfinity, right = -kInfinity, bottom = -kInfinity;
    bool any = false;
    const world::Party party = world::party(world);
    for (const Object* member : party.objects()) {
        if (member->enabled == 0 || member->host == nullptr || member->host->actor.placed == 0) continue;
        const PicturePoint point = projection::projectObject(world, *member);
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
        bottom = std::max(bottom, point.y);
        any = true;
    }
    // With no member counted the bounds are still infinite and their sums would be NaN, so the
    // scroll is left alone.
    if (!any) return;
    // Aims at the middle of the bounding box, not at the average: members at x 100, 200 and 600
    // give 350.
    followAim(scroll, {(left + right) / 2.0f - kHalfWidth, (top + bottom) / 2.0f - kHalfHeight});
}

// A newly selected fighter starts a quarter-sine pan to it, unless the view
// is already there.
void panToFocus(World& world, const platform::FPoint& scroll, CameraPan& pan)
{
    Object* const focus = world.play.camera.focus;
    if (focus == nullptr) return;
    // Cleared before the checks below, so a focus is tried once, and a fighter that is not placed
    // loses its pan.
    world.play.camera.focus = nullptr;
    if (focus->host == nullptr || focus->host->actor.placed == 0) return;
    const PicturePoint point = projection::projectRaisedPoint(world, objectVars::position(*focus));
    const float toX = wholePart(point.x) - kHalfWidth, toY = wholePart(point.y) - kHalfHeight;
    const float fromX = wholePart(scroll.x), fromY = wholePart(scroll.y);
    const float distance = std::hypot(toX - fromX, toY - fromY);
    // Returns without touching pan, so a pan already running carries on to its old target.
    if (distance < kPanMinimum) return;
    // Progress starts one step in, because at 0 the sine is 0 and the first step would not move.
    pan = {fromX, fromY, toX, toY, kPanStep, true};
}

void advancePan(CameraPan& pan, platform::FPoint& scroll)
{
    if (!pan.active) return;
    // Fast at first and slow at the end: at a third of the progress the sine is already 0.5, half
    // the way.
    const float eased = std::sin(kHalfPi * pan.progress);
    scroll = {wholePart(pan.fromX + (pan.toX - pan.fromX) * eased), wholePart(pan.fromY + (pan.toY - pan.fromY) * eased)};
    pan.progress += kPanStep;
    if (pan.progress > 1.0f) {
        pan.active = false;
        // The last step sets the target itself, so neither rounding nor the cut to whole pixels
        // leaves the view short.
        scroll = {pan.toX, pan.toY};
    }
}

// The centre of a battle tile at the grid's own floor height, raised.
PicturePoint raisedTileCentre(const World& world, const LevelGrid& grid, const std::array<int32_t, 2>& tile)
{
    // Half a tile is added because whole numbers are tile corners: tile (4, 7) has its centre at
    // (4.5, 7.5).
    const WorldPoint centre = projection::gridPoint(grid, static_cast<float>(tile[0]) + 0.5f,
                                                static_cast<float>(tile[1]) + 0.5f);
    return projection::projectRaisedPoint(world, centre);
}

// What the camera heads for in battle: the heroes' camera tile, the middle
// of the acting enemy and its target, or the fighter the battle shows.
std::optional<camera::Scroll> battleAim(const World& world)
{
    const BattleState& battle = world.battle;
    const std::optional<LevelGrid>& grid = world.geometry.grid;
    const BattleCameraTiles& tiles = battle.camera;
    if (battle.phase == BattlePhase::Player && tiles.tilePresent != 0) {
        // Without a grid there is no aim at all; the function does not fall through to the fighter
        // below.
        if (!grid) return std::nullopt;
        const PicturePoint p = raisedTileCentre(world, *grid, tiles.tile);
        return camera::Scroll{p.x - kHalfWidth, p.y - kHalfHeight};
    }
    // The fighter index is checked against the list here, before it is used on the next line.
    if (tiles.side == 2 && tiles.targetPresent != 0 && tiles.actingFighter < battle.fighters.size()) {
        const Object* acting = battle.fighters[tiles.actingFighter].object;
        const std::optional<camera::Scroll> s = acting ? camera::objectScroll(world, *acting) : std::nullopt;
        if (!s || !grid) return std::nullopt;
        const PicturePoint p = raisedTileCentre(world, *grid, tiles.target);
        // The mean of two scroll positions: the acting fighter's, and the one that would show the
        // target tile. With 200 for the fighter and a tile at x 720, whose scroll is 400, the
        // result is 300.
        return camera::Scroll{((*s)[0] + p.x - kHalfWidth) / 2.0f, ((*s)[1] + p.y - kHeroFromTop) / 2.0f};
    }
    const Object* fighter = camera::cameraFighter(battle);
    if (fighter == nullptr) return std::nullopt;
    return camera::objectScroll(world, *fighter);
}

// Step 7.2.
void followBattle(World& world, const CameraView& view, const CameraInputs& inputs)
{
    platform::FPoint& scroll = *view.scroll;
    // A new pan has to be set up before advancePan so that it moves in this same step and starts
    // from the scroll not yet changed.
    panToFocus(world, scroll, view.camera->pan);
    advancePan(view.camera->pan, scroll);
    // Applied on top of the pan. While the pan runs, its next step sets the scroll afresh, so this
    // pull lasts only once the pan has ended.
    if (const std::optional<camera::Scroll> aim = battleAim(world)) followAim(scroll, *aim);
    if (inputs.mouseScrollBlocked) return;
    const float mx = inputs.marginX, my = inputs.marginY;
    const platform::FPoint pointer = inputs.pointer;
    // The further the pointer is past the edge, the faster the scroll: at x 5 with no margin it is
    // 10 pixels past, which moves the view 17 left. Margins push the side edges outwards, so a
    // margin of 40 puts the left one at -25.
    if (pointer.x < 15.0f - mx) scroll.x += (15.0f - mx - pointer.x) * -kBattleEdgeFactor;
    if (pointer.x > 625.0f + mx) scroll.x += (pointer.x - 625.0f - mx) * kBattleEdgeFactor;
    // The top edge moves out by twice the margin, while the bottom edge below stays at 470
    // whatever the margin.
    if (pointer.y < 10.0f - 2.0f * my) scroll.y += (10.0f - 2.0f * my - pointer.y) * -kBattleEdgeFactor;
    if (pointer.y > 470.0f) scroll.y += (pointer.y - 470.0f) * kBattleEdgeFactor;
}

// Step 7.3.
void followSelectedHero(const World& world, const PlayState& state, platform::FPoint& scroll, const CameraInputs& inputs)
{
    // The aim may be absent, in which case the scroll keeps its place and edge scrolling still
    // works.
    if (state.followHero != 0)
        if (const std::optional<camera::Scroll> aim = camera::selectedHeroScroll(world)) followAim(scroll, *aim);
    if (inputs.mouseScrollBlocked) return;
    const float mx = inputs.marginX, my = inputs.marginY;
    const platform::FPoint pointer = inputs.pointer;
    // Outside battle the edge step is a fixed 25 pixels, however far past the edge the pointer is.
    // It is added to the follow step above, not used in its place.
    if (pointer.x < 20.0f - mx) scroll.x -= kEdgeStep;
    if (pointer.x > 620.0f + mx) scroll.x += kEdgeStep;
    if (pointer.y < 15.0f - 2.0f * my) scroll.y -= kEdgeStep;
    if (pointer.y > 465.0f) scroll.y += kEdgeStep;
}

// Step 8.
void arrowKeys(const World& world, platform::FPoint& scroll, const CameraInputs& inputs)
{
    // The null test comes first because the keys are read right after it.
    if (inputs.keys == nullptr || world.play.scriptlet.active != 0 || inputs.inputLocked) return;
    const platform::Keymod modifiers = inputs.keys->modifiers();
    if ((modifiers & platform::keymod::kLeftShift) != 0) return;
    // Ctrl gives single-pixel steps. Opposite arrows held together cancel out, since the four
    // tests below are independent.
    const float step = (modifiers & platform::keymod::kCtrl) != 0 ? 1.0f : 10.0f;
    if (inputs.keys->held(platform::scancode::kLeft)) scroll.x -= step;
    if (inputs.keys->held(platform::scancode::kRight)) scroll.x += step;
    if (inputs.keys->held(platform::scancode::kUp)) scroll.y -= step;
    if (inputs.keys->held(platform::scancode::kDown)) scroll.y += step;
}

// Step 9. A scroll that is not a number ends at the low limit.
void holdInPicture(const World& world, const PlayState& state, float zoom, platform::FPoint& scroll,
                   const CameraInputs& inputs)
{
    // These values stand for a picture of size 0. If no background size is known, the high limits
    // fall below the low ones and the view is pinned to the low limit.
    float maxX = -kHalfWidth, maxY = -kHalfHeight;
    if (!state.background.sizes.empty()) {
        const TextureSize size = state.background.sizes.front();
        maxX = static_cast<float>(size.width) - kHalfWidth;
        maxY = static_cast<float>(size.height) - kHalfHeight;
    }
    float scale = zoom * inputs.backgroundScale;
    // Written as a negated comparison so that NaN is caught along with 0 and negative values, all
    // of which would spoil the divisions below.
    if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
    // Half the width of picture that is visible: at scale 2 with no margin it is 160 pixels on
    // either side of the centre.
    const float halfX = (kHalfWidth + inputs.marginX) / scale;
    const float halfY = (kHalfHeight + inputs.marginY) / scale;
    const ScreenState& screen = world.play.screen;
    // Divided by the scale because the 50 pixels are measured on the frame: at scale 2 they cover
    // 25 picture pixels.
    const float extra = inputs.hudShown && screen.cutscene == 0 && screen.panorama == 0 ? kHudExtra / scale : 0.0f;
    // The view's centre is scroll plus half a frame, so the low limit puts its left edge at
    // picture x 0. For a picture 1600 wide at scale 2, x may run from -160 to 1120.
    const float lowX = halfX - kHalfWidth, lowY = halfY - kHalfHeight;
    const float highX = maxX - halfX, highY = maxY - halfY + extra;
    // The inner max handles a picture smaller than the view by letting the low limit win: at width
    // 400 and scale 1 the high limit is -240, so x is 0. The argument order matters: with a NaN
    // scroll, min returns its first argument and the outer max then returns lowX.
    scroll.x = std::max(lowX, std::min(scroll.x, std::max(highX, lowX)));
    scroll.y = std::max(lowY, std::min(scroll.y, std::max(highY, lowY)));
}

} // namespace

void cameraStep(World& world, const PlayState& state, const CameraView& view, const CameraInputs& inputs)
{
    platform::FPoint& scroll = *view.scroll;
    ViewCamera& camera = *view.camera;
    takeRequests(world, view);
    recentre(world, scroll);
    stepCloseUp(world, view);
    easeZoom(camera, *view.zoom);

    const CameraRequests& requests = world.play.camera;
    // A close-up forces the scripted move even while following is on, because its approach is
    // carried out by advanceMove. The test comes after stepCloseUp, which may just have ended the
    // close-up.
    if (requests.follow == 0 || requests.closeUp.pending != 0) {
        advanceMove(camera.move, scroll);
    } else {
        // Following cancels a scripted move for good; it does not resume when following is
        // switched off.
        camera.move.active = false;
        // Scenes and dialog lines come before battle, so a line shown during a fight takes the
        // view away from the fighters and turns off edge scrolling for that time.
        if (world.play.screen.cutscene != 0 || world.play.dialog.line.showing != 0) frameScene(world, scroll);
        else if (world.battle.active == 1) followBattle(world, view, inputs);
        else followSelectedHero(world, state, scroll, inputs);
    }
    arrowKeys(world, scroll, inputs);
    holdInPicture(world, state, *view.zoom, scroll, inputs);
}

} // namespace qm::level
