/*
 * Advances a World by one step. tick() runs the battle or the scene, then updates objects, places
 * carried actors, runs down clocks, sounds and explosions, and last copies script answers into the
 * actors. scanNewObjects sorts the Runtime's objects into the lists that these steps walk; if an
 * append failed, forEachOfKind walks all objects instead. Sounds and log lines that cannot be
 * stored are dropped, while a failed Status from a battle, scene, object or script step ends the
 * tick. showExperienceGains stands outside tick() and sets the flag that makes battleStep hold the
 * battle still.
 */
#include "level/sim/world_tick.h"

#include "core/camera/projection.h"
#include "core/objects/host.h"
#include "core/objects/object_vars.h"
#include "core/world/party.h"
#include "crt_rand/crt_rand.h"
#include "level/models/model_cache.h"
#include "level/scenes/scriptlets.h"
#include "level/sim/interactions.h"
#include "level/sim/object_updates.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/runtime.h"
#include "script/values/arena.h"
#include "script/values/text_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace qm::level {
namespace {

constexpr float kFadeStep = 0.1f;
// Counted in ticks: 90 * 0.033333 is about three seconds.
constexpr uint32_t kGameOverMusicDelay = 90;
constexpr float kDefaultHolderSize = 24.0f;
constexpr float kQuarterTurn = 1.5707964f;
constexpr double kTickSeconds = 0.033333;
constexpr int32_t kStrikeExperience = 5;
// The classic game's names and numbers, for style values a project leaves out.
constexpr std::string_view kGameOverMusic = "gameover";
constexpr std::string_view kExplosionSound = "granat";
constexpr std::string_view kMenuSlideInSound = "battle_menuslide_in";
constexpr std::string_view kLevelUpMusic = "upgradeparameters";
constexpr std::array<float, 2> kLevelUpWindow{250.0f, 40.0f};

// The result is a view of one of the two arguments, so it lives no longer than the text it points
// to.
std::string_view orClassic(std::string_view styled, std::string_view classic)
{
    return styled.empty() ? classic : styled;
}

// A failed append of a sound is not worth ending the tick for.
template <class List, class Entry>
void appendQuietly(List& list, const Entry& entry)
{
    (void)catchOutOfMemory([&]() -> Status {
        list.push_back(entry);
        return success();
    });
}

bool isActor(const Object& object) { return object.host && object.host->kind == HostKind::Actor; }

// Removes, in place, every text that has finished after one more step.
[[gnu::noinline]] void stepTexts(TextMotion& motion, std::pmr::vector<TextEffect>& texts)
{
    // The predicate also does the stepping, and std::erase_if calls it once per text, so one walk
    // both moves and removes.
    std::erase_if(texts, [&](TextEffect& text) { return motion.step(text); });
}

void easeFade(ScreenState& screen)
{
    // The clamp keeps a step from passing the target: from 0.95 towards 1 the level becomes 1, not
    // 1.05, so the fade comes to rest instead of swinging around it.
    if (screen.fadeLevel < screen.fadeTarget) screen.fadeLevel = std::min(screen.fadeLevel + kFadeStep, screen.fadeTarget);
    else if (screen.fadeLevel > screen.fadeTarget)
        screen.fadeLevel = std::max(screen.fadeLevel - kFadeStep, screen.fadeTarget);
}

void stepDelayedBattleSound(World& world)
{
    DelayedBattleSound& sound = world.battle.delayedSound;
    if (!sound.pending) return;
    // A countdown of 2 takes two ticks to reach 0, and the sound is requested in the third.
    if (sound.countdown > 0) {
        --sound.countdown;
        return;
    }
    appendQuietly(world.sound.sounds, SoundRequest{sound.name});
    // Clearing the whole record also clears pending, so a sound whose append failed is dropped and
    // not tried again.
    sound = {};
}

void updateFirePhases(BattleState& battle)
{
    for (uint32_t row = 0; row < kFirePhaseSide; ++row) {
        for (uint32_t column = 0; column < kFirePhaseSide; ++column) {
            // The flicker table has a fixed row length of kFirePhaseSide, while the fire map uses
            // the battle's column count, hence the two separate index sums.
            uint8_t& phase = battle.fireFlicker[row * kFirePhaseSide + column];
            const size_t cell = size_t{row} * battle.columns + column;
            // The table can be larger than the battle grid; positions outside the grid count as
            // not burning and are set to 0.
            const bool burning =
                column < battle.columns && row < battle.rows && cell < battle.fireMap.size() && battle.fireMap[cell] != 0;
            if (!burning) phase = 0;
            else if (phase == 0) phase = static_cast<uint8_t>(crt_rand::global.next() % 31 + 1);
        }
    }
}

void writeStrikeLog(TextWriter* log, uint64_t tick, const Object* weapon)
{
    if (!log) return;
    (void)catchOutOfMemory([&]() -> Status {
        return log->write(strikeLogLine(tick, weapon ? weapon->name : std::string_view()));
    });
}

// Fires every delayed strike whose countdown runs out in this tick. An
// attack may add or remove strikes; the walk goes on after the fired one's
// (order key, sequence), so no strike is counted down twice and two of equal
// keys due together both fire. A strike queued during the walk (a chained
// blast) waits for the next tick: its countdown runs whole.
Status fireDelayedStrikes(World& world)
{
    BattleState& battle = world.battle;
    // Taken before the walk, this number separates the strikes already waiting from those that an
    // attack queues meanwhile.
    const uint64_t queuedBefore = battle.delayedSequence;
    size_t index = 0;
    while (index < battle.delayedStrikes.size()) {
        DelayedStrike& entry = battle.delayedStrikes[index];
        // The order of the two tests matters: for a newly queued strike the first is true, so its
        // countdown is not lowered. A waiting strike with countdown 1 reaches 0 and fires now.
        if (entry.sequence > queuedBefore || --entry.countdown > 0) {
            ++index;
            continue;
        }
        // A copy is needed because the erase below ends the use of entry, and the attack may
        // change the list again.
        const DelayedStrike strike = entry;
        battle.delayedStrikes.erase(battle.delayedStrikes.begin() + static_cast<ptrdiff_t>(index));
        writeStrikeLog(battle.battleLog, world.tickCounter, strike.weapon);
        // The fighter index is checked against the present list, and just the hero side earns
        // strike experience.
        if (strike.credit && strike.creditedFighter < battle.fighters.size()) {
            BattleFighter& credited = battle.fighters[strike.creditedFighter];
            if (credited.side == BattleSide::Hero) credited.strikeExperience += kStrikeExperience;
        }
        // These three fields are there for the attack to read, and they hold the strike's credit
        // just while it runs.
        battle.creditedAttacker = strike.creditedFighter;
        battle.hasCreditedAttacker = strike.credit;
        battle.creditedExtra = strike.extra;
        const Status attacked = world.tickServices.battle->attack(battle, world, strike.attacker, strike.weapon,
                                                                  StrikeTarget{strike.target, 0, 100}, nullptr, false);
        // The reset comes before the status is tested, so a failed attack leaves no credit behind
        // for a later one.
        battle.creditedAttacker = 0;
        battle.hasCreditedAttacker = 0;
        battle.creditedExtra = 0;
        QM_TRY(attacked);
        // The search relies on the list being sorted by order key, then sequence. After (3, 7)
        // fires from (3, 7), (3, 9), (5, 2), it finds (3, 9), even if the attack put a strike with
        // key 2 in front.
        const auto next = std::find_if(battle.delayedStrikes.begin(), battle.delayedStrikes.end(), [&](const DelayedStrike& other) {
            return other.orderKey != strike.orderKey ? other.orderKey > strike.orderKey : other.sequence > strike.sequence;
        });
        index = static_cast<size_t>(next - battle.delayedStrikes.begin());
    }
    return success();
}

[[gnu::noinline]] Status battleStep(World& world)
{
    // While the experience window is open the battle stands still: no countdown runs, and just the
    // floating texts move.
    if (world.flags.experienceWindowOpen == 1) {
        stepTexts(*world.tickServices.texts, world.battle.textEffects);
        return success();
    }
    stepDelayedBattleSound(world);
    // The order decides what is seen when: a fire cell changed by the battle's tick gets its phase
    // in this tick, one changed by a delayed strike in the next.
    QM_TRY(world.tickServices.battle->tick(world.battle, world));
    updateFirePhases(world.battle);
    return fireDelayedStrikes(world);
}

[[gnu::noinline]] Status gameOverMusic(World& world)
{
    ScreenState& screen = world.play.screen;
    // The counter goes on past the delay, and the test for equality makes the request come once,
    // in the 90th tick, rather than in all later ones.
    if (++screen.gameOverTicks != kGameOverMusicDelay) return success();
    const std::string_view music = orClassic(world.rules.style().music.gameOver, kGameOverMusic);
    return catchOutOfMemory([&]() -> Status {
        world.sound.music.push_back(MusicRequest{music, 1});
        return success();
    });
}

// The actor list holds actors only (a host's kind never changes), so its
// walks below need not look at the kind again.
void bob(World& world)
{
    for (Object* actor : world.actors) {
        ActorState& state = actor->host->actor;
        // An amplitude of 0 leaves drawOffset as it is, so an offset set elsewhere is not
        // overwritten.
        if (state.bobAmplitude == 0.0f) continue;
        state.drawOffset[2] = state.bobAmplitude * std::sin(state.bobPhase);
        state.bobPhase += state.bobStep;
    }
}

float holderSize(const World& world, const Object& holder)
{
    if (!world.modelCache) return kDefaultHolderSize;
    const CachedModel* model = world.modelCache->get(objectVars::meshName(holder));
    return model ? model->scaleOr24() : kDefaultHolderSize;
}

// The caller must have checked that the holder is set. The carry distances are fractions of the
// holder's model size, scaled by the level's actor scale, and are turned with the holder before
// being added to its position.
void placeCarried(World& world, Object& carried)
{
    ActorState& state = carried.host->actor;
    const Object& holder = *state.holder;
    const float size = holderSize(world, holder) * projection::actorScale(world.currentLevel);
    const float holderModelOffset = holder.host ? holder.host->actor.modelAngleOffset : 0.0f;
    const float facing = holderModelOffset + objectVars::asFloat(objectVars::angle(holder));
    // At a facing of a quarter turn, turned is 0, so carryForward moves the carried actor along x
    // and carrySide along y.
    const float turned = facing - kQuarterTurn;
    const float a = state.carryForward * size;
    const float b = state.carrySide * size;
    const float c = state.carryUp * size;
    const objectVars::Position at = objectVars::position(holder);
    objectVars::setPosition(carried, at.x + a * std::cos(turned) - b * std::sin(turned),
                            at.y + a * std::sin(turned) + b * std::cos(turned), at.z + c);
    // The angle is built on facing, without the quarter turn that the position needs.
    objectVars::storeCoordinate(objectVars::angle(carried), facing + state.carryAngle);
    // Taking over the holder's offset makes the carried actor bob along with it.
    if (holder.host) state.drawOffset = holder.host->actor.drawOffset;
}

[[gnu::noinline]] void moveBobbingAndCarried(World& world)
{
    // Bobbing comes first because placeCarried copies the holder's drawOffset; the other way
    // round, a carried actor would show the offset of the tick before.
    bob(world);
    refreshActorList(world);
    for (Object* actor : world.actors)
        if (actor->host->actor.holder) placeCarried(world, *actor);
}

[[gnu::noinline]] void releaseActingHero(World& world)
{
    const Object* hero = world.actingHero;
    if (!hero->host) return;
    // The hero is let go when idle with no container, safe or scene still open or waiting; any one
    // of these keeps it as the acting hero for another tick.
    if (isIdle(hero->host->actor) && !world.containerWindowOpen && !world.openSafe &&
        !world.containerOpeningPending && !world.play.scriptlet.active && world.scene.scriptletQueue.empty())
        world.actingHero = nullptr;
}

bool isClockedItem(const Object& object)
{
    return object.host && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon);
}

