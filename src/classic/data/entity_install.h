// The classic game's entity table at start-up: the entity scan of the data
// folder's archives, converted to entity-table entries and installed in the
// catalogue the rules read.
#pragma once

#include "classic/data/entity_scan.h"
#include "core/catalogue/catalogue.h"
#include "loaders/store/io.h"
#include "platform/result.h"
#include "rules/lookups/catalogue_view.h"
#include "rules/lookups/rules_state.h"

#include <span>
#include <string_view>
#include <vector>

namespace qm::classic {

// One entry per entity in order: its own-rules name (empty unless the scan
// kept one), an empty second name, its classic id and its table kind. The
// names point into the entities.
std::vector<rules::EntityEntry> entityEntries(std::span<const ClassicEntity> entities);

// Scans "common/other.dat" and "<folder>/other.dat" for each listed folder
// and installs the table, an empty one included. A failure, a common archive
// that does not open included, leaves the table as it was and warns
// "entities: " with the error's name.
void installEntities(Io& io, DirHandle dataFolder, std::span<const std::string_view> folders, core::Catalogue& catalogue,
                     rules::RulesState& rules);

} // namespace qm::classic
