/*
 * Makes the play state of the World's level the current one, then resets what belongs to a single
 * visit: clock, camera, zoom and scroll. enterLevel tries takeKept first and falls back to
 * loadContents when the slot is still not in play. startScroll reads the saved scroll of the
 * chosen state, so it has to run before that scroll is cleared.
 */
#include "level/play/level_enter.h"

#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "level/play/level_music.h"
#include "loaders/store/media_paths.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>

namespace qm::level {
namespace {

constexpr float kViewWidth = 640.0f;
constexpr float kViewHeight = 480.0f;
// Where the selected hero stands in the view when a level starts.
constexpr float kHeroLeft = 320.0f;
constexpr float kHeroTop = 230.0f;

platform::FPoint clampScroll(platform::FPoint wanted, platform::FPoint limit)
{
    // The lower bound is applied last, so the result is never negative: with a limit of 160, 200
    // becomes 160 and -50 becomes 0.
    return {std::max(0.0f, std::min(limit.x, wanted.x)), std::max(0.0f, std::min(limit.y, wanted.y))};
}

// A kept play state of the level, moved into the slot with its music started again.
void takeKept(PlaySlot& slot, const World& world)
{
    const auto found = slot.kept.find(std::string(world.levelName));
    if (found == slot.kept.end()) return;
    slot.state = std::move(found->second);
    // The state is moved out first, since erasing ends the entry that found points to.
    slot.kept.erase(found);
    slot.inPlay = true;
    PlayState& state = *slot.state;
    // Keeping a play state stopped and cleared its sounds.
    if (state.audioContext != nullptr && !state.audio) state.audio.emplace(makeLevelAudio(*state.audioContext));
    if (state.audio) (void)playMusic(*state.audio, world.rules.style().districtMusicRows, world.levelName, world.battleMusic);
}

Status enterLevel(EnterContext& context, bool reuse)
{
    World& world = *context.world;
    PlaySlot& slot = *context.slot;
    // Worked out before the slot is touched, so a bad level name leaves the slot as it was.
    QM_TRY_ASSIGN(const std::string archivePath, paths::spriteDat(world.levelName));

    if (reuse && !slot.kept.empty()) takeKept(slot, world);
    // A slot still in play keeps its state and loads nothing.
    if (!slot.inPlay) {
        // The old state is freed before the load, and inPlay is set only after it succeeds.
        slot.state.reset();
        QM_TRY_ASSIGN(slot.state, loadContents(context.sources, world));
        slot.inPlay = true;
    }
    // Without a match the index keeps its value; among equal entries the last wins.
    for (size_t i = 0; i < context.viewerEntries.size(); ++i)
        if (text::equalsIgnoreCase(context.viewerEntries[i], archivePath)) *context.viewerIndex = i;
    world.playMode = context.playMode ? 1 : 0;
    world.dialogWidths = context.dialogFont.widths;
    world.spriteStore = context.spriteStore ? 1 : 0;

    PlayState& state = *slot.state;
    state.frameDrawing = context.frameDrawing;
    state.dialogFont = context.dialogFont;
    state.entered = 1;
    state.followHero = 1;
    state.clock.restart();
    *context.camera = ViewCamera{};
    *context.zoom = 1.0f;
    // The next frame counts no ticks from before the entry.
    *context.lastSeenTick = world.tickCounter;
    *context.idleChatter = 0;
    *context.scroll = startScroll(state, world);
    state.savedScroll = 0;
    state.savedScrollX = 0.0f;
    state.savedScrollY = 0.0f;
    return success();
}

} // namespace

platform::FPoint startScroll(const PlayState& state, const World& world)
{
    platform::FPoint limit{};
    if (!state.background.sizes.empty()) {
        const TextureSize size = state.background.sizes.front();
        // A 1024 × 768 background gives a limit of 384 × 288; one smaller than the view gives 0,
        // as does having no background.
        limit = {std::max(0.0f, static_cast<float>(size.width) - kViewWidth),
                 std::max(0.0f, static_cast<float>(size.height) - kViewHeight)};
    }
    if (state.savedScroll != 0) return clampScroll({state.savedScrollX, state.savedScrollY}, limit);
    const Object* hero = world.runtime.findObject(world.selectedHero);
    if (hero == nullptr || hero->host == nullptr || hero->host->kind != HostKind::Actor || hero->host->actor.placed == 0)
        return {};
    const PicturePoint point = projection::projectRaisedPoint(world, objectVars::position(*hero));
    // With that limit, a hero drawn at (500, 300) gives the scroll (180, 70), and one at (100,
    // 100) gives (0, 0).
    return clampScroll({point.x - kHeroLeft, point.y - kHeroTop}, limit);
}

Status enter(EnterContext& context, bool reuse)
{
    return catchOutOfMemory([&] { return enterLevel(context, reuse); });
}

} // namespace qm::level