// Brings the scan's lists up to date; true when they hold every actor,
// item and weapon (false only while a failed append holds the scan back).
bool listsComplete(World& world)
{
    if (world.actorScanPosition == world.runtime.objects.size()) return true;
    detail::scanNewObjects(world);
    return world.actorScanPosition == world.runtime.objects.size();
}

// Every object of a kind in creation order: the scan's list of them when
// the lists are complete, else all objects, each tested for the kind.
template <bool (*OfKind)(const Object&), class Visit>
Status forEachOfKind(World& world, bool complete, const std::pmr::vector<Object*>& list, Visit visit)
{
    if (complete) {
        // An error from visit ends the walk at that object, and the ones after it are not visited.
        for (Object* object : list) QM_TRY(visit(*object));
        return success();
    }
    for (Object* object : world.runtime.objects)
        if (OfKind(*object)) QM_TRY(visit(*object));
    return success();
}

[[gnu::noinline]] void advanceItemClocks(World& world, bool complete)
{
    (void)forEachOfKind<isClockedItem>(world, complete, world.clockedItems, [](Object& object) {
        ActorState& state = object.host->actor;
        // The clock counts ticks, not seconds, and stands still for an object without an animation
        // name.
        if (!state.animationName.empty()) state.animationTime += 1.0f;
        return success();
    });
}

