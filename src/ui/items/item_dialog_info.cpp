/*
 * Builds the rows of an object's action dialog in a fixed order: its actions, then the items
 * offered for use on it, then one closing row. Both loops stop at kDialogRowCapacity while the
 * array holds one element more, so the closing row always has room. The count is reset first, so a
 * reused `out` starts afresh.
 */
#include "ui/items/item_dialog_info.h"

#include "core/objects/host.h"
#include "core/objects/item_lists.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "level/sim/item_vars.h"
#include "rules/rows/row_types.h"
#include "script/runtime/hook_families.h"

namespace qm::ui {
namespace {

constexpr uint8_t kActionSlots = 5;

bool actionHasText(const rows::ActionRow* row)
{
    return row != nullptr && (!row->label.empty() || row->text != 0 || !row->name.empty());
}

bool rowDropped(const World& world, const Object& object, uint8_t entry)
{
    const ExamineMenu& menu = world.examineMenu;
    // Bit n of the mask stands for use-item entry n, so a mask of 8 drops entry 3. The mask counts
    // only while the menu is open for this same object.
    return menu.open != 0 && menu.target == &object && ((menu.droppedRows >> entry) & 1u) != 0;
}

// The item a use-item entry names, when the dialog may offer it.
Object* offeredItem(World& world, const Object& object, uint8_t entry)
{
    std::array<char, 16> buffer{};
    const VarSlot* slot = objectVars::varByName(object, level::useItemVarName(entry, buffer));
    if (slot == nullptr || !slot->value.isString()) return nullptr;
    Object* item = world.runtime.findObject(slot->value.asString());
    if (item == nullptr || item->host == nullptr || item->host->hidden != 0) return nullptr;
    if (varString<"owner">(*item).empty()) return nullptr;
    if (inventory::itemKind(*item) == inventory::kAmmunitionKind && varInt<"count">(*item) <= 0) return nullptr;
    if (rowDropped(world, object, entry)) return nullptr;
    return item;
}

} // namespace

uint32_t itemDialogInfo(World& world, const Object& object, DialogRows& out)
{
    out.count = 0;
    for (uint8_t slot = 0; slot < kActionSlots && out.count < kDialogRowCapacity; ++slot) {
        const int32_t code = level::actionVarInt(object, slot);
        // A skipped slot leaves no gap in the rows, so a row's index can differ from its slot: if
        // slot 0 has no action, slot 1 may become row 0 but still carries slot 1.
        if (code < 0 || !actionHasText(level::findActionRow(world.rules, code))) continue;
        out.rows[out.count++] = {DialogRowKind::Action, code, slot, nullptr};
    }
    for (uint8_t entry = 0; entry < level::kUseItemVariables && out.count < kDialogRowCapacity; ++entry)
        if (Object* item = offeredItem(world, object, entry))
            out.rows[out.count++] = {DialogRowKind::UseItem, 0, 0, item};
    out.rows[out.count++] = {DialogRowKind::Close, 0, 0, nullptr};
    return out.count;
}

} // namespace qm::ui
