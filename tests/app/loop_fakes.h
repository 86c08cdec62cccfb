// Fakes of what the frame loop reaches: a platform with a clock that moves
// only when told (or when the loop waits), a level that counts its calls, a
// mixer, an audio stream, and the drawing and present steps.
#pragma once

#include "app/loop/app.h"
#include "audio/mixer.h"
#include "level/play/level_session.h"
#include "app/loop/loop_platform.h"
#include "ui/screens/frame_drawing.h"
#include "app/loop/video_queue.h"

#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace qm::app::loop_testing {

// All the clock readings derive from nowNs, so they cannot disagree. Tests set the public fields
// to choose what the loop sees and read the recording ones afterwards.
class FakePlatform final : public LoopPlatform {
public:
    uint64_t nowNs = 1'000'000'000; // the clock starts at 1 s
    uint64_t workNsPerPass = 0;     // added at each event pump, as if the pass did work
    WindowState window;
    bool textInput = false;
    bool cursor = true;
    // Handed out by one successful pump, then reset; a test that wants input on several passes
    // must fill it again before each.
    EventPass nextEvents;
    Error pumpError = Error::None;
    bool pumpOutOfMemory = false; // the pump's allocation fails
    std::vector<ScriptEvent> pushed;
    std::vector<uint64_t> delays;
    std::vector<std::string> madePaths;
    Error makePathError = Error::None;
    int pumps = 0;

    void advanceMs(uint64_t ms) { nowNs += ms * 1'000'000; }

    uint64_t ticksNs() override { return nowNs; }
    // Rounds down: 1'000'999'999 ns still reads as 1000 ms.
    uint64_t ticksMs() override { return nowNs / 1'000'000; }
    uint64_t performanceCounter() override { return nowNs; }
    // One count per nanosecond, so a difference of counter values is already in nanoseconds.
    uint64_t performanceFrequency() override { return 1'000'000'000; }
    void delayPreciseNs(uint64_t ns) override
    {
        // The wait is recorded and takes effect at once. The loop finds exactly the time it asked
        // for gone by, without a real sleep.
        delays.push_back(ns);
        nowNs += ns;
    }
    WindowState windowState() override { return window; }
    bool textInputActive() override { return textInput; }
    void setTextInput(bool on) override { textInput = on; }
    bool cursorVisible() override { return cursor; }
    void hideCursor() override { cursor = false; }
    Result<EventPass> pumpEvents() override
    {
        ++pumps;
        // Time moves before either failure is raised, so a failed pump still costs its work time.
        // A failed pump also leaves nextEvents in place for a later one.
        nowNs += workNsPerPass;
        if (pumpOutOfMemory) throw std::bad_alloc();
        if (pumpError != Error::None) return pumpError;
        EventPass pass = nextEvents;
        nextEvents = EventPass{};
        return pass;
    }
    void pushEvent(const ScriptEvent& event) override { pushed.push_back(event); }
    // Any non-empty name is a key; the empty name is key 0, as the platform says.
    uint32_t keyFromName(std::string_view name) override
    {
        // The code depends on the length alone: "a" and "b" both give 0x40000001, "F1" gives
        // 0x40000002. Tests that need different keys must use names of different lengths.
        return name.empty() ? 0 : 0x4000'0000u + static_cast<uint32_t>(name.size());
    }
    // The window shows the logical picture at twice its size, 10 points in.
    platform::FPoint renderToWindow(platform::FPoint render) override
    {
        // For example, render point (5, 7) lands on window point (20, 24).
        return {render.x * 2.0f + 10.0f, render.y * 2.0f + 10.0f};
    }
    Status makePath(std::string_view path) override
    {
        // Recorded before the result is chosen, so a refused path is listed too.
        madePaths.emplace_back(path);
        return makePathError == Error::None ? success() : Status(makePathError);
    }
};

// A level session without a world behind it: queries answer from public fields, and actions are
// counted or listed. Little happens as a side effect, so a test has to set up each state it wants
// the loop to meet.
class FakeLevel final : public level::LevelSession {
public:
    bool playing = true;
    level::PlayClock clock;
    uint64_t ticks = 0;
    int tickCalls = 0;
    int failTickAt = 0; // the tick call (counting from 1) that fails; 0 never
    int cameraSteps = 0;
    std::vector<uint32_t> chatter;
    int soundUpdates = 0;
    bool scriptlet = false;
    level::BattleView battleState;
    bool keypad = false;
    std::vector<level::VideoRequest> videos;
    bool credits = false;
    std::vector<std::string> soundRequests;
    std::string pending;
    std::string defaultTarget;
    bool defaultFlag = false;
    bool transitionLevels = false;
    bool combat = false;
    std::vector<std::string> switches;
    Error switchError = Error::None;
    bool switchLeavesPlay = false;  // a failed switch takes the level out of play
    int unloads = 0;
    int backLevels = 0;
    int stops = 0;
    std::vector<bool> restores;
    // Not owned. A test that points this at its own PlayState must keep that object alive while
    // the level is used; null means there is none.
    level::PlayState* state = nullptr;

