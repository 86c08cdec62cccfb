#include "core/world_host.h"

#include "loaders/game_data.h"

namespace qm::world {

Result<World*> newRecord(rules::RulesState& rules, std::pmr::memory_resource& hostAllocator,
                         std::pmr::memory_resource& worldAllocator)
{
    return catchOutOfMemory([&]() -> Result<World*> {
        std::pmr::polymorphic_allocator<World> allocator(&worldAllocator);
        return allocator.new_object<World>(rules, hostAllocator, worldAllocator);
    });
}

void reset(World&) {}

void destroy(World* world)
{
    if (!world) return;
    world->ownedProvider.reset();
    std::pmr::polymorphic_allocator<World>(&world->worldAllocator).delete_object(world);
}

void installNameResolver(World& world)
{
    world.runtime.nameResolver.context = &world;
    world.runtime.nameResolver.resolve = [](void* context, std::string_view name) {
        const Result<std::string_view> source = resolveName(*static_cast<World*>(context), name);
        return source ? *source : std::string_view();
    };
}

Result<std::string_view> resolveName(World&, std::string_view) { return std::string_view(); }

void dropWorld(WorldHost& host)
{
    destroy(host.current);
    host.current = nullptr;
}

Result<World*> restart(WorldHost&, std::string_view, const WorldOptions&, SavedLevel*) { return Error::NoSource; }

Result<World*> resolveWorld(WorldHost&, std::string_view) { return static_cast<World*>(nullptr); }

void deinit(WorldHost& host) { dropWorld(host); }

} // namespace qm::world
