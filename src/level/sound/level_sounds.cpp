/*
 * Turns the World's sound requests into mixer voices, one frame at a time. updateSounds checks
 * that the audio can run, then builds a SoundUpdate and runs its steps once; voice ids, track
 * names and the fade and stop ticks outlive the frame in LevelAudio. Each step takes its requests
 * out of the World before serving them, so a clip that is not found is skipped rather than
 * retried. Music and speech hold one voice each, while one-shot effects and ambient loops share a
 * limited group and are placed by placeSound.
 */
#include "level/sound/level_sounds.h"

#include "core/world/world.h"
#include "level/scenes/dialog_text.h"
#include "rules/lookups/rules_state.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace qm::level {
namespace {

constexpr float kListenerX = 320.0f;  // the centre of the 640 × 480 frame
constexpr float kListenerY = 240.0f;
constexpr float kMaxPan = 0.8f;
constexpr float kAudibleVolume = 0.1f;
constexpr double kLineFadePerTick = 0.06;  // the line is gone after 17 ticks
constexpr uint64_t kMusicStopTicks = 90;   // three seconds
// A spoken line's stored size paces the dialog: this many bytes a second.
constexpr double kLineBytesPerSecond = 8192.0;
// The longest level track name plus suffix that is looked up: 32 bytes pass, 33 leave the level
// track playing.
constexpr size_t kVariantNameCapacity = 32;
constexpr std::string_view kTrackExtension = ".mp3";
constexpr std::string_view kEffectSoundExtension = ".wav";

using audio::SoundCollection;
using audio::VoiceGroup;

class SoundUpdate {
public:
    SoundUpdate(LevelAudio& audio, World& world, const BattleMusicState& battle, float scrollX, float scrollY)
        : audio_(audio), mixer_(*audio.context.mixer), cache_(*audio.context.cache), world_(world),
          battle_(battle), listenerX_(scrollX + kListenerX), listenerY_(scrollY + kListenerY)
    {
    }

    // Order matters: playLines must set the length before paceDialog uses it, and a track
    // requested in this frame replaces one just swapped in. stopMusicWhenDue follows
    // playMusicRequests and resumeMusic, which cancel a pending stop, so an old deadline cannot
    // cut a new track. The first error skips the remaining steps.
    Status run()
    {
        collectEmitters();
        fadeLine();
        QM_TRY(playLines());
        if (battle_.active) QM_TRY(swapEnemyVariant());
        QM_TRY(playMusicRequests());
        QM_TRY(resumeMusic());
        stopMusicWhenDue();
        QM_TRY(playEffects());
        QM_TRY(updateAmbients());
        paceDialog();
        return success();
    }

private:
    uint64_t tick() const { return world_.tickCounter; }

    bool effectRoom() const { return mixer_.groupVoiceCount(VoiceGroup::Effects) < kEffectVoiceLimit; }

    Placement place(float x, float y) const
    {
        return placeSound(audio_.context.config, listenerX_, listenerY_, x, y);
    }

    // Callers look the clip up first, so a missing track leaves the current one playing, and they
    // record the new name only once this has succeeded.
    Status startMusic(const audio::Sound& clip, bool loop)
    {
        stopVoice(audio_, audio_.musicVoice);
        QM_TRY_ASSIGN(const uint32_t voice, mixer_.play(VoiceGroup::Music, clip, loop, 1.0f, 0.0f));
        audio_.musicVoice = voice;
        return success();
    }

    const audio::Sound* music(std::string_view name)
    {
        return cache_.get(SoundCollection::Voices, name, kTrackExtension);
    }

    // A disabled or deleted object stays listed with active 0, because updateAmbients needs that
    // entry to find its voice and remove it.
    void collectEmitters()
    {
        std::pmr::vector<SoundEmitter>& emitters = world_.sound.emitters;
        emitters.clear();
        for (const Object* object : world_.runtime.objects) {
            const Host* host = object->host;
            if (host == nullptr || host->ambient.active == 0) continue;
            emitters.push_back(SoundEmitter{
                .object = object,
                .sound = host->ambient.sound,
                .x = host->ambient.x,
                .y = host->ambient.y,
                .active = static_cast<uint8_t>(object->enabled != 0 && (host->deleted & 1) == 0 ? 1 : 0)});
        }
    }

