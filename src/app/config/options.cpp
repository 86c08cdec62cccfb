/*
 * Turns the command line into an Options value. Options::parse walks the arguments once, finds
 * each in the kOptions table and calls that row's apply function, which converts the value and
 * stores it in its field. Arguments without a row become the game folder or the archive. The first
 * failing conversion ends the parse with its error, and checks that involve finished fields wait
 * until the loop is done.
 */
#include "app/config/options.h"

#include "app/config/shell_log.h"
#include "platform/numbers.h"

#include <algorithm>

namespace qm {
namespace {

enum class Takes : uint8_t {
    Nothing,          // a flag
    Value,            // a missing value is BadArgs
    ValueOrPositional // a missing value makes the argument positional
};

using Apply = Status (*)(Options& options, std::string_view value);

// One row of the option table. A row that takes nothing has its apply called with an empty value,
// which the flag setters ignore.
struct OptionSpec {
    std::string_view name;
    Takes takes;
    Apply apply;
};

// The field's own type picks the number type to parse, so changing a field's width in Options also
// changes which values its option accepts.
template <class T>
Status parseUnsignedInto(T& field, std::string_view value)
{
    QM_TRY_ASSIGN(field, numbers::parseUnsigned<T>(value));
    return success();
}

// Chosen over the plain overload for optional fields, where an empty field means the option was
// not given. It parses the inner type.
template <class T>
Status parseUnsignedInto(std::optional<T>& field, std::string_view value)
{
    QM_TRY_ASSIGN(field, numbers::parseUnsigned<T>(value));
    return success();
}

// "X,Y": the second number ends at the next comma; anything after that is ignored.
struct NumberPair {
    std::string_view first;
    std::string_view second;
};

// "800" gives 800 and the fallback, while "800,600,5" gives 800 and 600. A trailing comma, as in
// "800,", gives an empty second part rather than the fallback.
NumberPair splitPair(std::string_view value, std::string_view secondWhenAlone)
{
    const size_t comma = value.find(',');
    if (comma == std::string_view::npos) return {value, secondWhenAlone};
    std::string_view rest = value.substr(comma + 1);
    return {value.substr(0, comma), rest.substr(0, rest.find(','))};
}

Status applyScroll(Options& o, std::string_view v)
{
    const NumberPair pair = splitPair(v, "0");
    QM_TRY_ASSIGN(o.scroll.x, numbers::parseFloat(pair.first));
    QM_TRY_ASSIGN(o.scroll.y, numbers::parseFloat(pair.second));
    return success();
}

Status applyWalk(Options& o, std::string_view v)
{
    QM_TRY_ASSIGN(const uint64_t layer, numbers::parseUnsignedBits(v, 2));
    // Two bits can hold 0 to 3, but 3 is refused here, whereas --walk-layer accepts it.
    if (layer == 3) return Error::BadArgs;
    o.walkLayer = static_cast<uint8_t>(layer);
    return success();
}

Status applyWalkLayer(Options& o, std::string_view v)
{
    QM_TRY_ASSIGN(const uint64_t layer, numbers::parseUnsignedBits(v, 2));
    o.walkLayer = static_cast<uint8_t>(layer);
    return success();
}

Status applyConsole(Options& o, std::string_view v)
{
    // Commands past the last slot are dropped; their value is consumed all the same.
    if (o.consoleCount < Options::kMaxConsoleCommands) o.consoleCommands[o.consoleCount++] = v;
    return success();
}

Status applyNConsole(Options& o, std::string_view v)
{
    QM_TRY_ASSIGN(const uint64_t count, numbers::parseUnsigned<uint64_t>(v));
    // This can only shorten the list gathered so far, so position matters: with three commands
    // before it, 2 keeps the first two and 9 keeps all three. Commands that come later are
    // appended after the cut.
    o.consoleCount = std::min(count, o.consoleCount);
    return success();
}

Status applyModelScale(Options& o, std::string_view v)
{
    QM_TRY_ASSIGN(o.render.modelScale, numbers::parseFloat(v));
    return success();
}

Status applyWindow(Options& o, std::string_view v)
{
    // A width given alone gets the height 960.
    const NumberPair pair = splitPair(v, "960");
    QM_TRY_ASSIGN(o.window.width, numbers::parseSigned<int32_t>(pair.first));
    QM_TRY_ASSIGN(o.window.height, numbers::parseSigned<int32_t>(pair.second));
    return success();
}

Status applyUpscale(Options& o, std::string_view v)
{
    QM_TRY_ASSIGN(o.upscale, options::parseUpscale(v));
    return success();
}

Status applyLauncherTab(Options& o, std::string_view v)
{
    QM_TRY_ASSIGN(o.launcherTab, options::parseLauncherTab(v));
    return success();
}

// The member is a template argument, so each instance is a plain function that fits the table's
// Apply pointer.
template <bool Options::*Field>
Status setFlag(Options& o, std::string_view)
{
    o.*Field = true;
    return success();
}

template <auto Field>
Status setText(Options& o, std::string_view v)
{
    o.*Field = v;
    return success();
}

template <auto Field>
Status setNumber(Options& o, std::string_view v)
{
    return parseUnsignedInto(o.*Field, v);
}

// The render settings need setters of their own, because a pointer to a member of Options cannot
// reach a field inside its nested render member.
Status setShadowDebug(Options& o, std::string_view)
{
    o.render.shadowDebug = true;
    return success();
}

Status setNoDepth(Options& o, std::string_view)
{
    o.render.depthOff = true;
    return success();
}

// Unlike the other flags, this one clears its field.
Status setNoLayerCache(Options& o, std::string_view)
{
    o.render.layerCache = false;
    return success();
}

// Compared in this order; the first whole-string match decides.
constexpr OptionSpec kOptions[] = {
    {"--time", Takes::ValueOrPositional, setNumber<&Options::timeMs>},
    {"--scroll", Takes::ValueOrPositional, applyScroll},
    {"--walk", Takes::ValueOrPositional, applyWalk},
    {"--console", Takes::ValueOrPositional, applyConsole},
    {"--model-scale", Takes::ValueOrPositional, applyModelScale},
    {"--window", Takes::ValueOrPositional, applyWindow},
    {"--shadow-debug", Takes::Nothing, setShadowDebug},
    {"--no-depth", Takes::Nothing, setNoDepth},
    {"--no-layer-cache", Takes::Nothing, setNoLayerCache},
    {"--game-dir", Takes::Value, setText<&Options::gameDir>},
    {"--archive", Takes::Value, setText<&Options::archive>},
    {"--image", Takes::Value, setNumber<&Options::viewerEntryNumber>},
    {"--level", Takes::Nothing, setFlag<&Options::level>},
    {"--hide-objects", Takes::Nothing, setFlag<&Options::hideObjects>},
    {"--walk-layer", Takes::Value, applyWalkLayer},
    {"--areas", Takes::Nothing, setFlag<&Options::areas>},
    {"--play", Takes::Nothing, setFlag<&Options::play>},
    {"--no-sfx", Takes::Nothing, setFlag<&Options::noSfx>},
    {"--hires", Takes::Value, setNumber<&Options::renderScale>},
    {"--upscale", Takes::Value, applyUpscale},
    {"--mute", Takes::Nothing, setFlag<&Options::mute>},
    {"--perf", Takes::Nothing, setFlag<&Options::perf>},
    {"--active", Takes::Nothing, setFlag<&Options::active>},
    {"--fps", Takes::Value, setNumber<&Options::fpsCap>},
    {"--quit-after", Takes::Value, setNumber<&Options::quitAfterSeconds>},
    {"--auto-detail", Takes::Nothing, setFlag<&Options::autoDetail>},
    {"--load-slot", Takes::Value, setNumber<&Options::loadSlot>},
    {"--input", Takes::Value, setText<&Options::input>},
    {"--heroes", Takes::Nothing, setFlag<&Options::heroes>},
    {"--start", Takes::Value, setText<&Options::start>},
    {"--n-console", Takes::Value, applyNConsole},
    {"--dev", Takes::Nothing, setFlag<&Options::dev>},
    {"--video", Takes::Value, setText<&Options::video>},
    {"--frames", Takes::Value, setNumber<&Options::frameCount>},
    {"--frames-dir", Takes::Value, setText<&Options::framesDir>},
    {"--mix-dump", Takes::Value, setText<&Options::mixDump>},
    {"--shot", Takes::Value, setText<&Options::shot>},
    {"--launcher-shot", Takes::Value, setText<&Options::launcherShot>},
    {"--launcher-tab", Takes::Value, applyLauncherTab},
    {"--time-ms", Takes::Value, setNumber<&Options::timeMs>},
};

// The match is exact and case-sensitive, so a form such as "--fps=60" finds no row and parse
// treats it as positional.
const OptionSpec* findOption(std::string_view argument)
{
    for (const OptionSpec& spec : kOptions)
        if (spec.name == argument) return &spec;
    return nullptr;
}

} // namespace

namespace options {

Result<UpscaleMode> parseUpscale(std::string_view value)
{
    const auto mode = upscaleModeFromWord(value);
    if (!mode) return Error::BadArgs;
    return *mode;
}

Result<LauncherTab> parseLauncherTab(std::string_view value)
{
    const auto tab = launcherTabFromWord(value);
    if (!tab) return Error::BadArgs;
    return *tab;
}

} // namespace options

Result<Options> Options::parse(std::span<const char* const> args)
{
    Options options;
    std::optional<std::string_view> firstPositional;
    // Index 0 is the program name.
    size_t i = 1;
    while (i < args.size()) {
        const std::string_view argument(args[i]);
        const bool hasValue = i + 1 < args.size();
        const OptionSpec* spec = findOption(argument);
        // Reached only when the option is the last argument. A final "--archive" is BadArgs, while
        // a final "--scroll" loses its row and is handled below as a positional. Otherwise the
        // next argument is taken as the value whatever it looks like, even another option's name.
        if (spec != nullptr && spec->takes != Takes::Nothing && !hasValue) {
            if (spec->takes == Takes::Value) return Error::BadArgs;
            spec = nullptr;
        }
        if (spec == nullptr) {
            // The first positional is held back for the game folder. Each later one overwrites the
            // archive, so "game a b" ends with the archive "b"; --archive writes the same field,
            // and whichever comes last wins. Misspelt options land here too and raise no error.
            if (!firstPositional) {
                firstPositional = argument;
            } else {
                options.archive = argument;
            }
            ++i;
            continue;
        }
        if (spec->takes == Takes::Nothing) {
            QM_TRY(spec->apply(options, {}));
            ++i;
        } else {
            QM_TRY(spec->apply(options, std::string_view(args[i + 1])));
            i += 2;
        }
    }

    // Slot 0 is refused, but leaving the option out is fine.
    if (options.loadSlot && *options.loadSlot == 0) return Error::BadArgs;
    // Checked after the loop so that --frames and --frames-dir may come in either order. A frame
    // count of 0 needs no folder.
    if (options.frameCount > 0 && !options.framesDir) {
        config::logFramesWithoutDir();
        return Error::BadArgs;
    }
    // Assigned last, so a positional game folder beats --game-dir wherever the two stand.
    if (firstPositional) options.gameDir = *firstPositional;
    // With no arguments beyond the program name, play is switched on; any argument at all leaves
    // that to --play.
    if (args.size() <= 1) options.play = true;
    return options;
}

} // namespace qm
