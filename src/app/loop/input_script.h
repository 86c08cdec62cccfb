// The input script of --input: ";"-separated commands that move and click the
// pointer, press keys, turn the wheel, run console lines, wait, capture and
// record, replayed one frame at a time so that a run gives the same frames anywhere.
#pragma once

#include "app/loop/loop_platform.h"
#include "loaders/store/io.h"
#include "platform/result.h"
#include "platform/sdl/draw_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::app {

inline constexpr uint32_t kScriptletWaitPasses = 1800;
inline constexpr size_t kMaxKeyNameLength = 31;

// What the script reaches of the running program.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    // A level is in play and its World runs a scriptlet.
    virtual bool scriptletRunning() = 0;
    // When the experience window is shown: asks the HUD to close it and gives true.
    virtual bool dismissExperienceWindow() = 0;
    // The 640 × 480 frame's place in the logical picture.
    virtual platform::FPoint margins() = 0;
    virtual platform::FPoint logicalToWindow(platform::FPoint logical) = 0;
    virtual uint32_t keyFromName(std::string_view name) = 0;
    virtual void pushEvent(const ScriptEvent& event) = 0;
    virtual void runConsoleLine(std::string_view line) = 0;
    virtual void requestWindowShot(std::string_view path) = 0;
    virtual void startRecording(std::string_view folder) = 0;
    virtual void stopRecording() = 0;
};

enum class ScriptStep : uint8_t {
    Continue, // the pass goes on with the events
    End,      // "q" or no piece left: the loop ends with success
};

class InputScript {
public:
    explicit InputScript(std::string text);

    bool active() const { return active_; }
    // Runs the script's part of one pass.
    ScriptStep runPass(ScriptHost& host);

    // The frame shot that "s" asked for, taken after the frame is drawn.
    bool framePending() const { return pendingFrameShot_.has_value(); }
    std::optional<std::string> takeFrameShot();

    uint32_t wait() const { return wait_; }

private:
    // One command; true when it ends the frame.
    bool runCommand(char letter, std::string_view argument, ScriptHost& host, bool& quit);
    // The next non-empty piece, or none once the text is used up.
    std::optional<std::string_view> nextPiece();
    void pointerCommand(ScriptHost& host, std::string_view argument, uint8_t button, std::string_view downs);

    std::string text_;
    std::optional<size_t> position_ = 0;
    char separator_ = ';';
    std::optional<std::string> pendingFrameShot_;
    uint32_t wait_ = 0;
    uint32_t scriptletWait_ = 0;
    bool scriptletWaitActive_ = false;
    bool resultWindowWait_ = false;
    bool scriptletSeen_ = false;
    bool active_ = true;
};

// Parses "X,Y" as the script does: a part that does not parse counts as 0.
platform::FPoint parseFramePoint(std::string_view argument);

// The --input value: "@FILE" reads the file (at most 1 MiB) and trims spaces,
// carriage returns and line feeds from both ends; any other value is the script.
Result<std::string> loadScriptText(Io& io, std::string_view value);

} // namespace qm::app
