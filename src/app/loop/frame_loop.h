// The interactive frame loop: each pass replays the input script, handles
// events, follows focus and pause, runs the world on its fixed clock, plays
// videos and menu music, feeds the audio, draws unless the scene is
// unchanged, presents, keeps the statistics and waits out the frame period.
#pragma once

#include "app/loop/app.h"
#include "app/loop/audio_feed.h"
#include "app/loop/input_script.h"
#include "level/play/level_turn.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>

namespace qm::app {

struct FrameLoopContext {
    AudioStream* stream = nullptr; // the output stream, when the device is open
    MixDump* dump = nullptr;       // --mix-dump: the pass's sound goes here instead
    std::optional<uint64_t> deadlineMs; // --quit-after, on the millisecond clock
};

// The loop one pass at a time, for the run and for measuring it.
class FrameLoop {
public:
    FrameLoop(App& app, const FrameLoopContext& context, InputScript* script);

    // Runs one pass; the result is set when the loop ends with it. Out of
    // memory anywhere in the pass (its log lines, overlay text and file
    // names) ends the loop with OutOfMemory.
    std::optional<Status> runPass();

private:
    std::optional<Status> pass();

    // Videos, panels and the level transition may hold the world for the pass;
    // otherwise the level's turn runs and its requests reach the screens.
    void update();
    void applyTurn(const level::TurnRequests& requests);
    void menuMusicAndCredits();
    void updateTextInput();
    bool busyScene(uint64_t nowMs) const;
    Status draw();
    void gammaPass();
    void perfOverlay();
    Status present();

    App& app_;
    const FrameLoopContext& context_;
    InputScript* script_;
};

Status runFrameLoop(App& app, const FrameLoopContext& context, InputScript* script);

} // namespace qm::app
