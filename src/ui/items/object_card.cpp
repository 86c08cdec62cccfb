/*
 * Gathers what an object's card shows and finds the picture of the dialog box's speaker. For an
 * actor portraitIcon goes through objectCard, so the dialog box and the card agree on the
 * portrait.
 */
#include "ui/items/object_card.h"

#include "core/objects/host.h"
#include "core/objects/item_cards.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "script/runtime/hook_families.h"
#include "ui/assets/icon_cache.h"

namespace qm::ui {

ObjectCard objectCard(World& world, Object& object)
{
    ObjectCard card;
    card.row = rules::fighterRows(world.rules, objectVars::ruleKey(world.runtime, object, world.rules)).hiddenWeapons;
    card.displayName = inventory::displayName(world.rules.catalogue(), object);
    const VarSlot* portrait = getVar<"portrait">(object);
    // The card holds views, so it must not outlive the text they point into.
    card.portrait = portrait && portrait->value.isString() ? portrait->value.asString() : object.name;
    return card;
}

const TextureSet* portraitIcon(IconCache& cache, World& world)
{
    const ShownLine& line = world.play.dialog.line;
    if (!line.showing) return nullptr;
    Object* speaker = world.runtime.findObject(line.speaker);
    // For an actor this result is final: when the cache has no picture, the speaker rows are not
    // tried.
    if (speaker && speaker->host && speaker->host->kind == HostKind::Actor)
        return cache.get(objectCard(world, *speaker).portrait);
    for (const rows::SpeakerRow& row : world.rules.style().speakerRows) {
        // The first match wins, so a prefix row "Guard" listed ahead of a whole-name row "Guard
        // Captain" takes that speaker.
        const bool matches = row.prefix ? text::startsWithIgnoreCase(line.speaker, row.name)
                                        : text::equalsIgnoreCase(line.speaker, row.name);
        if (matches) return cache.get(row.portrait);
    }
    return nullptr;
}

} // namespace qm::ui
