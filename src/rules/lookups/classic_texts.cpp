/*
 * Finds label texts by id, with built-in English words behind the catalogue's own. textOrDefault
 * asks the catalogue first and turns to defaultText only when the answer is empty; defaultText
 * searches a small constant table, so nothing is stored between calls.
 */
#include "rules/lookups/classic_texts.h"

#include "rules/lookups/catalogue_view.h"

#include <array>

namespace qm::rules {
namespace {

struct EnglishText {
    uint32_t id;
    std::string_view text;
};

// The ids are distinct, so the order of entries does not matter. Resistance entries add 1 to 8 to
// the base: id 803 gives "Attracting protection".
constexpr auto kEnglishDefaults = std::to_array<EnglishText>({
    {textId::kCounterattack, "Counterattack"},
    {textId::kLuck, "Luck"},
    {textId::kMiss, "Miss"},
    {textId::kSkillUp, "Weapon skill increased"},
    {textId::kLevelUp, "Level up"},
    {textId::kArmorLight, "Light Armor"},
    {textId::kArmorMedium, "Medium Armor"},
    {textId::kArmorHeavy, "Heavy Armor"},
    {textId::kHpShort, "HP"},
    {textId::kLevelShort, "Lv."},
    {textId::kExperience, "exp"},
    {textId::kResistanceBase + 1, "Fire protection"},
    {textId::kResistanceBase + 2, "Electricity protection"},
    {textId::kResistanceBase + 3, "Attracting protection"},
    {textId::kResistanceBase + 4, "Energy protection"},
    {textId::kResistanceBase + 5, "Freezing protection"},
    {textId::kResistanceBase + 6, "Tranquilizing protection"},
    {textId::kResistanceBase + 7, "Poison protection"},
    {textId::kResistanceBase + 8, "Flammable protection"},
});

} // namespace

std::string_view defaultText(uint32_t id)
{
    for (const EnglishText& entry : kEnglishDefaults)
        if (entry.id == id) return entry.text;
    return {};
}

std::string_view textOrDefault(const CatalogueView& catalogue, uint32_t id)
{
    // An id that neither source knows gives an empty view, so callers can still end up with no
    // text.
    const std::string_view text = catalogue.textById(id);
    return text.empty() ? defaultText(id) : text;
}

} // namespace qm::rules
