/*
 * Builds the entity table from a scan and puts it into the catalogue. Scan, conversion and install
 * run as one guarded step, so a failure in any of them ends in a single warning and start-up goes
 * on.
 */
#include "classic/data/entity_install.h"

#include "platform/log.h"

#include <memory_resource>
#include <string>

namespace qm::classic {

std::vector<rules::EntityEntry> entityEntries(std::span<const ClassicEntity> entities)
{
    std::vector<rules::EntityEntry> entries;
    entries.reserve(entities.size());
    for (const ClassicEntity& entity : entities)
        entries.push_back(rules::EntityEntry{entity.baseName, entity.secondName, entity.classicId,
                                             static_cast<rules::EntityEntry::Kind>(entityTableKind(entity.kind))});
    return entries;
}

void installEntities(Io& io, DirHandle dataFolder, std::span<const std::string_view> folders, core::Catalogue& catalogue,
                     rules::RulesState& rules)
{
    const Status installed = catchOutOfMemory([&]() -> Status {
        // The scan's names live in this arena and the entries only view them, so the install has
        // to run before the arena goes out of scope.
        std::pmr::monotonic_buffer_resource arena;
        QM_TRY_ASSIGN(const std::vector<ClassicEntity> entities,
                      scanEntities(io, dataFolder, folders, arena, rules.projectRules()));
        return catalogue.install(entityEntries(entities), rules);
    });
    if (!installed.ok()) log::warn("entities: " + std::string(errorName(installed.error())));
}

} // namespace qm::classic
