/*
 * Rewrites one call of a scene block as a classic command record. A name with "::" is looked up in
 * the command table, a trailing bool may choose between rows sharing that name, and the row's
 * letters, matched by position, steer how each argument converts. Nothing is kept between calls.
 */
#include "classic/scenes/scene_call.h"

#include "classic/scenes/scene_commands.h"
#include "platform/text.h"

#include <cmath>
#include <optional>

namespace qm::classic {
namespace {

constexpr float kTicksPerSecond = 30;
constexpr float kPercent = 100;
constexpr float kSnapDistance = 0.001f;

ScriptletArg numberArg(float value) { return ScriptletArg{ScriptletArgKind::Number, value, {}}; }

// Snaps a product within 0.001 of a whole number to it, so that 114.99999 goes on as 115 and ZOOM,
// which truncates, does not read 114. A real fraction such as 112.5 stays.
float percentOf(float value)
{
    const float scaled = value * kPercent;
    const float nearest = std::nearbyint(scaled);
    return std::fabs(scaled - nearest) <= kSnapDistance ? nearest : scaled;
}

// No value means the argument is left out, as 'P' does for false. 'B' turns the sense round:
// object::Enable with true becomes DISABLEOBJECT with 0.
std::optional<float> convertBool(bool value, char letter)
{
    if (letter == 'P') return value ? std::optional<float>(1.0f) : std::nullopt;
    if (letter == 'B') return value ? 0.0f : 1.0f;
    return value ? 1.0f : 0.0f;
}

float convertNumber(float value, char letter)
{
    if (letter == 'T') return std::round(value * kTicksPerSecond);  // halves away from zero
    if (letter == 'C' || letter == 'Z') return percentOf(value);
    return value;
}

std::string_view heroPlaceholder(std::string_view text)
{
    if (text == "hero::selected") return kHeroSelected;
    if (text == "hero::last_action") return kLastActionHero;
    return text;
}

Status appendArg(std::vector<ScriptletArg>& out, const SceneArg& arg, char letter, TextConversion toClassicText)
{
    switch (arg.kind) {
    case SceneArg::Kind::Bool:
        if (const std::optional<float> value = convertBool(arg.flag, letter)) out.push_back(numberArg(*value));
        return success();
    case SceneArg::Kind::Number:
        out.push_back(numberArg(convertNumber(arg.number, letter)));
        return success();
    case SceneArg::Kind::Text:
        break;
    }
    QM_TRY_ASSIGN(std::string converted, toClassicText(heroPlaceholder(arg.text)));
    if (letter == 'd' && !arg.objectName && !text::endsWithIgnoreCase(converted, ".dlg")) converted += ".dlg";
    out.push_back(ScriptletArg{ScriptletArgKind::Text, 0, std::move(converted)});
    return success();
}

Result<ScriptletCommand> convert(std::string_view name, std::span<const SceneArg> args, uint32_t line,
                                 TextConversion toClassicText)
{
    ScriptletCommand command;
    command.line = line;
    std::string_view letters;
    const SceneCommandRow* row = name.find("::") != std::string_view::npos ? findSceneCommand(name) : nullptr;
    // The last argument picks the row and is then dropped: actor::Idle with an actor and true
    // first finds IDLE_OFF, switches to IDLE_ON and passes on the actor alone.
    if (row != nullptr && row->hasFixed() && !args.empty()) {
        const SceneArg& last = args.back();
        args = args.first(args.size() - 1);
        if (last.kind == SceneArg::Kind::Bool) row = findSceneCommand(name, last.flag);
    }
    if (row != nullptr) {
        command.name = std::string(row->classicName);
        letters = row->signature;
    } else {
        command.name = std::string(name);
    }
    size_t position = 0;
    for (const SceneArg& arg : args) {
        // A '_' ahead of a written argument puts in a default one, so the name given to
        // dialog::Open lands at index 1, where the executor's dialogInit reads it. Trailing '_'
        // letters add nothing.
        while (position < letters.size() && letters[position] == '_') {
            command.args.push_back(ScriptletArg{});
            ++position;
        }
        const char letter = position < letters.size() ? letters[position] : '\0';
        QM_TRY(appendArg(command.args, arg, letter, toClassicText));
        if (position < letters.size()) ++position;
    }
    return command;
}

} // namespace

Result<ScriptletCommand> convertSceneCall(std::string_view name, std::span<const SceneArg> args, uint32_t line,
                                          TextConversion toClassicText)
{
    return catchOutOfMemory([&] { return convert(name, args, line, toClassicText); });
}

} // namespace qm::classic
