// How the catalogue finds blocks and classic ids before any world exists:
// searches of the module list (all names compared exactly) and the classic
// id of a block through its own id, what it copies, its archetype, or the
// synthetic id made for its catalogue name.
#pragma once

#include "core/catalogue/module_list.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace qm::core {

// A nested block found by "<level>/<child>", with its level's name.
struct PlacedBlock {
    BlockRef ref;
    std::string_view levelName;
};

// Synthetic classic ids, keyed by block kind and catalogue name: two entity
// blocks of different kinds that share a name keep ids of their own.
class SyntheticIds {
public:
    void clear() { ids_.clear(); }
    void put(std::string_view kind, std::string_view name, uint32_t id) { ids_[key(kind, name)] = id; }
    std::optional<uint32_t> find(std::string_view kind, std::string_view name) const;
    size_t size() const { return ids_.size(); }

private:
    static std::string key(std::string_view kind, std::string_view name);
    std::unordered_map<std::string, uint32_t> ids_;
};

class CatalogueLookup {
public:
    CatalogueLookup(const ModuleList& modules, const SyntheticIds& ids) : modules_(modules), ids_(ids) {}

    // "<level>/<child>": the top-level level or battle block of that name,
    // then its nested block of that name.
    std::optional<PlacedBlock> findPlaced(std::string_view path) const;
    // "<decl>::<name>", split at the last "::": a top-level block of that
    // name in a declaration of that name, of the kind when one is given, and
    // not `skip`.
    std::optional<BlockRef> findQualified(std::string_view path, std::optional<std::string_view> kind,
                                          const Block* skip) const;
    // "<declaration>::<reference>" first, then the reference as written; a
    // candidate without "::" names a block of a declaration without a name.
    std::optional<BlockRef> findInModules(const Decl& decl, std::string_view reference, std::string_view kind) const;

    // The classic id of a block (nested ones with their level's name as
    // `parent`); none past 16 steps of references.
    std::optional<uint32_t> classicIdOf(const Decl& decl, const Block& block, std::optional<std::string_view> parent,
                                        uint32_t depth) const;

private:
    const ModuleList& modules_;
    const SyntheticIds& ids_;
};

// The item of that exact name, or none.
const BlockField* findField(const Block& block, std::string_view name);
// The number of a number literal item value, truncated toward zero (a float
// that is NaN or out of range gives 0).
std::optional<uint32_t> numberLiteral(const Expr* value);
// Whether the kind is one of the nine entity block kinds.
bool isEntityKind(std::string_view kind);

} // namespace qm::core
