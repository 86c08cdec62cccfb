/*
 * Sizes the action dialog's box, finds the button under a point and picks each button's text. The
 * geometry functions work only on the numbers they are given. For labels, actionLabel asks
 * actionTextId for a text id, looks that id up in the given texts, and falls back to the action
 * row's name, then to "?".
 */
#include "ui/items/action_labels.h"

#include "core/catalogue/ui_text_keys.h"
#include "level/sim/item_vars.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"

#include <array>
#include <cmath>

namespace qm::ui {
namespace {

constexpr float kActionButtonPitch = 30.0f;
constexpr size_t kLabelCapacity = 96;
constexpr uint32_t kActionUseText = 4;
constexpr uint32_t kActionCancelText = 5;
constexpr uint32_t kActionOkText = 6;

constexpr std::array<std::string_view, 18> kBuiltInActions = {
    "Open",         "Close",  "Take",    "Use",      "Cancel",    "Ok",     "Explore", "TakeAll", "TakeSelected",
    "TurnOn",       "TurnOff", "SwitchOn", "SwitchOff", "PullOn", "PullOff", "Up",      "Down",    "Heal"};

bool builtInAction(std::string_view name)
{
    for (const std::string_view action : kBuiltInActions)
        if (text::equalsIgnoreCase(action, name)) return true;
    return false;
}

} // namespace

ActionBoxStrips actionBoxStrips(float descriptionHeight)
{
    // A height of 52 gives trunc(30 / 10) = 3 strips and a bottom offset of 39; any height below
    // 32 gives no strips and an offset of 9.
    const float strips = std::trunc((descriptionHeight - 22.0f) / 10.0f);
    const uint32_t count = strips > 0.0f ? static_cast<uint32_t>(strips) : 0;
    return {count, 9.0f + 10.0f * static_cast<float>(count)};
}

std::optional<uint32_t> actionRowAt(float boxX, float buttonsTop, uint32_t rows, platform::FPoint point)
{
    if (point.x < boxX + 1.0f || point.x > boxX + 158.0f) return std::nullopt;
    for (uint32_t row = 0; row < rows; ++row) {
        const float top = buttonsTop + kActionButtonPitch * static_cast<float>(row);
        // With buttonsTop 100, row 0 takes y 102 to 130 and row 1 takes 132 to 160, so a point at
        // 131 hits neither.
        if (point.y >= top + 2.0f && point.y <= top + kActionButtonPitch) return row;
    }
    return std::nullopt;
}

std::string_view closeLabel(const core::TextMap* texts, uint32_t rows)
{
    return rows == 1 ? core::textMap::getOr(texts, kActionOkText, "Ok") : core::textMap::getOr(texts, kActionCancelText, "Cancel");
}

std::string useLabel(const core::TextMap* texts, std::string_view itemName)
{
    std::string label = text::cat(core::textMap::getOr(texts, kActionUseText, "Use"), " ", itemName);
    // At most 95 bytes pass; a longer label becomes the English literal, even where the map holds
    // another text for "Use".
    if (label.size() > kLabelCapacity - 1) return "Use";
    return label;
}

uint32_t actionTextId(rules::RulesState& rules, int32_t code)
{
    const auto asId = static_cast<uint32_t>(code);
    const rows::ActionRow* row = level::findActionRow(rules, code);
    if (row == nullptr) return asId;
    if (const std::optional<uint32_t> keyed = core::uiTexts::idOfKey(row->label)) return *keyed;
    if (row->text != 0) return static_cast<uint32_t>(row->text);
    // A label that matched no key gives 0 rather than the code, which could be the number of an
    // unrelated text.
    if (!row->label.empty()) return 0;
    if (!rules.projectRules()) return asId;
    rules.countClassicFallback();
    // Under project rules the code serves as a text id only if the row's name is a built-in
    // action, ignoring case.
    return builtInAction(row->name) ? asId : 0;
}

std::string_view actionLabel(rules::RulesState& rules, const core::TextMap* texts, int32_t code)
{
    const uint32_t id = actionTextId(rules, code);
    if (texts != nullptr)
        if (const core::TextSlice* found = texts->find(id)) return found->view();
    const rows::ActionRow* row = level::findActionRow(rules, code);
    if (row != nullptr && !row->name.empty()) return row->name;
    return "?";
}

} // namespace qm::ui
