/*
 * Runs one typed line from echo to printed answer. runLine records the line, splits off its first
 * word and offers it in turn to the built-ins that need no level, to those that do, and to the
 * command table, whose group picks the handler. The first taker ends the search. Built-ins return
 * their message and handlers append to a shared text, and both reach the console through
 * printOutput. The argument tokens are one stream passed along the chain, so a step may read from
 * it only once it has recognised the word.
 */
#include "console/executor.h"

#include "console/command_context.h"
#include "console/help_text.h"
#include "console/layers.h"
#include "core/camera/projection.h"
#include "core/world/world.h"
#include "platform/text.h"

#include <algorithm>

namespace qm::console {
namespace {

constexpr std::string_view kNoLevel = "no level loaded";
constexpr std::string_view kUnknownLayerLine = "layers: walk walk2 cells areas objects hud depth shadows";

std::string_view pageName(const UiStatus& status)
{
    if (!status.menuPresent) return "none";
    switch (status.menuPage) {
    case 1: return "ingame";
    case 2: return "load";
    case 3: return "save";
    case 4: return "credits";
    case 5: return "options";
    case 6: return "sound";
    case 7: return "graphics";
    default: return "main";
    }
}

std::string uiLine(const UiStatus& status)
{
    return text::cat("ui menu ", trueFalse(status.menuPresent && status.menuOpen), " screen ", pageName(status),
                     " level ", status.levelName.empty() ? std::string_view{"none"} : status.levelName,
                     " transition ", trueFalse(status.transition), " (", status.transitionFrames, ") modal ",
                     trueFalse(status.modal));
}

std::string showOrHide(Shell& shell, bool show, Tokens& tokens, bool levelLoaded)
{
    // Without a layer name nothing is switched and only the list is returned. Both refusals come
    // before switchLayer, so a refused request changes no layer.
    if (const auto name = tokens.next()) {
        const auto layer = findLayer(*name);
        if (!layer) return std::string(kUnknownLayerLine);
        if (!levelLoaded && !layerWithoutLevel(*layer)) return std::string(kNoLevel);
        switchLayer(shell, *layer, show);
    }
    return layerListLine(shell.layers(), levelLoaded);
}

// The built-ins that work without a level; none when the word is not one.
std::optional<std::string> levelFreeBuiltIn(Shell& shell, std::string_view word, Tokens& tokens, bool levelLoaded)
{
    // Grouping by length means a word is compared only with names of its own size. A word that
    // matches none leaves the tokens unread for the later steps.
    switch (word.size()) {
    case 2:
        if (text::equalsIgnoreCase(word, "ui")) return uiLine(shell.uiStatus());
        break;
    case 4:
        if (text::equalsIgnoreCase(word, "show")) return showOrHide(shell, true, tokens, levelLoaded);
        if (text::equalsIgnoreCase(word, "hide")) return showOrHide(shell, false, tokens, levelLoaded);
        if (text::equalsIgnoreCase(word, "perf"))
            return std::string(shell.togglePerf() ? "perf on (fps and ms per part)" : "perf off");
        if (text::equalsIgnoreCase(word, "mute")) {
            // Three outcomes: an empty result means there is no sound to toggle, otherwise the
            // value is the new audible state.
            const auto audible = shell.toggleMute();
            if (!audible) return std::string("no sound");
            return std::string(*audible ? "sound on" : "sound off");
        }
        break;
    case 6:
        if (text::equalsIgnoreCase(word, "scroll")) {
            const platform::FPoint scroll = shell.scroll();
            return text::cat("scroll ", wholeText(scroll.x), ",", wholeText(scroll.y));
        }
        break;
    default: break;
    }
    return std::nullopt;
}

std::string tilePosition(World& world, Shell& shell, Tokens& tokens)
{
    // A missing or unreadable coordinate counts as 0. Two separate statements fix the reading
    // order, so the first token is x.
    const float x = floatToken(tokens.next()).value_or(0.0f);
    const float y = floatToken(tokens.next()).value_or(0.0f);
    if (!world.geometry.grid) return "no combat map";
    // The added half aims at the tile's centre: tile 3,4 is projected from 3.5,4.5.
    const WorldPoint point =
        projection::tileToWorld(world.rules, world.levelName, *world.geometry.grid, x + 0.5f, y + 0.5f);
    const ProjectedPoint centre = projection::project(world.camera, point);
    const platform::FPoint scroll = shell.scroll();
    const float zoom = shell.zoom();
    // Zoom works around the point 320,240, which stays in place at any zoom. With scroll 0 and
    // zoom 2, a projected x of 420 becomes 2 * (420 - 320) + 320 = 520.
    const float sx = zoom * (centre.x - scroll.x - 320.0f) + 320.0f;
    const float sy = zoom * (centre.y - scroll.y - 240.0f) + 240.0f;
    return text::cat("tile ", wholeText(x), ",", wholeText(y), " screen ", wholeText(sx), ",", wholeText(sy));
}

// The built-ins that need a level; none when the word is not one.
std::optional<std::string> levelBuiltIn(Shell& shell, std::string_view word, Tokens& tokens)
{
    if (text::equalsIgnoreCase(word, "impulse")) {
        shell.impulseAll();
        return std::string("impulse: all active animations");
    }
    if (text::equalsIgnoreCase(word, "placeheroes")) {
        shell.placeHeroes();
        return std::string("heroes placed");
    }
    if (text::equalsIgnoreCase(word, "fast")) {
        // A given number is held to 1 to 64, so 0 becomes 1 and 100 becomes 64. Without a readable
        // number the word toggles: a speed below 2 goes to 8, any other back to 1.
        uint32_t ticks = 0;
        if (const auto n = unsignedToken(tokens.next()))
            ticks = std::clamp<uint32_t>(*n, 1, 64);
        else
            ticks = shell.ticksPerFrame() < 2 ? 8 : 1;
        shell.setTicksPerFrame(ticks);
        return text::cat("world speed x", ticks);
    }
    if (text::equalsIgnoreCase(word, "scale")) {
        // The token is a percentage: 150 gives 1.5, 10 is raised to 0.2 and 1000 lowered to 4.0.
        // No token, or an unreadable one, resets the scale to 1.
        float tweak = 1.0f;
        if (const auto token = tokens.next())
            if (const auto percent = parseFloat(*token)) tweak = std::clamp(*percent / 100.0f, 0.2f, 4.0f);
        shell.setModelScale(tweak);
        return text::cat("model scale ", wholeText(tweak * 100.0f), "%");
    }
    if (text::equalsIgnoreCase(word, "back")) {
        const auto previous = shell.previousLocation();
        if (!previous) return std::string("no previous location");
        shell.requestLevel(*previous);
        return text::cat("back to ", *previous);
    }
    if (text::equalsIgnoreCase(word, "shadowstat")) {
        const auto stats = shell.shadowStats();
        // An empty message still marks the word as handled; returning none would send it on to the
        // command table and print an unknown command.
        if (!stats) return std::string();
        return text::cat("shadow lit ", stats->lit, " cut_bg ", stats->cutByBackground);
    }
    if (text::equalsIgnoreCase(word, "pause")) return std::string(shell.togglePause() ? "paused" : "running");
    return std::nullopt;
}

} // namespace

std::optional<CommandName> findCommand(std::string_view word)
{
    // This check keeps both the copy into the fixed buffer and the slot below within bounds.
    if (word.size() < detail::kShortestName || word.size() > detail::kLongestName) return std::nullopt;
    char lower[detail::kLongestName];
    for (size_t i = 0; i < word.size(); ++i) lower[i] = text::asciiLower(word[i]);
    const std::string_view folded(lower, word.size());
    // The slot's entry and the one after it bound the names of this length. For "Heal" the slot is
    // 1 and the search runs over positions 8 to 22. The index holds a closing entry, so slot + 1
    // exists for the longest names too.
    const size_t slot = word.size() - detail::kShortestName;
    for (size_t i = detail::kCommandStarts[slot]; i < detail::kCommandStarts[slot + 1]; ++i)
        if (detail::kCommands[i].name == folded) return detail::kCommands[i];
    return std::nullopt;
}

void printUsage(std::string& out, std::string_view form)
{
    out += "usage: ";
    out += form;
    out += '\n';
}

Status Executor::runLine(std::string_view line)
{
    // The order matters: rememberLine sets the scroll to 0 first, because addEcho pushes its line
    // without adjusting a scrolled-back view.
    console_.rememberLine(line);
    console_.addEcho(line);
    const bool mirror = shell_.mirrorToLog();
    (void)catchOutOfMemory([&]() -> Status {
        World* world = shell_.world();
        const bool levelLoaded = world != nullptr;
        const SplitLine split = splitWord(line);
        if (split.word.empty()) {
            // A blank line is answered only when no level is loaded; otherwise the echo is all it
            // leaves.
            if (!levelLoaded) console_.printOutput(kNoLevel, mirror);
            return success();
        }
        Tokens tokens(split.rest);
        if (auto message = levelFreeBuiltIn(shell_, split.word, tokens, levelLoaded)) {
            console_.printOutput(*message, mirror);
            return success();
        }
        if (!levelLoaded) {
            // Without a level this word alone gets no answer at all.
            if (!text::equalsIgnoreCase(split.word, "tilepos")) console_.printOutput(kNoLevel, mirror);
            return success();
        }
        if (text::equalsIgnoreCase(split.word, "tilepos")) {
            console_.printOutput(tilePosition(*world, shell_, tokens), mirror);
            return success();
        }
        if (auto message = levelBuiltIn(shell_, split.word, tokens)) {
            console_.printOutput(*message, mirror);
            return success();
        }

        std::string out;
        const auto command = findCommand(split.word);
        if (!command) {
            out = text::cat("unknown command ", split.word, " (try help)\n");
        } else {
            Status status;
            CommandContext context{command->code, *world, shell_, split.word, tokens, out};
            switch (command->group) {
            case Group::Help: appendHelp(out); break;
            case Group::BuiltIn:
                if (command->code == Command::Clear) {
                    // Returning below without printing leaves the output empty, as the echo pushed
                    // earlier is cleared too.
                    console_.clearOutput();
                } else {
                    console_.input().open = false;
                }
                return success();
            case Group::Battle: status = runBattleCommand(context); break;
            case Group::Hero: status = runHeroCommand(context); break;
            case Group::World: status = runWorldCommand(context); break;
            }
            // The error line follows whatever the handler had already written, so partial output
            // is still shown.
            if (!status) out += text::cat("error: ", errorName(status.error()), "\n");
        }
        // The whole trimmed line is compared, so "help" alone gets the extra part, while "help"
        // with an argument gets only what appendHelp wrote.
        if (text::equalsIgnoreCase(text::trimBlanks(line), "help")) appendHelpMore(out);
        console_.printOutput(out, mirror);
        return success();
    });
    // Handler errors have already become text and a memory failure is dropped, so the caller sees
    // success either way.
    return success();
}

} // namespace qm::console