    // Phase 0 counts as the enemies' only while staging or once they have appeared.
    bool enemyMusicWanted() const
    {
        if (!battle_.active) return false;
        if (battle_.phase == static_cast<uint8_t>(BattlePhase::Enemy)) return true;
        return battle_.phase == 0 && (battle_.staging || battle_.enemiesAppeared);
    }

    // The request stays set for the whole fade and is cleared at its end. The first call only
    // records the start tick; five ticks later t is 0.3 and the volume 0.7, and at 17 ticks t is
    // 1.02, so the voice is stopped.
    void fadeLine()
    {
        uint8_t& request = world_.play.lineFade;
        if (request == 0) return;
        // With no line to fade the request is dropped, or it would silence the next one.
        if (!audio_.lineVoice) {
            request = 0;
            return;
        }
        double t = 0.0;
        if (!audio_.lineFadeStart) audio_.lineFadeStart = tick();
        else t = kLineFadePerTick * static_cast<double>(tick() - *audio_.lineFadeStart);
        audio::Voice* voice = mixer_.findVoice(*audio_.lineVoice);
        if (voice != nullptr) voice->volume = static_cast<float>(std::max(0.0, 1.0 - t));
        if (1.0 - t <= 0.0 || voice == nullptr) {
            stopVoice(audio_, audio_.lineVoice);
            audio_.lineFadeStart.reset();
            request = 0;
        }
    }

    // Each line stops the one before, so of several in one tick the last playable one is heard.
    // The last size found sets the length: 40960 bytes give 5 seconds, and a missing or empty line
    // gives 0.
    Status playLines()
    {
        std::pmr::vector<std::string_view> lines = std::exchange(world_.play.voices, {});
        world_.play.voices.clear();
        if (lines.empty()) return success();
        if (!audio_.context.config.dialogSoundControl) {
            timing_ = true;
            return success();
        }
        uint32_t lastSize = 0;
        for (const std::string_view name : lines) {
            const std::optional<uint32_t> size = cache_.size(SoundCollection::Voices, name);
            if (!size || *size == 0) {
                lastSize = 0;
                timing_ = true;
                continue;
            }
            // A line that does not decode leaves the dialog's own timing alone.
            const audio::Sound* clip = cache_.get(SoundCollection::Voices, name, "");
            if (clip == nullptr) continue;
            timing_ = true;
            // A new line starts at full volume, so the fade meant for its predecessor is
            // cancelled.
            audio_.lineFadeStart.reset();
            world_.play.lineFade = 0;
            stopVoice(audio_, audio_.lineVoice);
            QM_TRY_ASSIGN(const uint32_t voice, mixer_.play(VoiceGroup::Speech, *clip, false, 1.0f, 0.0f));
            audio_.lineVoice = voice;
            lastSize = *size;
        }
        lineSeconds_ = static_cast<double>(lastSize) / kLineBytesPerSecond;
        return success();
    }

    Status swapEnemyVariant()
    {
        const std::string_view suffix = world_.rules.style().music.enemySuffix;
        const bool wanted = enemyMusicWanted();
        if (suffix.empty() || !audio_.enemyVariantAllowed) return success();
        // Only the level's own track gives way to the variant; other music plays on. The flag is
        // tested too because currentMusic is empty while the variant plays.
        if (audio_.currentMusic != audio_.levelMusic && !audio_.enemyVariantPlaying) return success();
        if (audio_.enemyVariantPlaying == wanted) return success();
        if (wanted) {
            if (audio_.levelMusic.size() + suffix.size() > kVariantNameCapacity) return success();
            const audio::Sound* clip = music(audio_.levelMusic + std::string(suffix));
            if (clip == nullptr) return success();
            QM_TRY(startMusic(*clip, true));
            // Left empty so that playMusicRequests does not remember the variant as the track to
            // go back to.
            audio_.currentMusic.clear();
        } else {
            const audio::Sound* clip = music(audio_.levelMusic);
            if (clip == nullptr) return success();
            QM_TRY(startMusic(*clip, true));
            audio_.currentMusic = audio_.levelMusic;
        }
        audio_.musicOnce = false;
        audio_.enemyVariantPlaying = wanted;
        return success();
    }

