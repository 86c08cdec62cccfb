/*
 * Composes an item's hover label in two parts: the name is returned, while the coloured second
 * text goes into resources.label. heroStatsLabel first sets the second text's length to zero, then
 * setSecond fills it for medicine or a weapon, so no text from an earlier item remains.
 */
#include "ui/items/item_label.h"

#include "core/catalogue/text_map.h"
#include "core/objects/host.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "rules/lookups/classic_texts.h"
#include "script/runtime/hook_families.h"
#include "script/runtime/object.h"
#include "ui/state/ui_resources.h"

#include <string>

namespace qm::ui {
namespace {

constexpr Colour kHealColour{0, 255, 255};
constexpr Colour kLevelColour{255, 255, 0};

// The first entry with the weapon's id decides. A missing host or entry counts as level 1, whereas
// an entry of 0 or less gives no level, and the caller then writes no second text.
std::optional<int32_t> skillLevel(const Object& hero, int32_t weaponId)
{
    if (!hero.host) return 1;
    for (const WeaponSkill& skill : hero.host->weaponSkills) {
        if (skill.classicId != weaponId) continue;
        if (skill.level <= 0) return std::nullopt;
        return skill.level;
    }
    return 1;
}

void setSecond(HoverLabel& label, std::string_view text, Colour colour)
{
    // The buffer has a fixed size; a text that does not fit is dropped whole, not cut, and the
    // length stays at the zero set by the caller.
    if (text.size() > label.secondText.size()) return;
    std::copy(text.begin(), text.end(), label.secondText.begin());
    label.secondLength = text.size();
    label.secondColour = colour;
}

std::string_view textOr(const core::TextMap* texts, uint32_t id)
{
    return core::textMap::getOr(texts, id, rules::defaultText(id));
}

} // namespace

std::optional<std::string_view> heroStatsLabel(UiResources& resources, const Object& hero, const Object& item,
                                               const core::TextMap* texts)
{
    if (!texts) return std::nullopt;
    const std::string_view own = core::textMap::get(texts, static_cast<uint32_t>(objectVars::classicIdInt(item))).view();
    // The name is a view and copies nothing, so it must not outlive the characters it refers to.
    const std::string_view name = own.empty() ? item.name : own;
    HoverLabel& label = resources.label;
    label.secondLength = 0;
    if (inventory::itemKind(item) == inventory::kMedicineKind) {
        // An "hp" of 25 with the text "HP" gives " +25HP".
        setSecond(label, " +" + std::to_string(varInt<"hp">(item)) + std::string(textOr(texts, kHpShortText)),
                  kHealColour);
    } else if (item.host && item.host->kind == HostKind::Weapon) {
        if (const std::optional<int32_t> level = skillLevel(hero, objectVars::classicIdInt(item)))
            setSecond(label, " " + std::string(textOr(texts, kLevelShortText)) + std::to_string(*level), kLevelColour);
    }
    return name;
}

} // namespace qm::ui