    bool inPlay() const override { return playing; }
    level::PlayClock& playClock() override { return clock; }
    level::PlayState* playState() override { return state; }
    // The identity is this object's address, so it stays the same across switchTo and unloadGame.
    const void* worldIdentity() const override { return this; }
    uint64_t tickCount() const override { return ticks; }
    Status tick() override
    {
        ++tickCalls;
        // From the chosen call on, every tick fails. tickCalls counts the failed ones, ticks does
        // not: with failTickAt 3, the third call leaves tickCalls at 3 and ticks at 2.
        if (failTickAt != 0 && tickCalls >= failTickAt) return Error::ScriptFault;
        ++ticks;
        return success();
    }
    void cameraStep() override { ++cameraSteps; }
    Status idleChatter(uint32_t n) override
    {
        chatter.push_back(n);
        return success();
    }
    Status updateSounds(float, float) override
    {
        ++soundUpdates;
        return success();
    }
    void showExperienceGains() override {}
    bool scriptletRunning() const override { return scriptlet; }
    level::BattleView battle() const override { return battleState; }
    bool safeKeypadShown() const override { return keypad; }
    // Moves the list out, so the requests are delivered once and the next call finds none unless
    // more were added.
    std::vector<level::VideoRequest> takeRequestedVideos() override { return std::move(videos); }
    bool creditsRequested() const override { return credits; }
    void clearCreditsRequest() override { credits = false; }
    void appendSoundRequest(std::string_view sound) override { soundRequests.emplace_back(sound); }
    void stopLevelSounds() override { ++stops; }
    void restoreLevelSounds(bool resume) override { restores.push_back(resume); }
    void takeDefaultTarget() override
    {
        // The flag is used up even when defaultTarget is empty; in that case a switch that was
        // already pending stays as it was.
        if (!defaultFlag) return;
        defaultFlag = false;
        if (!defaultTarget.empty()) pending = defaultTarget;
    }
    std::string pendingSwitch() const override { return pending; }
    void clearPendingSwitch() override { pending.clear(); }
    bool backLevel() override
    {
        ++backLevels;
        return true;
    }
    bool usesTransition(std::string_view) const override { return transitionLevels; }
    bool currentLevelIsCombat() const override { return combat; }
    Status switchTo(std::string_view level) override
    {
        // Each attempt is listed, failed or not. Success changes nothing else: pending keeps its
        // value until clearPendingSwitch, and play goes on. switchLeavesPlay matters only together
        // with a switchError.
        switches.emplace_back(level);
        if (switchError == Error::None) return success();
        if (switchLeavesPlay) playing = false;
        return switchError;
    }
    void unloadGame() override
    {
        // Only play ends here; the clock, counters and state pointer keep their values for the
        // test to check.
        ++unloads;
        playing = false;
    }
};

// Fills each mixed sample with the running count of samples mixed so far, so
// that a test can tell which part of the sound went where.
class FakeMixer final : public audio::Mixer {
public:
    uint64_t samplesMixed = 0;
    int mixCalls = 0;
    std::vector<uint32_t> voices;
    uint32_t nextVoice = 1;
    std::vector<std::string> played;