    // Several requests start in turn and the last one is heard. With a looping A, then B once,
    // then C, previousMusic becomes A at B and stays A at C, so a later resume returns to A.
    Status playMusicRequests()
    {
        std::pmr::vector<MusicRequest> requests = std::exchange(world_.sound.music, {});
        world_.sound.music.clear();
        for (const MusicRequest& request : requests) {
            const audio::Sound* clip = music(request.name);
            if (clip == nullptr) continue;
            audio_.enemyVariantPlaying = false;
            audio_.stopPending = false;
            // A track played once is never gone back to.
            if (!audio_.currentMusic.empty() && !audio_.musicOnce) audio_.previousMusic = audio_.currentMusic;
            QM_TRY(startMusic(*clip, request.playOnce == 0));
            audio_.currentMusic = std::string(request.name);
            audio_.musicOnce = request.playOnce != 0;
        }
        return success();
    }

    // The request is used up even when there is nothing to go back to. previousMusic is kept, so a
    // second resume starts the same track again.
    Status resumeMusic()
    {
        if (world_.play.levelMusicResume == 0) return success();
        world_.play.levelMusicResume = 0;
        if (audio_.previousMusic.empty()) return success();
        const audio::Sound* clip = music(audio_.previousMusic);
        if (clip == nullptr) return success();
        audio_.stopPending = false;
        QM_TRY(startMusic(*clip, true));
        audio_.currentMusic = audio_.previousMusic;
        audio_.musicOnce = false;
        return success();
    }

    // The music keeps its volume until the deadline and is then cut: a request at tick 1000 stops
    // it at 1090. A further request before then moves the deadline back.
    void stopMusicWhenDue()
    {
        if (world_.play.musicFade != 0) {
            world_.play.musicFade = 0;
            audio_.stopPending = true;
            audio_.stopDeadline = tick() + kMusicStopTicks;
        } else if (audio_.stopPending && tick() >= audio_.stopDeadline) {
            stopVoice(audio_, audio_.musicVoice);
            audio_.currentMusic.clear();
            audio_.stopPending = false;
        }
    }

    Status playEffects()
    {
        std::pmr::vector<SoundRequest> requests = std::exchange(world_.sound.sounds, {});
        world_.sound.sounds.clear();
        for (const SoundRequest& request : requests) {
            const audio::Sound* clip = cache_.get(SoundCollection::Effects, request.name, kEffectSoundExtension);
            if (clip == nullptr) continue;
            // Stays at full volume and centred for a request without a position.
            Placement placement;
            if (request.positional != 0) {
                placement = place(request.x, request.y);
                if (!audible(placement)) continue;
            }
            // An effect that finds no room is dropped, not queued.
            if (!effectRoom()) continue;
            QM_TRY(mixer_.play(VoiceGroup::Effects, *clip, request.loop != 0, placement.volume, placement.pan));
        }
        return success();
    }

