// What the rules read of the entity catalogue and the classic texts. The
// catalogue (in core, above the rules) implements it; until one is installed
// the rules use the empty view, under which every name copies nothing, the
// entity table is empty and every text is empty.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::rules {

// One row of the installed entity table.
struct EntityEntry {
    enum class Kind : uint8_t { Fighter = 0, Object = 1, Weapon = 2, Item = 3, None = 4 };

    std::string_view name;
    std::string_view secondName; // may be empty
    uint32_t classicId = 0;
    Kind kind = Kind::None;
};

class CatalogueView {
public:
    virtual ~CatalogueView() = default;

    // The name of the block that the class called `name` copies (its
    // same_as), matched byte for byte; the name itself when it copies none.
    // Never fails, allocates nothing.
    virtual std::string_view sameAsName(std::string_view name) const { return name; }
    // The installed entity table, in table order.
    virtual std::span<const EntityEntry> entries() const { return {}; }
    // The classic id of the first entry whose name equals `name` ignoring
    // ASCII case.
    virtual std::optional<uint32_t> idByName(std::string_view name) const;
    // The classic text of an id; empty when there is none.
    virtual std::string_view textById(uint32_t id) const { (void)id; return {}; }
};

// The view used while no catalogue is installed.
const CatalogueView& emptyCatalogue();

} // namespace qm::rules
