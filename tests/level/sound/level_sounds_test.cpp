// The frame's level sound update over the engine's mixer and sound cache:
// positional effects by distance, the effect-voice limit, spoken lines with
// their fade and the dialog pacing they give, the music requests, resume and
// delayed stop, the enemies' variant of the level track, and ambient objects.
#include "level/sound/level_sounds.h"

#include "audio/clip_cache.h"
#include "audio/software_mixer.h"
#include "core/world_harness.h"
#include "fixtures/counting_sound_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using audio::SoundCollection;
using audio::VoiceGroup;

// Drives the sound update with the engine's own mixer and clip cache over a counting source, so
// what is checked is the voices the mixer really holds. A test queues requests in the world or
// changes its objects, calls update() for one frame and then reads the mixer and the audio record.
// The members depend on each other in order: the cache points at the source, and the audio record
// at mixer and cache. Update times come from the world's tick counter, which the tests set by
// hand.
class LevelSoundsTest : public ::testing::Test {
protected:
    testing::WorldHarness harness;
    World& world = harness.world;
    fixtures::CountingSoundSource source;
    audio::SoftwareMixer mixer;
    audio::ClipCache cache{&source};
    level::LevelAudio audio = level::makeLevelAudio(level::AudioContext{&mixer, &cache, {}, true});
    level::BattleMusicState battle;

    void SetUp() override
    {
        // The flag picks the collection: false stores an effect, and true stores a voice, where
        // the music tracks live as well. Requests name the clips without their extension.
        source.add(false, "door.wav", 44100);
        for (const char* track : {"L01.mp3", "L01_enemy.mp3", "theme.mp3", "fanfare.mp3"})
            source.add(true, track, 44100);
    }

    void update(float scrollX = 0.0f, float scrollY = 0.0f)
    {
        ASSERT_TRUE(level::updateSounds(audio, world, battle, scrollX, scrollY).ok());
    }

    // Clips are compared by address, which relies on the cache giving back the same sound for the
    // same name.
    const audio::Sound* track(std::string_view name) { return cache.get(SoundCollection::Voices, name, ".mp3"); }

    const audio::Sound* musicPlaying()
    {
        // Null covers both cases, no voice recorded and a recorded voice the mixer no longer has.
        if (!audio.musicVoice) return nullptr;
        const audio::Voice* voice = mixer.findVoice(*audio.musicVoice);
        return voice != nullptr ? voice->clip : nullptr;
    }

    void startLevelMusic()
    {
        world.sound.music.push_back(MusicRequest{"L01", 0});
        update();
        audio.levelMusic = "L01";
        audio.enemyVariantAllowed = true;
    }

    Object* ambient(std::string_view name, float x, float y)
    {
        // The callback fills the class record before the object is made, so the ambient has its
        // sound and place from the first frame on.
        return harness.make(name, HostKind::Ambient, nullptr, [&](ClassRecord& record) {
            record.ambient = AmbientSound{"door", x, y, 1};
        });
    }
};

