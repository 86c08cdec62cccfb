// Finding data blocks once a world's modules are registered: by key in the
// checker's block map, by a reference written in another block, by the path
// of a classic class file under a list of key prefixes, and an item through
// a block's variables and archetype chain.
#pragma once

#include "core/catalogue/module_list.h"
#include "script/checker/checker.h"

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace qm {
struct Runtime;
}

namespace qm::blocks {

// The key heads each caller of findForClassicFile tries, in order.
inline constexpr std::array<std::string_view, 6> kArchetypePrefixes = {
    "weapon weapons::", "item items::", "fighter characters::", "weapon ", "item ", "fighter "};
inline constexpr std::array<std::string_view, 4> kClassicPathPrefixes = {"item ", "weapon ", "fighter ", "hero "};
inline constexpr std::array<std::string_view, 2> kSpawnPrefixes = {"fighter characters::", "fighter "};
inline constexpr std::array<std::string_view, 2> kBattleTilePrefixes = {"fighter ", "fighter characters::"};

// The checker of a world's Runtime, or none when it holds no registry.
const Checker* checkerOf(const Runtime& runtime);

// The block registered under exactly that key ("<kind> <qualified name>"),
// with the declaration that holds it.
std::optional<core::BlockRef> findExactKey(const Checker& checker, std::string_view key);

// "<kind> <module>::<name>" ("<kind> <name>" for an empty module), then
// "<kind> <name>", each matched exactly; a key over 256 bytes finds nothing.
std::optional<core::BlockRef> findByKey(const Checker& checker, std::string_view module, std::string_view kind,
                                        std::string_view name);
// A reference written in a block of `decl`: its module is the
// declaration's; a "fighter" reference may also name a "hero".
std::optional<core::BlockRef> findOfKind(const Checker& checker, const Decl& decl, std::string_view kind,
                                         std::string_view name);
// The block of a classic class file: the path's base name (without its last
// extension, unless it holds "::") after each prefix in turn, matched with the
// whole key ignoring ASCII case; the first match in registration order.
std::optional<core::BlockRef> findForClassicFile(const Checker& checker, std::string_view path,
                                                 std::span<const std::string_view> prefixes);

struct ItemRef {
    const Decl* decl = nullptr;
    const Expr* value = nullptr;
};

// An item of the block: its own items (exact name), then the initial values
// of its variables (ASCII case ignored; one without a value is passed over),
// then the archetype's, through at most 17 archetype levels. Callers pass
// depth 0.
std::optional<ItemRef> findItem(const Checker& checker, const Decl& decl, const Block& block, std::string_view name,
                                uint32_t depth);

// The first nested item, weapon, fighter or hero block of that name (ASCII
// case ignored), depth first.
const Block* findNestedEntity(const Block& block, std::string_view name);

} // namespace qm::blocks
