/*
 * Allocates and frees World records, tracks the host's current one and looks up script sources by
 * name. A record comes from the world allocator and goes back to it in destroy, which dropWorld
 * and deinit reach through the host. The Runtime finds sources through a plain function pointer
 * whose context is the World, so the World must stay at its address while that resolver is in use.
 */
#include "core/world_host.h"

#include "loaders/game_data.h"
#include "script/arena.h"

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
    // The record returns to the World's own memory resource, the kind newRecord allocates from.
    std::pmr::polymorphic_allocator<World>(&world->worldAllocator).delete_object(world);
}

void installNameResolver(World& world)
{
    world.runtime.nameResolver.context = &world;
    world.runtime.nameResolver.resolve = [](void* context, std::string_view name) {
        const Result<std::string_view> source = resolveName(*static_cast<World*>(context), name);
        // The callback can't carry an error, so a failed read looks like a missing source.
        return source ? *source : std::string_view();
    };
}

Result<std::string_view> resolveName(World& world, std::string_view name)
{
    if (const auto found = world.generatedSources.find(name); found != world.generatedSources.end())
        return found->second;
    if (!world.provider) return std::string_view();
    std::optional<std::vector<uint8_t>> bytes = world.provider->findOverride(name);
    if (!bytes) {
        QM_TRY_ASSIGN(bytes, world.provider->readScript(name));
    }
    if (!bytes) return std::string_view();
    // The bytes die with this call, so the returned view must point at a copy in the World's
    // arena.
    return arena::copyText(world.stringArena, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

void dropWorld(WorldHost& host)
{
    destroy(host.current);
    // Cleared so that a second drop finds null and does nothing.
    host.current = nullptr;
}

Result<World*> restart(WorldHost&, std::string_view, const WorldOptions&, SavedLevel*) { return Error::NoSource; }

Result<World*> resolveWorld(WorldHost&, std::string_view) { return static_cast<World*>(nullptr); }

void deinit(WorldHost& host) { dropWorld(host); }

} // namespace qm::world