[[gnu::noinline]] void advanceDialogPage(DialogState& dialog)
{
    DialogText& text = dialog.text;
    // A text whose seconds are not above 0 does not turn its pages by time.
    if (!(text.seconds > 0.0f)) return;
    text.elapsed += kTickSeconds;
    // A page beyond the table lasts 0 seconds and so is turned at once.
    const float page = text.currentPage < kDialogPages ? text.pageSeconds[text.currentPage] : 0.0f;
    // A page of 1 second turns in the 31st tick, since 30 ticks add up to 0.99999.
    if (page > text.elapsed) return;
    // The time beyond the page's end is dropped, not carried over to the next page.
    text.elapsed = 0.0;
    // Turning past the last page clears lineShowing, which keeps tick() from calling this again
    // for the finished line.
    if (++text.currentPage >= text.pageCount) dialog.lineShowing = 0;
}

[[gnu::noinline]] void releaseDelayedSounds(World& world)
{
    std::erase_if(world.sound.delayed, [&](DelayedSound& sound) {
        if (sound.countdown > 0) {
            --sound.countdown;
            return false;
        }
        // Returning true removes the entry even if the append failed, so the list cannot fill up
        // with sounds that are due.
        appendQuietly(world.sound.sounds, SoundRequest{sound.name, sound.x, sound.y, sound.positional, 0});
        return true;
    });
}

