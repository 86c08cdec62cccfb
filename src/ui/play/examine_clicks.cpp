/*
 * Resolves a click on the open examine menu into a row of its dialog, closes the menu and then
 * runs that row. The target and hero come from world.examineMenu; items and weapons take the item
 * action, other targets the area's action by slot.
 */
#include "ui/play/examine_clicks.h"

#include "core/objects/call_by_name.h"
#include "core/objects/host.h"
#include "core/world/world.h"
#include "level/sim/interactions.h"
#include "level/sim/item_vars.h"
#include "ui/items/action_labels.h"
#include "ui/play/interface_sounds.h"
#include "ui/dialogs/action_dialog.h"

namespace qm::ui::play {
namespace {

constexpr uint32_t kExamineOpenDelay = 8;

bool takenAsItem(const Object& object)
{
    return object.host != nullptr && (object.host->kind == HostKind::Item || object.host->kind == HostKind::Weapon);
}

Status runActionRow(World& world, Object& target, Object& hero, const DialogRow& row)
{
    if (takenAsItem(target)) QM_TRY(level::runItemAction(world, target, hero));
    else QM_TRY(level::useAreaAction(world, target, hero, row.slot));
    // The flag is read after the action has run, so a failed action returns its error without
    // requesting an opening.
    if (world.containerWindowOpen == 0 && level::actionFlag(world.rules, target)) {
        world.containerOpening = ContainerOpening{&target, &hero, kExamineOpenDelay};
        world.containerOpeningPending = 1;
    }
    return success();
}

Status useRowItem(World& world, Object& target, Object& hero, Object& item)
{
    const Value args[] = {Value::ofString(item.name), Value::ofString(hero.name)};
    // The object's own script goes first; if it fails, the area's event isn't raised.
    QM_TRY(world::callByName(world.runtime, target, "UseItem", args).error);
    return level::areaOnUseItem(world, target, item, hero);
}

} // namespace

Status examineMenuClick(InventoryUi& inventory, World& world, const DescriptionMaps& descriptions,
                        platform::FPoint point, float scrollX)
{
    ActionDialogView view;
    if (!actionDialogView(inventory, world, descriptions, scrollX, view)) return success();
    // Both pointers are copied out because the menu state is cleared below, before the row runs.
    Object* const target = world.examineMenu.target;
    Object* const hero = world.examineMenu.hero;
    const std::optional<uint32_t> row =
        actionRowAt(static_cast<float>(view.layout.x), view.buttonsTop, view.rows.count, point);
    if (row) queueInterfaceSound(world, world.rules.style().interfaceSounds.selectHero, "selecthero");
    // Closing comes before the row's action, so the menu is gone even if that action fails, and a
    // menu state the action sets isn't wiped. A click beside the rows closes without a sound.
    world.examineMenu = {};
    if (!row || hero == nullptr) return success();
    const DialogRow& chosen = view.rows.rows[*row];
    switch (chosen.kind) {
    case DialogRowKind::Action: return runActionRow(world, *target, *hero, chosen);
    case DialogRowKind::UseItem:
        return chosen.item != nullptr ? useRowItem(world, *target, *hero, *chosen.item) : success();
    case DialogRowKind::Close: return success();
    }
    return success();
}

} // namespace qm::ui::play