TEST_F(LevelSoundsTest, APositionalEffectIsPlacedByItsDistanceFromTheViewCentre)
{
    struct Case {
        const char* what;
        float dx, dy;  // from the centre of the view
        bool plays;
        float volume;
        float pan;
    };
    // Volume is full up to 320 pixels and then falls by 0.004 per pixel: 544 pixels leave 0.104
    // and still play, while 545 would leave 0.1 and do not. Pan grows by 0.0008 per pixel beyond
    // 320 sideways, so 400 gives 80 × 0.0008 = 0.064, and the side gives the sign.
    const Case cases[] = {
        {"at the listener", 0, 0, true, 1.0f, 0.0f},
        {"544 pixels away", 0, 544, true, 1.0f - 224 * 0.004f, 0.0f},
        {"545 pixels away", 0, 545, false, 0, 0},
        {"400 pixels right", 400, 0, true, 1.0f - 80 * 0.004f, 0.064f},
        {"400 pixels left", -400, 0, true, 1.0f - 80 * 0.004f, -0.064f},
        {"320 pixels right: still centred", 320, 0, true, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Voices of the case before would otherwise still be there, and voices()[0] would be the
        // wrong one.
        mixer.clearVoices();
        // Scrolled by (100, 50): the listener stands at (420, 290).
        world.sound.sounds.push_back(SoundRequest{"door", 420 + c.dx, 290 + c.dy, 1, 0});
        update(100.0f, 50.0f);
        EXPECT_TRUE(world.sound.sounds.empty());
        ASSERT_EQ(mixer.voices().size(), c.plays ? 1u : 0u);
        if (!c.plays) continue;
        EXPECT_FLOAT_EQ(mixer.voices()[0].volume, c.volume);
        EXPECT_FLOAT_EQ(mixer.voices()[0].pan, c.pan);
        EXPECT_EQ(mixer.voices()[0].group, VoiceGroup::Effects);
        EXPECT_EQ(mixer.voices()[0].loop, 0);
    }
    // At 2000 pixels both values reach their limits: the pan would be 1.344 and is held at 0.8,
    // and the volume would be negative and is held at 0.
    const level::Placement far = level::placeSound({}, 0, 0, 2000, 0);
    EXPECT_FLOAT_EQ(far.pan, 0.8f);
    EXPECT_EQ(far.volume, 0.0f);
}

TEST_F(LevelSoundsTest, SixteenEffectsHoldBackFurtherEffectsAndAmbientsButNotMusicOrSpeech)
{
    source.add(true, "line", 100);
    // One more than the limit of sixteen, and not positional, so distance plays no part in which
    // of them start.
    for (int i = 0; i < 17; ++i) world.sound.sounds.push_back(SoundRequest{"door", 0, 0, 0, 1});
    ambient("brook", 320, 240);
    world.play.voices.push_back("line");
    world.sound.music.push_back(MusicRequest{"theme", 0});
    update();
    EXPECT_EQ(mixer.groupVoiceCount(VoiceGroup::Effects), level::kEffectVoiceLimit);
    EXPECT_TRUE(audio.emitterVoices.empty());
    EXPECT_EQ(mixer.groupVoiceCount(VoiceGroup::Music), 1u);
    EXPECT_EQ(mixer.groupVoiceCount(VoiceGroup::Speech), 1u);
    // One effect gone: the ambient starts.
    for (const audio::Voice& voice : mixer.voices())
        if (voice.group == VoiceGroup::Effects) {
            // Removing a voice changes the list being walked, so the loop has to be left at once.
            mixer.removeVoice(voice.id);
            break;
        }
    update();
    EXPECT_EQ(audio.emitterVoices.size(), 1u);
}

TEST_F(LevelSoundsTest, TheLineFadeTakesSeventeenTicks)
{
    // Long enough that the line cannot end by itself before the fade does.
    source.add(true, "line", 1000000);
    world.play.voices.push_back("line");
    update();
    ASSERT_TRUE(audio.lineVoice.has_value());
    // The id is kept apart, because the record forgets its voice when the fade is over.
    const uint32_t line = *audio.lineVoice;
    world.play.lineFade = 1;
    // The volume loses 0.06 per tick. After 16 ticks 0.04 is left, and the seventeenth would fall
    // below zero, so the voice is removed there.
    const std::vector<std::pair<uint64_t, float>> expected = {{0, 1.0f}, {1, 0.94f}, {10, 0.4f}, {16, 0.04f}};
    for (uint64_t tick = 0; tick <= 17; ++tick) {
        // Starts at 100 to show that the fade counts from the tick of its request and not from
        // zero.
        world.tickCounter = 100 + tick;
        update();
        for (const auto& [at, volume] : expected)
            if (at == tick) {
                ASSERT_NE(mixer.findVoice(line), nullptr) << tick;
                EXPECT_NEAR(mixer.findVoice(line)->volume, volume, 1e-6) << tick;
            }
    }
    EXPECT_FALSE(mixer.hasVoice(line));
    EXPECT_FALSE(audio.lineVoice.has_value());
    EXPECT_EQ(world.play.lineFade, 0);
    // Without a line the request is simply dropped.
    world.play.lineFade = 1;
    update();
    EXPECT_EQ(world.play.lineFade, 0);
}

TEST_F(LevelSoundsTest, TheLastLineOfAFrameWinsAndPacesTheDialog)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> pageLengths;
        uint32_t lineBytes;
        bool soundControl;
        std::vector<float> seconds;
    };
    // A line lasts its bytes divided by 8192, so 81920 bytes are 10 seconds. Pages share that by
    // their length, 10, 30 and 60 of 100 giving 1, 3 and 6 seconds, and the last page gets half a
    // second more. The total kept in text.seconds stays at 10.
    const Case cases[] = {
        {"three pages of a ten-second line", {10, 30, 60}, 81920, true, {1.0f, 3.0f, 6.5f}},
        {"one page", {100}, 81920, true, {10.5f}},
        {"a line without sound times nothing", {10, 30, 60}, 0, true, {0, 0, 0}},
        {"dialog sound control off: no line, no time", {100}, 81920, false, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::CountingSoundSource lines;
        lines.add(true, "first", 10);
        lines.add(true, "second", 10, 1000, 22050, c.lineBytes);
        audio::ClipCache lineCache(&lines);
        audio::SoftwareMixer lineMixer;
        level::AudioConfig config;
        config.dialogSoundControl = c.soundControl;
        level::LevelAudio record = level::makeLevelAudio(level::AudioContext{&lineMixer, &lineCache, config, true});
        DialogText& text = world.play.dialog.text;
        text = DialogText{};
        uint32_t offset = 0;
        for (size_t page = 0; page < c.pageLengths.size(); ++page) {
            // Pages follow each other without a gap: lengths 10, 30 and 60 become 0 to 10, 10 to
            // 40 and 40 to 100.
            text.pages[page].row0Start = offset;
            offset += c.pageLengths[page];
            text.pages[page].end = offset;
        }
        text.length = offset;
        text.pageCount = static_cast<uint32_t>(c.pageLengths.size());
        // Not zero, so that the reset checked below can be seen.
        text.elapsed = 2.0;
        world.play.dialog.lineShowing = 1;
        world.play.voices.assign({"first", "second"});
        ASSERT_TRUE(level::updateSounds(record, world, battle, 0, 0).ok());
        EXPECT_TRUE(world.play.voices.empty());
        EXPECT_EQ(lineMixer.groupVoiceCount(VoiceGroup::Speech), c.soundControl ? 1u : 0u);
        if (c.soundControl) {
            ASSERT_TRUE(record.lineVoice.has_value());
            // With bytes in it the second line replaces the first. An empty second line leaves the
            // first one playing, although the dialog is then timed with 0 seconds.
            const audio::Sound* playing = lineMixer.findVoice(*record.lineVoice)->clip;
            EXPECT_EQ(playing, c.lineBytes > 0 ? lineCache.get(SoundCollection::Voices, "second", "")
                                               : lineCache.get(SoundCollection::Voices, "first", ""));
        }
        // The clock restarts in all four cases, even when no line is played.
        EXPECT_EQ(text.elapsed, 0.0);
        EXPECT_FLOAT_EQ(text.seconds, static_cast<float>(c.lineBytes) / 8192.0f * (c.soundControl ? 1 : 0));
        if (text.seconds > 0) {
            for (size_t page = 0; page < c.seconds.size(); ++page) EXPECT_FLOAT_EQ(text.pageSeconds[page], c.seconds[page]);
        }
    }
}