    // Keeps at most one voice per object, found through emitterVoices. A held voice is moved as
    // the view scrolls; once the mixer no longer knows it, the entry is erased and the sound may
    // start again in the same pass.
    Status updateAmbients()
    {
        for (const SoundEmitter& emitter : world_.sound.emitters) {
            const auto found = audio_.emitterVoices.find(emitter.object);
            if (emitter.active == 0) {
                if (found == audio_.emitterVoices.end()) continue;
                mixer_.removeVoice(found->second.voice);
                audio_.emitterVoices.erase(found);
                continue;
            }
            const Placement placement = place(emitter.x, emitter.y);
            if (found != audio_.emitterVoices.end()) {
                EmitterVoice& held = found->second;
                if (audio::Voice* voice = mixer_.findVoice(held.voice)) {
                    voice->volume = placement.volume;
                    voice->pan = placement.pan;
                    // Being audible refills the countdown, so a sound at the edge of hearing does
                    // not end on one quiet frame. A loop already ended is not restored; that voice
                    // plays out first.
                    if (audible(placement)) held.fade = kEmitterFadeFrames;
                    // Quiet for three frames: the sound ends with its current pass.
                    else if (held.fade != 0 && --held.fade == 0) voice->loop = 0;
                    continue;
                }
                audio_.emitterVoices.erase(found);
            }
            // Nothing is stored on this path, so the emitter is tried again next frame.
            if (!audible(placement) || !effectRoom()) continue;
            const audio::Sound* clip = cache_.get(SoundCollection::Effects, emitter.sound, kEffectSoundExtension);
            if (clip == nullptr) continue;
            QM_TRY_ASSIGN(const uint32_t voice,
                          mixer_.play(VoiceGroup::Effects, *clip, true, placement.volume, placement.pan));
            audio_.emitterVoices[emitter.object] = EmitterVoice{voice, kEmitterFadeFrames};
        }
        return success();
    }

    void paceDialog()
    {
        DialogState& dialog = world_.play.dialog;
        if (!timing_ || dialog.lineShowing == 0) return;
        dialogText::timeLines(dialog.text, dialog.text.length, static_cast<float>(lineSeconds_));
    }

    LevelAudio& audio_;
    audio::Mixer& mixer_;
    audio::SoundCache& cache_;
    World& world_;
    const BattleMusicState& battle_;
    float listenerX_;
    float listenerY_;
    // Set by playLines when the dialog is to be timed anew, even with a length of 0; without it
    // paceDialog leaves the text alone.
    bool timing_ = false;
    double lineSeconds_ = 0.0;
};

} // namespace

// Pan depends on the horizontal offset alone, volume on the full distance. With panStart 100 and
// panFactor 0.002, dx 300 gives 0.4 and dx -900 gives -1.6, clamped to -0.8. With volumeStart 200
// and volumeFalloff 0.002, a distance of 500 gives 0.4. Measuring from the thresholds avoids a
// jump where they are crossed.
Placement placeSound(const AudioConfig& config, float listenerX, float listenerY, float x, float y)
{
    const float dx = x - listenerX;
    const float dy = y - listenerY;
    Placement placement;
    if (std::fabs(dx) > config.panStart) {
        const float beyond = dx > 0.0f ? dx - config.panStart : dx + config.panStart;
        placement.pan = std::clamp(beyond * config.panFactor, -kMaxPan, kMaxPan);
    }
    const float distance = std::sqrt(dx * dx + dy * dy);
    placement.volume =
        std::clamp(1.0f - std::max(0.0f, distance - config.volumeStart) * config.volumeFalloff, 0.0f, 1.0f);
    return placement;
}

bool audible(const Placement& placement) { return placement.volume > kAudibleVolume; }

BattleMusicState battleMusicState(const World& world)
{
    BattleMusicState state;
    state.active = world.battle.active != 0;
    state.phase = static_cast<uint8_t>(world.battle.phase);
    state.staging = world.battle.staging[0] != 0;
    // Raised once, by the first appear step before the enemies appear.
    state.enemiesAppeared = world.battle.appearHooksRaised != 0;
    return state;
}

Status updateSounds(LevelAudio& audio, World& world, float scrollX, float scrollY)
{
    return updateSounds(audio, world, battleMusicState(world), scrollX, scrollY);
}

Status updateSounds(LevelAudio& audio, World& world, const BattleMusicState& battle, float scrollX, float scrollY)
{
    // Must come before the SoundUpdate is built, since its constructor dereferences the mixer and
    // cache pointers.
    if (!audio.active || !audio.context.usable()) return success();
    return catchOutOfMemory([&] { return SoundUpdate(audio, world, battle, scrollX, scrollY).run(); });
}

} // namespace qm::level