    void mix(std::span<float> out) override
    {
        ++mixCalls;
        // The count runs on across calls: a first mix of four samples gives 0 to 3, and the next
        // starts at 4. A float holds whole numbers exactly up to 16'777'216, so the values stay
        // distinct to that point.
        for (float& sample : out) sample = static_cast<float>(samplesMixed++);
    }
    Result<uint32_t> play(audio::VoiceGroup, const audio::Sound&, bool, float, float) override
    {
        // Ids start at 1, so 0 is never handed out. A voice stays listed until removeVoice, since
        // no sound here plays to its end.
        voices.push_back(nextVoice);
        return nextVoice++;
    }
    bool hasVoice(uint32_t id) const override
    {
        for (uint32_t v : voices)
            if (v == id) return true;
        return false;
    }
    audio::Voice* findVoice(uint32_t) override { return nullptr; }
    uint32_t groupVoiceCount(audio::VoiceGroup) const override { return 0; }
    void removeVoice(uint32_t id) override { std::erase(voices, id); }
    void removeGroup(audio::VoiceGroup) override {}
    // Returns a reference, so callers set the volume through it. The group's numeric value is the
    // index and must be below 3.
    float& groupVolume(audio::VoiceGroup group) override { return volumes[static_cast<size_t>(group)]; }
    std::array<float, 3> volumes{1.0f, 1.0f, 1.0f};
};

// The device drains nothing unless told; a query or put can be made to fail.
class FakeStream final : public AudioStream {
public:
    int64_t queued = 0;
    bool failQuery = false;
    int failPutAt = 0; // the put call (counting from 1) that fails
    int puts = 0;
    std::vector<size_t> putSamples;
    bool paused = false;

    int64_t queuedBytes() override { return failQuery ? -1 : queued; }
    bool put(std::span<const float> samples) override
    {
        ++puts;
        // Just this one put fails, and later ones work again, unlike FakeLevel's ticks. The failed
        // put is counted in puts but adds nothing to putSamples or queued.
        if (failPutAt != 0 && puts == failPutAt) return false;
        putSamples.push_back(samples.size());
        // queued is in bytes while putSamples counts floats: 512 samples add 2048 bytes.
        queued += static_cast<int64_t>(samples.size() * sizeof(float));
        return true;
    }
    void pauseDevice() override { paused = true; }
    void resumeDevice() override { paused = false; }
};

class FakeDrawing final : public ui::FrameDrawing {
public:
    int frames = 0;
    Error drawError = Error::None;
    std::vector<std::string> texts;

    void prepare() override {}
    Status drawFrame() override
    {
        // Counted before the result is chosen, so a failed frame counts as drawn.
        ++frames;
        return drawError == Error::None ? success() : Status(drawError);
    }
    void drawDebugText(std::string_view text, float, float) override { texts.emplace_back(text); }
};

// Stands in for the renderer's target and screen. Only captureFrame can be made to fail; the other
// steps succeed and leave a trace where a test may need one.
class FakePresenter final : public FramePresenter {
public:
    int reads = 0;
    int presents = 0;
    std::vector<std::string> frameShots;
    std::vector<std::string> windowShots;
    Error captureError = Error::None;
    TargetPixels lastOverlay;

    Result<TargetPixels> readTarget() override
    {
        ++reads;
        TargetPixels pixels;
        pixels.width = 2;
        pixels.height = 1;
        // Two RGBA pixels. Their alphas, 7 and 9, are neither 0 nor 255, so a step that overwrites
        // alpha shows up in lastOverlay.
        pixels.rgba = {64, 128, 192, 7, 0, 255, 1, 9};
        return pixels;
    }
    Status drawOverTarget(const TargetPixels& pixels) override
    {
        lastOverlay = pixels;
        return success();
    }
    Status captureFrame(std::string_view path) override
    {
        frameShots.emplace_back(path);
        return captureError == Error::None ? success() : Status(captureError);
    }
    Status presentTarget() override { return success(); }
    Status captureWindow(std::string_view path) override
    {
        windowShots.emplace_back(path);
        return success();
    }
    Status presentToScreen() override
    {
        ++presents;
        return success();
    }
};

// An App wired to the fakes, with a level in play.
struct LoopRig {
    FakePlatform platform;
    FakeLevel level;
    FakeMixer mixer;
    FakeDrawing drawing;
    FakePresenter presenter;
    // Declared last so that it is destroyed first, while the fakes it points to still exist.
    App app;

    LoopRig()
    {
        // The App holds addresses of this rig's own members, so a copied rig would still point
        // into the original. No audio stream is connected here; a test that needs a FakeStream
        // makes its own.
        app.platform = &platform;
        app.play.level = &level;
        app.presentation.drawing = &drawing;
        app.presentation.presenter = &presenter;
        app.sound.mixer = &mixer;
        app.run.playMode = true;
    }
};

} // namespace qm::app::loop_testing
