/*
 * Makes an item for a hero in a fixed order: number, name, length check, a lasting copy of the
 * name, creation, count and last the ammo merge, which needs the count in place. giveItem uses the
 * class file as it comes, so the give command completes it with scriptFileName first. Both
 * functions put their strings into the World's string arena.
 */
#include "console/give_item.h"

#include "core/classes/archetype_objects.h"
#include "core/world/world.h"
#include "level/sim/ammo_stacks.h"
#include "platform/text.h"
#include "script/runtime/hook_families.h"

#include <memory_resource>

namespace qm::console {

std::string_view scriptFileName(World& world, std::string_view file)
{
    // The test is exact, so `cw_a.S` becomes `cw_a.S.s`.
    if (file.ends_with(".s")) return file;
    const size_t size = file.size() + 2;
    char* copy = static_cast<char*>(world.stringArena.allocate(size, 1));
    std::copy(file.begin(), file.end(), copy);
    copy[file.size()] = '.';
    copy[file.size() + 1] = 's';
    return {copy, size};
}

Result<Object*> giveItem(World& world, std::string_view file, std::string_view owner, std::optional<int32_t> count)
{
    // A name that proves too long still uses up its number.
    const uint32_t number = ++world.console.debugItems;
    const std::string name = text::cat("dbg_", number, "_", file);
    // With the counter at 7, `cw_a.s` becomes `dbg_7_cw_a.s`, 12 characters.
    if (name.size() > kItemNameCapacity) return Error::NoSpaceLeft;
    // The object keeps its name: it lives as long as the World's strings.
    char* kept = static_cast<char*>(world.stringArena.allocate(name.size(), 1));
    std::copy(name.begin(), name.end(), kept);
    const bool weapon = file.size() > 2 && text::startsWithIgnoreCase(file, "cw_");
    QM_TRY_ASSIGN(Object* item, world::createItem(world, std::string_view(kept, name.size()), file, owner,
                                                  std::nullopt, weapon ? HostKind::Weapon : HostKind::Item));
    if (item == nullptr) return nullptr;
    if (count) (void)setVarInt<"count">(*item, *count);
    level::mergeAmmo(world, *item);
    return item;
}

} // namespace qm::console
