// Building the World of one level: the provider, the Runtime with its
// natives and hooks, the project's modules under the engine's rules, the
// level's objects, the party, the creation scripts and start events in their
// fixed order, the camera and the level entry. A World comes back whole or
// not at all.
#pragma once

#include "core/world/world.h"
#include "platform/result.h"

#include <memory_resource>
#include <string_view>

namespace qm {

class GameDataBuilder;
class SharedModules;

// Filled by the level loading: the model cache's preload of the objects'
// "mesh" names.
class ModelPreload {
public:
    virtual ~ModelPreload() = default;
    // Loads and keeps the model of the lower-cased name unless the cache
    // holds it; a model that does not load is no error. Errors: OutOfMemory.
    virtual Status preload(std::string_view loweredName) = 0;
};

// What the subsystems above the world model give every new World before
// anything runs in it: the classic layer of its Runtime and their services.
struct WorldLayers {
    void* context = nullptr;
    // Called once the Runtime is set up, before the natives. Errors: OutOfMemory.
    Status (*prepare)(void* context, World& world) = nullptr;
};

// What every World of a game is created with; all of it outlives the Worlds.
struct WorldMaker {
    rules::RulesState* rules = nullptr;
    std::pmr::memory_resource* hostAllocator = std::pmr::get_default_resource();
    // What the World's lists, arenas and Runtime draw on: a WorldMemory keeps
    // the blocks of ended Worlds for the next one.
    std::pmr::memory_resource* worldAllocator = std::pmr::get_default_resource();
    // The project's checked modules, shared by the Worlds; none: each World
    // parses and checks the sources itself.
    SharedModules* modules = nullptr;
    GameDataBuilder* builder = nullptr;  // none: every creation fails with NoSource
    ModelCache* modelCache = nullptr;
    ModelPreload* models = nullptr;
    WorldLayers layers;
};

namespace world {

// The World of the level, installed nowhere. Errors: NoSource without a
// builder, the builder's, NoLevelBlock, UnsupportedResource for a battle
// level, OutOfMemory, and those of the creation scripts and events; on
// every error the half-built World is released with its provider.
Result<World*> create(const WorldMaker& maker, std::string_view levelName, const WorldOptions& options);

} // namespace world
} // namespace qm