bool projectileInFlight(const World& world, int32_t id)
{
    return effectLists::projectileFlying(world.effects, static_cast<uint32_t>(id));
}

[[gnu::noinline]] void setOffExplosions(World& world)
{
    const std::string_view sound = orClassic(world.rules.style().interfaceSounds.explosion, kExplosionSound);
    std::erase_if(world.tickEffects.explosions, [&](const ExplosionRequest& blast) {
        // The request waits in the list until the projectile with its id is no longer flying.
        if (projectileInFlight(world, blast.id)) return false;
        world.tickServices.blasts->spawnExplosion(world, blast.x, blast.y, blast.z);
        // The blast is placed in world coordinates, but its sound request takes the projected
        // point.
        const ProjectedPoint at = projection::project(world.camera, {blast.x, blast.y, blast.z});
        appendQuietly(world.sound.sounds, SoundRequest{sound, at.x, at.y, 1, 0});
        return true;
    });
}

[[gnu::noinline]] Status mirrorActorAnswers(World& world, bool complete)
{
    return forEachOfKind<isActor>(world, complete, world.actors, [&](Object& object) -> Status {
        QM_TRY_ASSIGN(const bool canPush, hooks::fighterCanPush(world.runtime, object));
        // The stored answer stays in the actor until the next walk, so a change in what the script
        // would say shows here one mirroring later.
        object.host->actor.canBePushed = canPush;
        QM_TRY_ASSIGN(const bool canSelect, hooks::heroCanSelect(world.runtime, object));
        object.host->actor.canBeSelected = canSelect;
        return success();
    });
}

} // namespace

std::string strikeLogLine(uint64_t tick, std::string_view weapon)
{
    std::string line = "  tick " + std::to_string(tick) + ": blast ";
    text::appendEscaped(line, weapon, true);
    line += '\n';
    return line;
}

// The position moves on once an object is listed or belongs to neither list. After a failed append
// it stays on that object, so the next call tries it again and none is skipped or listed twice.
void detail::scanNewObjects(World& world)
{
    const std::vector<Object*>& objects = world.runtime.objects;
    while (world.actorScanPosition < objects.size()) {
        Object* object = objects[world.actorScanPosition];
        std::pmr::vector<Object*>* list = isActor(*object)          ? &world.actors
                                          : isClockedItem(*object) ? &world.clockedItems
                                                                   : nullptr;
        if (list) {
            const Status appended = catchOutOfMemory([&]() -> Status {
                list->push_back(object);
                return success();
            });
            if (!appended) return;
        }
        ++world.actorScanPosition;
    }
}

