// The installed entity table (name, classic id, kind) and the party order,
// kept in generations: each install starts a new arena and keeps the last
// eight, so a table stays readable through the next eight installs and is
// freed by the ninth.
#pragma once

#include "platform/result.h"
#include "rules/lookups/catalogue_view.h"

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>

namespace qm::core {

class EntityTable {
public:
    static constexpr size_t kGenerations = 8;

    // The generations' arenas take their memory from `upstream`.
    explicit EntityTable(std::pmr::memory_resource& upstream = *std::pmr::new_delete_resource());

    // A new table of copies of the entries (names copied, second texts empty,
    // kinds masked to 3 bits); the party order is emptied. Errors:
    // OutOfMemory (the table is then empty).
    Status install(std::span<const rules::EntityEntry> entries);
    // Copies the names into the current generation. Errors: OutOfMemory
    // (the order is then empty).
    Status setPartyOrder(std::span<const std::string_view> names);

    std::span<const rules::EntityEntry> entries() const { return entries_; }
    std::span<const std::string_view> partyOrder() const { return partyOrder_; }
    // The id of the first entry whose name equals `name` ignoring ASCII case.
    std::optional<uint32_t> idByName(std::string_view name) const;

private:
    std::pmr::memory_resource& upstream_;
    std::unique_ptr<std::pmr::monotonic_buffer_resource> current_;
    std::array<std::unique_ptr<std::pmr::monotonic_buffer_resource>, kGenerations> kept_;
    size_t nextSlot_ = 0;
    std::span<const rules::EntityEntry> entries_;
    std::span<const std::string_view> partyOrder_;
};

} // namespace qm::core
