/*
 * Finds ids by scanning entries(), so a catalogue that overrides only entries() gets the name
 * lookup too, and holds the one shared empty view.
 */
#include "rules/lookups/catalogue_view.h"

#include "platform/text.h"

namespace qm::rules {

std::optional<uint32_t> CatalogueView::idByName(std::string_view name) const
{
    for (const EntityEntry& entry : entries()) {
        if (text::equalsIgnoreCase(entry.name, name)) {
            return entry.classicId;
        }
    }
    return std::nullopt;
}

const CatalogueView& emptyCatalogue()
{
    static const CatalogueView view;
    return view;
}

} // namespace qm::rules