// Most steps find nothing to do in most ticks, and a stalled frame runs
// dozens of ticks back to back: the tick tests each step's cheap condition
// itself and calls the step's body, kept out of line, only when it has work.
// The hints keep the path of a step without work straight; a step with work
// spends far more than the jump to its body.
Status tick(World& world)
{
    ++world.tickCounter;
    ++crt_rand::globalTicks;
    easeFade(world.play.screen);
    // Read once before the battle step: a running scene holds the battle, and a scene that starts
    // during the battle step is first stepped in the next tick.
    const bool scene = world.play.scriptlet.active != 0;
    if (world.battle.active == 1 && !scene) [[unlikely]] QM_TRY(battleStep(world));
    if (scene) [[unlikely]] QM_TRY(scene::step(world));
    if (world.play.screen.gameOver) [[unlikely]] QM_TRY(gameOverMusic(world));
    QM_TRY(updateObjects(world));
    // The refresh follows updateObjects so that the test for an empty list in the next line takes
    // in actors created there.
    refreshActorList(world);
    if (!world.actors.empty()) [[unlikely]] moveBobbingAndCarried(world);
    if (world.actingHero) [[unlikely]] releaseActingHero(world);
    if (world.interactionPending) [[unlikely]] QM_TRY(resolveInteraction(world));
    // An incomplete scan calls the step even when the list is empty, because an unlisted item may
    // still need its clock moved.
    if (const bool complete = listsComplete(world); !complete || !world.clockedItems.empty()) [[unlikely]]
        advanceItemClocks(world, complete);
    if (world.play.dialog.lineShowing == 1) [[unlikely]] advanceDialogPage(world.play.dialog);
    if (!world.sound.delayed.empty()) [[unlikely]] releaseDelayedSounds(world);
    if (!world.tickEffects.texts.empty()) [[unlikely]] stepTexts(*world.tickServices.texts, world.tickEffects.texts);
    if (!world.tickEffects.explosions.empty()) [[unlikely]] setOffExplosions(world);
    // Asked again because the steps since the first test may have created objects.
    if (const bool complete = listsComplete(world); !complete || !world.actors.empty()) [[unlikely]]
        return mirrorActorAnswers(world, complete);
    return success();
}

// Shows gains one member at a time. A call opens at most one window and returns; the next member's
// turn comes in a later call, once the panel no longer shows an amount.
void showExperienceGains(World& world, ExperienceDisplay& display)
{
    world.flags.experienceWindowOpen = display.panelShowsAmount ? 1 : 0;
    if (display.panelShowsAmount) return;
    if (!display.savedMusic.empty()) {
        // The copy keeps the request valid after savedMusic is cleared in the next line. If it
        // fails, the earlier music is not asked for again.
        const Result<std::string_view> name = arena::copyText(world.stringArena, display.savedMusic);
        display.savedMusic.clear();
        if (name) appendQuietly(world.sound.music, MusicRequest{*name, 0});
    }
    // Pending amounts stay with the members here and are shown in a call after the panorama or
    // cutscene.
    if (world.play.screen.panorama || world.play.screen.cutscene) return;
    const world::Party party = world::party(world);
    for (Object* member : party.objects()) {
        if (!member->host || member->host->actor.pendingExperience <= 0) continue;
        const int32_t amount = member->host->actor.pendingExperience;
        // Cleared as the window opens, so the same amount is not shown a second time.
        member->host->actor.pendingExperience = 0;
        const rules::StyleRecord& style = world.rules.style();
        const rows::Vec2 styledWindow = style.windows.levelUp;
        // One nonzero coordinate is enough for the styled place: (0, 60) is used as it is, while
        // (0, 0) gives 250 and 40.
        const bool windowStyled = styledWindow.x != 0.0f || styledWindow.y != 0.0f;
        world.tickServices.experience->open(world, member->name, amount,
                                            windowStyled ? styledWindow.x : kLevelUpWindow[0],
                                            windowStyled ? styledWindow.y : kLevelUpWindow[1]);
        // Set here again because the top of this call cleared it; battleStep would otherwise go on
        // until the next call.
        world.flags.experienceWindowOpen = 1;
        appendQuietly(world.sound.sounds, SoundRequest{orClassic(style.interfaceSounds.menuSlideIn, kMenuSlideInSound)});
        // Saved before the level-up music is requested, for the call that finds the panel done.
        if (display.musicPlaying) display.savedMusic = display.currentMusic;
        appendQuietly(world.sound.music, MusicRequest{orClassic(style.music.levelUp, kLevelUpMusic), 1});
        return;
    }
}

} // namespace qm::level
