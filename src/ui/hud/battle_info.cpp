/*
 * Builds the one-line battle summary and draws it on a dark band. battleInfoLine picks the wording
 * by phase and joins the turn and the selected fighter's values, with a short plain text in
 * reserve for when the result is too long. drawBattleInfoBar takes the finished line and knows
 * nothing of the battle.
 */
#include "ui/hud/battle_info.h"

#include "platform/log.h"
#include "platform/sdl/subsystems.h"

#include <array>
#include <charconv>

namespace qm::ui::hud {
namespace {

std::string_view weaponOf(const InfoFighter& fighter) { return fighter.weapon.empty() ? "-" : fighter.weapon; }

// One tag at most: a fighter that is frozen or asleep and has also acted shows only the first.
std::string_view stateTag(const InfoFighter& fighter)
{
    if (fighter.frozenOrAsleep) return " (frozen/asleep)";
    if (fighter.acted) return " (done)";
    return "";
}

// The order is a ranking, so a burning fighter who is also defending shows only " [burning]".
std::string_view hazardTag(const InfoFighter& fighter)
{
    if (fighter.burning) return " [burning]";
    if (fighter.gassed) return " [gassed]";
    if (fighter.soaked) return " [soaked]";
    if (fighter.defending) return " [defending]";
    return "";
}

// The shortest decimal that reads back as the value; "(float)" when it cannot be printed.
std::string decimal(float value)
{
    std::array<char, 32> text{};
    const auto [end, failed] = std::to_chars(text.data(), text.data() + text.size(), value);
    if (failed != std::errc()) return "(float)";
    return {text.data(), end};
}

// The parts are views, some into temporary strings from std::to_string or decimal. Those live
// until the end of the calling expression, so the parts must be joined within it and not kept.
std::string joined(std::initializer_list<std::string_view> parts)
{
    std::string line;
    for (const std::string_view part : parts) line += part;
    return line;
}

// The limit itself is too long: 159 bytes pass, 160 give the plain text.
std::string fitted(std::string line, std::string_view plain)
{
    return line.size() < kInfoLineCapacity ? line : std::string(plain);
}

} // namespace

std::string battleInfoLine(uint8_t phase, int32_t turn, const std::optional<InfoFighter>& selected)
{
    switch (phase) {
    case 0: return "Enemies appear...";
    case 1:
        if (!selected) return "Your turn";
        return fitted(joined({"Turn ", std::to_string(turn), ": ", selected->name, " hp ",
                              std::to_string(selected->hp), "/", std::to_string(selected->maxHp), " lv ",
                              std::to_string(selected->level), " move ", decimal(selected->move), " ",
                              weaponOf(*selected), stateTag(*selected), hazardTag(*selected),
                              "  [Q]weapon [X]defend [E]end"}),
                      "Your turn");
    case 2: return fitted(joined({"Turn ", std::to_string(turn), ": enemies move"}), "Enemies move");
    case 3:
        if (!selected) return "Counterattack!";
        return fitted(joined({"COUNTERATTACK: ", selected->name, " with ", weaponOf(*selected),
                              " - click an enemy, [E] skip"}),
                      "Counterattack!");
    case 4: return "Victory!";
    case 5: return "Defeat (Backspace to leave)";
    default: return "";
    }
}

Status drawBattleInfoBar(platform::Renderer& renderer, std::string_view line)
{
    // The chain stops at the first failing call, so lastError is read right after it. Blending
    // comes first because the band's alpha of 170 has no effect without it. The band covers y 396
    // to 410, just above the bar's top at 412. The renderer keeps the blend mode and the last
    // colour afterwards.
    const bool drawn = renderer.setDrawBlendMode(platform::BlendMode::Blend).ok() &&
                       renderer.setDrawColour({0, 0, 0, 170}).ok() &&
                       renderer.fillRect({0.0f, 396.0f, 640.0f, 14.0f}).ok() &&
                       renderer.setDrawColour({255, 230, 160, 255}).ok() && renderer.debugText(4.0f, 399.0f, line).ok();
    if (drawn) return success();
    log::sdlError(platform::lastError());
    return Error::Sdl;
}

} // namespace qm::ui::hud