TEST_F(LevelSoundsTest, ALineThatDoesNotDecodeLeavesTheDialogsTiming)
{
    // The clip exists but fails to load. The request is used up and the frame still succeeds, and
    // the time and length the dialog had before are kept.
    source.addBroken(true, "torn", Error::BadAudio);
    DialogText& text = world.play.dialog.text;
    text.pageCount = 1;
    text.length = 10;
    text.seconds = 4.0f;
    text.elapsed = 1.5;
    world.play.dialog.lineShowing = 1;
    world.play.voices.push_back("torn");
    update();
    EXPECT_TRUE(world.play.voices.empty());
    EXPECT_FALSE(audio.lineVoice.has_value());
    EXPECT_EQ(text.seconds, 4.0f);
    EXPECT_EQ(text.elapsed, 1.5);
}

TEST_F(LevelSoundsTest, TheMusicStopsNinetyTicksAfterItsRequestUnlessResumed)
{
    struct Case {
        const char* what;
        std::optional<uint64_t> resumeAt;
        uint64_t checkAt;
        bool playing;
    };
    const Case cases[] = {
        {"still playing at 89 ticks", std::nullopt, 89, true},
        {"stopped at 90 ticks", std::nullopt, 90, false},
        {"resumed at 50 ticks: never stops", 50, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Voices and record are both renewed for each case, because a music voice or a previous
        // track left over would change what a resume goes back to.
        mixer.clearVoices();
        audio = level::makeLevelAudio(audio.context);
        world.tickCounter = 0;
        world.sound.music.push_back(MusicRequest{"theme", 0});
        update();
        world.sound.music.push_back(MusicRequest{"L01", 0});  // theme becomes the previous music
        update();
        // Requested at tick 0, so the tick counter in the loop equals the time since the request.
        world.play.musicFade = 1;
        update();
        for (uint64_t tick = 1; tick <= c.checkAt; ++tick) {
            world.tickCounter = tick;
            // An empty optional equals no tick, so the first two cases never resume.
            if (c.resumeAt == tick) world.play.levelMusicResume = 1;
            update();
        }
        EXPECT_EQ(musicPlaying() != nullptr, c.playing);
        EXPECT_EQ(audio.currentMusic.empty(), !c.playing);
        if (c.resumeAt) {
            // The resume both cancels the pending stop and goes back to the previous music, which
            // is theme and not L01.
            EXPECT_EQ(musicPlaying(), track("theme"));
        }
    }
}

TEST_F(LevelSoundsTest, AMusicPlayedOnceIsNotResumedTo)
{
    world.sound.music.push_back(MusicRequest{"theme", 0});
    update();
    world.sound.music.push_back(MusicRequest{"fanfare", 1});
    update();
    EXPECT_EQ(musicPlaying(), track("fanfare"));
    EXPECT_EQ(mixer.findVoice(*audio.musicVoice)->loop, 0);
    // L01 replaces the fanfare, but a track played once is not remembered, so the previous music
    // is still theme.
    world.sound.music.push_back(MusicRequest{"L01", 0});
    update();
    EXPECT_EQ(audio.previousMusic, "theme");
    world.play.levelMusicResume = 1;
    update();
    EXPECT_EQ(musicPlaying(), track("theme"));
    // A switch replaces the running track, so two music voices never sound together here.
    EXPECT_EQ(mixer.groupVoiceCount(VoiceGroup::Music), 1u);
}

TEST_F(LevelSoundsTest, TheEnemiesTurnSwapsInTheLevelTracksVariant)
{
    struct Case {
        const char* what;
        bool variantStored;
        bool allowed;
        level::BattleMusicState battle;
        const char* plays;
    };
    // The variant needs an active battle, a stored track with _enemy in its name and permission
    // for the level's track. Then the second value decides: 2 plays it, 1 does not, and 0 does
    // when the staging screen is up or enemies have appeared.
    const Case cases[] = {
        {"the enemies' turn", true, true, {true, 2, false, false}, "L01_enemy"},
        {"a turn's end on the staging screen", true, true, {true, 0, true, false}, "L01_enemy"},
        {"a turn's end after enemies appeared", true, true, {true, 0, false, true}, "L01_enemy"},
        {"the heroes' turn", true, true, {true, 1, false, false}, "L01"},
        {"no variant stored", false, true, {true, 2, false, false}, "L01"},
        {"a track from a rules row", true, false, {true, 2, false, false}, "L01"},
        {"no battle", true, true, {false, 2, false, false}, "L01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Its own source for each case, since one case must not find the variant at all.
        fixtures::CountingSoundSource tracks;
        tracks.add(true, "L01.mp3", 100);
        if (c.variantStored) tracks.add(true, "L01_enemy.mp3", 100);
        audio::ClipCache trackCache(&tracks);
        audio::SoftwareMixer trackMixer;
        level::LevelAudio record = level::makeLevelAudio(level::AudioContext{&trackMixer, &trackCache, {}, true});
        world.sound.music.push_back(MusicRequest{"L01", 0});
        ASSERT_TRUE(level::updateSounds(record, world, {}, 0, 0).ok());
        // Set after the track has started, so the second update compares the running music with
        // the level's own track and may swap it.
        record.levelMusic = "L01";
        record.enemyVariantAllowed = c.allowed;
        ASSERT_TRUE(level::updateSounds(record, world, c.battle, 0, 0).ok());
        const audio::Voice* voice = trackMixer.findVoice(*record.musicVoice);
        ASSERT_NE(voice, nullptr);
        EXPECT_EQ(voice->clip, trackCache.get(SoundCollection::Voices, c.plays, ".mp3"));
        EXPECT_EQ(voice->loop, 1);
        // The heroes' turn brings the level's track back.
        ASSERT_TRUE(level::updateSounds(record, world, {true, 1, false, false}, 0, 0).ok());
        EXPECT_EQ(trackMixer.findVoice(*record.musicVoice)->clip, trackCache.get(SoundCollection::Voices, "L01", ".mp3"));
        // The record keeps the plain name, so the swap does not pass for a change of music.
        EXPECT_EQ(record.currentMusic, "L01");
        EXPECT_EQ(trackMixer.groupVoiceCount(VoiceGroup::Music), 1u);
    }
}

TEST_F(LevelSoundsTest, TheBattleTellsTheMusicItsStagingScreenAndThatTheEnemiesAppeared)
{
    world.battle.active = 1;
    // The phase alone is not enough: the enemies count as having appeared once the appear hooks
    // were raised as well.
    world.battle.phase = BattlePhase::Appear;
    level::BattleMusicState state = level::battleMusicState(world);
    EXPECT_TRUE(state.active);
    EXPECT_FALSE(state.staging);
    EXPECT_FALSE(state.enemiesAppeared) << "before the first appear step";
    world.battle.appearHooksRaised = 1;
    world.battle.staging.fill(1);
    state = level::battleMusicState(world);
    EXPECT_TRUE(state.staging);
    EXPECT_TRUE(state.enemiesAppeared);
}

TEST_F(LevelSoundsTest, AnAmbientFollowsItsObjectFadesForThreeFramesAndStopsWhenDisabled)
{
    Object* brook = ambient("brook", 320, 240);
    // The view is not scrolled, so the listener stands at (320, 240), right on the object, and the
    // loop plays at full volume.
    update();
    ASSERT_EQ(world.sound.emitters.size(), 1u);
    ASSERT_EQ(audio.emitterVoices.size(), 1u);
    const uint32_t voice = audio.emitterVoices.at(brook).voice;
    ASSERT_NE(mixer.findVoice(voice), nullptr);
    EXPECT_EQ(mixer.findVoice(voice)->loop, 1);
    EXPECT_EQ(mixer.findVoice(voice)->volume, 1.0f);

    // Out of range: three quiet frames, then the loop ends with its pass.
    brook->host->ambient.x = 320 + 2000;
    for (int frame = 1; frame <= 3; ++frame) {
        update();
        ASSERT_NE(mixer.findVoice(voice), nullptr);
        EXPECT_EQ(mixer.findVoice(voice)->volume, 0.0f);
        // The voice is silent at once but keeps looping for two frames, so a short step out of
        // range would not restart it. On the third frame the loop is switched off.
        EXPECT_EQ(mixer.findVoice(voice)->loop, frame < 3 ? 1 : 0) << frame;
    }
    // Back in range after it ended: a new voice.
    mixer.removeVoice(voice);
    brook->host->ambient.x = 320 + 400;
    update();
    const uint32_t again = audio.emitterVoices.at(brook).voice;
    EXPECT_NE(again, voice);
    EXPECT_FLOAT_EQ(mixer.findVoice(again)->pan, 0.064f);

    // Disabling the object cuts the voice in the same frame, with no quiet frames first. The
    // emitter record stays in the list and is only marked inactive.
    brook->enabled = 0;
    update();
    EXPECT_FALSE(mixer.hasVoice(again));
    EXPECT_TRUE(audio.emitterVoices.empty());
    EXPECT_EQ(world.sound.emitters.at(0).active, 0);
}

TEST_F(LevelSoundsTest, AnInactiveRecordTouchesNothing)
{
    audio.active = false;
    world.sound.sounds.push_back(SoundRequest{"door"});
    world.play.voices.push_back("x");
    update();
    // The requests are still queued: an inactive record does not even take them out.
    EXPECT_EQ(world.sound.sounds.size(), 1u);
    EXPECT_EQ(world.play.voices.size(), 1u);
    EXPECT_TRUE(mixer.voices().empty());
}

} // namespace
} // namespace qm
