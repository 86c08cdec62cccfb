/*
 * Replays a text of one-letter commands against a ScriptHost, one pass at a time. runPass first
 * serves a wait left by an earlier command, then takes pieces from nextPiece and hands them to
 * runCommand until one ends the frame, asks to quit, or the text is used up. Pointer, wheel and
 * key commands become ScriptEvents pushed to the host, while a frame shot is only noted here and
 * has to be collected with takeFrameShot. The pieces are views into text_, so text_ must stay
 * unchanged while a command runs.
 */
#include "app/loop/input_script.h"

#include "platform/numbers.h"
#include "platform/sdl/presentation.h"
#include "platform/text.h"

namespace qm::app {
namespace {

constexpr size_t kScriptFileLimit = 1024 * 1024;

std::string_view trimSpaces(std::string_view s) { return text::trim(s, " "); }

ScriptEvent event(ScriptEvent::Kind kind)
{
    ScriptEvent e;
    e.kind = kind;
    return e;
}

float floatOr(std::string_view s, float fallback)
{
    const Result<float> value = numbers::parseFloat(s);
    return value ? *value : fallback;
}

} // namespace

platform::FPoint parseFramePoint(std::string_view argument)
{
    const size_t comma = argument.find(',');
    // Without a comma the whole argument is X: "10" gives (10, 0). In "10,20,30" the third part is
    // dropped, giving (10, 20).
    const std::string_view xText = argument.substr(0, comma);
    std::string_view yText = "0";
    if (comma != std::string_view::npos) {
        yText = argument.substr(comma + 1);
        yText = yText.substr(0, yText.find(','));
    }
    return {floatOr(xText, 0.0f), floatOr(yText, 0.0f)};
}

InputScript::InputScript(std::string text) : text_(std::move(text)) {}

std::optional<std::string> InputScript::takeFrameShot()
{
    std::optional<std::string> shot = std::move(pendingFrameShot_);
    // Moving from an optional leaves it holding a moved-from string, so without the reset
    // framePending would stay true.
    pendingFrameShot_.reset();
    return shot;
}

std::optional<std::string_view> InputScript::nextPiece()
{
    while (position_) {
        const std::string_view rest = std::string_view(text_).substr(*position_);
        const size_t end = rest.find(separator_);
        const std::string_view piece = trimSpaces(rest.substr(0, end));
        // For "w5; ;q" position_ goes 0, 3, 5 and then to none, and the blank piece between the
        // semicolons is skipped.
        if (end == std::string_view::npos)
            position_.reset();
        else
            *position_ += end + 1;
        if (!piece.empty()) return piece;
    }
    return std::nullopt;
}

ScriptStep InputScript::runPass(ScriptHost& host)
{
    // End is returned once; after that active_ is false and further calls give Continue.
    if (!active_) return ScriptStep::Continue;
    // The wait ends when a scriptlet has been seen running and then stops. The countdown runs only
    // until the first sighting, so it limits the wait for a start, not the scriptlet's length.
    if (scriptletWaitActive_) {
        if (host.scriptletRunning()) {
            scriptletSeen_ = true;
        } else if (scriptletSeen_) {
            scriptletWaitActive_ = false;
        } else if (--scriptletWait_ == 0) {
            scriptletWaitActive_ = false;
        }
        return ScriptStep::Continue;
    }
    if (resultWindowWait_) {
        if (host.dismissExperienceWindow()) resultWindowWait_ = false;
        return ScriptStep::Continue;
    }
    // "w3" ends its own pass, three more passes idle here, and the next command runs in the pass
    // after those.
    if (wait_ > 0) {
        --wait_;
        return ScriptStep::Continue;
    }
    for (;;) {
        const std::optional<std::string_view> piece = nextPiece();
        if (!piece) {
            active_ = false;
            return ScriptStep::End;
        }
        bool quit = false;
        const bool endsFrame = runCommand(piece->front(), trimSpaces(piece->substr(1)), host, quit);
        if (quit) {
            active_ = false;
            return ScriptStep::End;
        }
        if (endsFrame) return ScriptStep::Continue;
    }
}

void InputScript::pointerCommand(ScriptHost& host, std::string_view argument, uint8_t button, std::string_view downs)
{
    const platform::FPoint frame = parseFramePoint(argument);
    const platform::FPoint margins = host.margins();
    const platform::FPoint window = host.logicalToWindow(platform::frameToLogical(frame, margins.x, margins.y));
    ScriptEvent motion = event(ScriptEvent::Kind::Motion);
    motion.window = window;
    host.pushEvent(motion);
    // Counts the presses so far, and a release repeats the count of its press: "DUDU" sends clicks
    // 1, 1, 2, 2, while a lone "U" sends 0.
    uint8_t clicks = 0;
    for (const char step : downs) {
        const bool down = step == 'D';
        if (down) ++clicks;
        ScriptEvent press = event(down ? ScriptEvent::Kind::ButtonDown : ScriptEvent::Kind::ButtonUp);
        press.window = window;
        press.button = button;
        press.clicks = clicks;
        host.pushEvent(press);
    }
}

bool InputScript::runCommand(char letter, std::string_view argument, ScriptHost& host, bool& quit)
{
    constexpr uint8_t kLeft = 1;
    constexpr uint8_t kRight = 3;
    switch (letter) {
    case 'm': pointerCommand(host, argument, kLeft, ""); return false;
    case 'u': pointerCommand(host, argument, kLeft, "U"); return false;
    case 'd': pointerCommand(host, argument, kLeft, "D"); wait_ = 1; return true;
    case 'c': pointerCommand(host, argument, kLeft, "DU"); wait_ = 1; return true;
    case 'b': pointerCommand(host, argument, kLeft, "DUDU"); wait_ = 1; return true;
    case 'r': pointerCommand(host, argument, kRight, "DU"); wait_ = 1; return true;
    case 'v': {
        ScriptEvent wheel = event(ScriptEvent::Kind::Wheel);
        wheel.wheelY = floatOr(argument, -1.0f);
        host.pushEvent(wheel);
        wait_ = 6;
        return true;
    }
    case 'p': {
        const uint32_t key = host.keyFromName(argument.size() > kMaxKeyNameLength ? std::string_view() : argument);
        ScriptEvent press = event(ScriptEvent::Kind::KeyDown);
        press.key = key;
        host.pushEvent(press);
        press.kind = ScriptEvent::Kind::KeyUp;
        host.pushEvent(press);
        wait_ = 1;
        return true;
    }
    case 'k':
    case 'x':
        host.runConsoleLine(argument);
        wait_ = 1;
        return true;
    case 'w': {
        const Result<uint32_t> frames = numbers::parseUnsigned<uint32_t>(argument);
        // A count that does not parse waits one pass; 0 still ends this frame but adds no idle
        // pass.
        wait_ = frames ? *frames : 1;
        return true;
    }
    case 'W':
        scriptletWaitActive_ = true;
        scriptletWait_ = kScriptletWaitPasses;
        scriptletSeen_ = false;
        return true;
    case 'R': resultWindowWait_ = true; return true;
    case 's': pendingFrameShot_ = std::string(argument); return true;
    case 'S': host.requestWindowShot(argument); return true;
    case 'o': host.startRecording(argument); return false;
    case 'O': host.stopRecording(); return false;
    case 'q': quit = true; return true;
    // An unknown letter does nothing, and the next piece runs in the same pass.
    default: return false;
    }
}

Result<std::string> loadScriptText(Io& io, std::string_view value)
{
    if (!value.starts_with('@')) return std::string(value);
    QM_TRY_ASSIGN(const std::string contents, readWholeText(io, workingFolder(), value.substr(1), kScriptFileLimit));
    return std::string(text::trim(contents, " \r\n"));
}

} // namespace qm::app
