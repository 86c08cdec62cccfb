// Ending Worlds and finding them: reset and destroy, the Runtime's source
// resolver, and the host that owns the current World, the Worlds kept or
// rebuilt by level name and the kept level snapshots.
#pragma once

#include "core/creation/shared_modules.h"
#include "core/creation/world_create.h"
#include "core/creation/world_memory.h"
#include "core/objects/party_carry.h"
#include "core/snapshots/level_snapshot.h"

#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

struct WorldHost {
    WorldMaker maker;
    World* current = nullptr;
    // Worlds by lower-cased level name (at most 64 bytes).
    std::unordered_map<std::string, World*> keptWorlds;
    std::unordered_map<std::string, World*> rebuiltWorlds;
    // The snapshot a load left: its levels not visited since are rebuilt from
    // it, each once (its record's name then emptied).
    std::optional<LevelSnapshot> keptSnapshot;
    BattleBlock sharedBattleBlock;  // outlives level changes
    // The whole game as it stood when the party last went from a normal level
    // into a battle level, and that battle level's name; repeating the battle
    // starts from them. Kept until the next battle replaces them, through
    // deinit and the game's unloading.
    std::optional<LevelSnapshot> battleSnapshot;
    std::string battleLevel;
    // The party as it went into the last battle level; kept like the snapshot.
    std::optional<PartyCarry> battleCarry;
    // The level the party left last; empty before the first level change.
    std::string previousLevel;
    // What the Worlds keep across level changes once `keepAcrossWorlds` made
    // them: the memory they draw on and the project's checked modules. The
    // host must be emptied (`deinit`) before it ends.
    std::unique_ptr<WorldMemory> memory;
    std::unique_ptr<SharedModules> modules;
};

namespace world {

// The empty World record, allocated with the world allocator; only destroy
// frees it. Errors: OutOfMemory.
Result<World*> newRecord(rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
                         std::pmr::memory_resource& worldAllocator);

// Frees everything the World owns but the record and its provider: the
// battle, the lists, the objects' hosts, the Runtime and the string arena.
// The World holds no objects afterwards; nothing else of it is to be read.
// The empty World left takes two small blocks of the world allocator.
void reset(World& world);

// What reset frees, the provider released once, the record freed; none does
// nothing. It never allocates, so it serves every failure path. The World
// must come from newRecord.
void destroy(World* world);

// Makes resolveName the Runtime's source of classic class files (an error
// answers empty, with the error left in the resolver's failure for the
// class's build to report).
void installNameResolver(World& world);

// A classic script source by file name: a generated source, else the
// provider's loose override, else its archive's script; empty when none.
// Names that are no safe relative path are never handed to the provider.
Result<std::string_view> resolveName(World& world, std::string_view name);

void dropWorld(WorldHost& host);

// A fresh current World for the level, the saved level laid onto it when
// given (its name then emptied: it is not rebuilt again). Errors: a level name that is no safe name
// (NotFound), create's and the restore's; after any of them no World is
// current (a World whose restore failed is destroyed).
Result<World*> restart(WorldHost& host, std::string_view levelName, const WorldOptions& options,
                       LevelRecord* saved);

// A World kept or rebuilt from a snapshot under that name (ASCII case
// ignored; over 64 bytes none); none without error when nothing matches. A
// snapshot is rebuilt once, then found in rebuiltWorlds. Errors: create's and
// the restore's (the half-made World destroyed), OutOfMemory.
// It does not change the current World.
Result<World*> resolveWorld(WorldHost& host, std::string_view name);

// Fills a prepared snapshot with the whole game: the current World's level
// (its name and selected hero borrowed from the World, not copied), the
// kept and rebuilt Worlds' levels, then the kept snapshot's levels that no
// live World holds, and the immunity cells. Errors: NoWorld without a
// current World (nothing captured), BadSave for a value nested too deep,
// OutOfMemory (the snapshot half filled, for its owner to drop).
Status captureSnapshot(const WorldHost& host, LevelSnapshot& snapshot);

// Drops every World and the kept snapshot; the host can be used again. The
// battle snapshot and the battle's party record stay.
void deinit(WorldHost& host);

// Makes the host's Worlds draw on memory kept across them (taken from
// `upstream`) and share the project's checked modules: the maker's world
// allocator and modules become the host's own. Called before the first
// World; deinit keeps both. Errors: OutOfMemory.
Status keepAcrossWorlds(WorldHost& host, std::pmr::memory_resource& upstream = *std::pmr::new_delete_resource());

} // namespace world
} // namespace qm
