// Ending Worlds and finding them: reset and destroy, the Runtime's source
// resolver, and the host that owns the current World, the Worlds kept or
// rebuilt by level name and the kept level snapshots.
#pragma once

#include "core/world_create.h"

#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

// A kept level snapshot; its name is emptied once a World is made from it.
struct SavedLevel {
    std::string levelName;
};

// Lays a snapshot onto a World (filled by the save system).
struct WorldRestore {
    void* context = nullptr;
    Status (*restore)(void* context, const SavedLevel& saved, World& world) = nullptr;
};

struct SnapshotStore {
    std::vector<std::unique_ptr<SavedLevel>> levels;
    bool present = false;
};

struct WorldHost {
    WorldMaker maker;
    WorldRestore restorer;
    World* current = nullptr;
    // Worlds by lower-cased level name (at most 64 bytes).
    std::unordered_map<std::string, World*> keptWorlds;
    std::unordered_map<std::string, World*> rebuiltWorlds;
    SnapshotStore snapshots;
    BattleBlock sharedBattleBlock;  // outlives level changes
};

namespace world {

// The empty World record, allocated with the world allocator; only destroy
// frees it. Errors: OutOfMemory.
Result<World*> newRecord(rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
                         std::pmr::memory_resource& worldAllocator);

// Frees everything the World owns but the record and its provider.
void reset(World& world);

// Makes resolveName the Runtime's source of classic class files.
void installNameResolver(World& world);

// Reset, the provider released, the record freed; none does nothing.
void destroy(World* world);

// A classic script source by file name: a generated source, else the
// provider's loose override, else its archive's script; empty when none.
// Names that are no safe relative path are never handed to the provider.
Result<std::string_view> resolveName(World& world, std::string_view name);

void dropWorld(WorldHost& host);

// A fresh current World for the level, the saved level laid onto it when
// given. Errors: create's (no current World after) and the restore's (the
// new World is destroyed, none is current).
Result<World*> restart(WorldHost& host, std::string_view levelName, const WorldOptions& options,
                       SavedLevel* saved);

// A World kept or rebuilt from a snapshot under that name (ASCII case
// ignored); none without error when nothing matches.
Result<World*> resolveWorld(WorldHost& host, std::string_view name);

// Drops every World and snapshot; the host can be used again.
void deinit(WorldHost& host);

} // namespace world
} // namespace qm
