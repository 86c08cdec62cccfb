#include "core/world_host.h"

namespace qm::world {

void reset(World&) {}

void destroy(World* world) { delete world; }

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
