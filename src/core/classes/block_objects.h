// Making world objects from data blocks: the class record and class of the
// object, its schema variables, its look and its chain, its classic id; the
// objects of a block's nested blocks; and the block that stands for a
// classic class path.
#pragma once

#include "core/objects/host.h"
#include "core/catalogue/module_list.h"
#include "platform/result.h"

#include <array>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <vector>

namespace qm {
struct Class;
struct Object;
struct SchemaClass;
struct World;
}

namespace qm::world {

struct KindExtension {
    std::string_view kind;
    std::string_view extension;
};

// The classic class file extension of each block kind that makes an object.
inline constexpr std::array<KindExtension, 11> kKindExtensions = {{
    {"level", ".lev"}, {"battle", ".lev"}, {"fighter", ".ftr"}, {"hero", ".hro"},
    {"weapon", ".wpn"}, {"item", ".itm"}, {"area", ".are"}, {"anim", ".ba"},
    {"actor", ".act"}, {"active_anim", ".aba"}, {"obstacle", ".obs"},
}};

// The object of a block: none, after the warning "<kind> <name>: no object
// of this kind", for a kind that makes none. An empty name takes the block's;
// an owner is written into an "owner" variable. Without a record the kind's
// extension initialises one. An error after the object exists leaves it in
// the World deleted and disabled. Errors: NoArchetype, ArchetypeCycle,
// NoAction, NoWeaponClass, NoSpaceLeft, OutOfMemory.
Result<Object*> createFromBlock(World& world, const core::BlockRef& ref, std::string_view owner, std::string_view name,
                                const ClassRecord* record);

// The World's one class of a schema class, entered as "qm:<name>", its
// parents made first. Errors: NoSpaceLeft (a key over 64 bytes), OutOfMemory.
Result<Class*> schemaClass(World& world, const SchemaClass& schemaClass);

struct NestedBlock {
    core::BlockRef ref;
    bool inherited = false;
};

// The nested blocks that become child objects: the archetypes' first
// (marked inherited), a nested block of the same kind and name taking an
// inherited one's place. Errors: ArchetypeCycle, NoArchetype, OutOfMemory.
Status collectNested(World& world, const core::BlockRef& ref, std::vector<NestedBlock>& list, uint32_t depth);

// Makes the objects of the block's nested blocks (paths excepted), each
// with its own children; inherited ones, or all with `prefixAll`, are named
// "<parent>_<name>". Items and weapons of an actor are owned by it.
// Children nested deeper than 16 levels (through archetypes that hold
// blocks deriving from them) fail with ArchetypeCycle.
Status createChildren(World& world, const core::BlockRef& ref, std::string_view parentName, bool prefixAll);

// The object of the block a classic class path stands for: an item, weapon,
// fighter or hero block by the path's base name; a block nested in a level
// block by "<level>/<name>"; a nested entity anywhere by the name after the
// last "::". None when no block matches. A path the safe-path check refuses
// is warned about as NotFound and counted. Errors: as createFromBlock.
Result<Object*> objectForClassicPath(World& world, std::string_view name, std::string_view path,
                                     const ClassRecord* record);

} // namespace qm::world

namespace qm::blocks {

// The World's archetype resolver: the block of the class path under the
// archetype prefixes made with a copy of the template, or none.
Result<Object*> archetypeHook(World& world, std::string_view name, std::string_view path,
                              const ClassRecord& classTemplate);

} // namespace qm::blocks
