/*
 * Keeps copies of the entity entries and party names in the arena of the current generation, with
 * spans pointing at them. install opens a new generation and empties both spans, so setPartyOrder
 * has to follow it.
 */
#include "core/catalogue/entity_table.h"

#include "platform/text.h"
#include "script/values/arena.h"

namespace qm::core {

EntityTable::EntityTable(std::pmr::memory_resource& upstream)
    : upstream_(upstream), current_(std::make_unique<std::pmr::monotonic_buffer_resource>(&upstream))
{
}

Status EntityTable::install(std::span<const rules::EntityEntry> entries)
{
    QM_TRY(catchOutOfMemory([&] {
        auto fresh = std::make_unique<std::pmr::monotonic_buffer_resource>(&upstream_);
        // Moving into a slot frees the arena it held: installs one to eight fill slots 0 to 7, and
        // the ninth comes back to slot 0.
        kept_[nextSlot_] = std::move(current_);
        nextSlot_ = (nextSlot_ + 1) % kGenerations;
        current_ = std::move(fresh);
        return success();
    }));
    entries_ = {};
    partyOrder_ = {};
    QM_TRY_ASSIGN(rules::EntityEntry* const copy, arena::allocateArray<rules::EntityEntry>(*current_, entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        QM_TRY_ASSIGN(const std::string_view name, arena::copyText(*current_, entries[i].name));
        // The mask drops the higher bits, so a kind of 9 is stored as 1.
        copy[i] = rules::EntityEntry{name, {}, entries[i].classicId,
                                     static_cast<rules::EntityEntry::Kind>(static_cast<uint8_t>(entries[i].kind) & 7)};
    }
    // Set only once every name is copied, so no half-filled table shows.
    entries_ = {copy, entries.size()};
    return success();
}

Status EntityTable::setPartyOrder(std::span<const std::string_view> names)
{
    partyOrder_ = {};
    QM_TRY_ASSIGN(std::string_view* const copy, arena::allocateArray<std::string_view>(*current_, names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
        QM_TRY_ASSIGN(copy[i], arena::copyText(*current_, names[i]));
    }
    // An earlier order's copies stay in the arena until its generation is freed.
    partyOrder_ = {copy, names.size()};
    return success();
}

std::optional<uint32_t> EntityTable::idByName(std::string_view name) const
{
    for (const rules::EntityEntry& entry : entries_)
        if (text::equalsIgnoreCase(entry.name, name)) return entry.classicId;
    return std::nullopt;
}

} // namespace qm::core
