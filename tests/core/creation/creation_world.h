// Worlds created over a level held in memory, with the classic layer and the
// scene loader of the level module, and two test natives every World gets:
// rec("what") notes "<caller> what" in the order scripts call it, and
// spawn("path") makes the object of a classic class file at once.
#pragma once

#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/classes/world_objects.h"
#include "fixtures/counting_resource.h"
#include "fixtures/memory_game_data.h"
#include "level/sim/world_layers.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

class CreationWorld {
public:
    fixtures::MemoryLevel level;
    fixtures::MemoryBuilder builder{level};
    rules::RulesState rules;
    fixtures::CountingResource memory;
    std::vector<std::string> lines;  // what rec() noted
    std::string log;                 // the lines logged while the last World was created
    // Called at the end of the layers' preparation, just before the natives.
    std::function<void(World&)> onPrepared;
    // The class files parsed for every World made here; none: each parses its own.
    classic::SharedFiles* sharedFiles = nullptr;

    explicit CreationWorld(bool engineRules = false) { rules.setProjectRules(engineRules); }
    ~CreationWorld()
    {
        for (World* world : worlds_) world::destroy(world);
    }

    WorldMaker maker()
    {
        WorldMaker made;
        made.rules = &rules;
        made.worldAllocator = &memory;
        made.builder = &builder;
        made.layers = {this, &CreationWorld::prepare};
        return made;
    }

    Result<World*> create(std::string_view levelName = "town", const WorldOptions& options = {})
    {
        return create(maker(), levelName, options);
    }
    Result<World*> create(const WorldMaker& with, std::string_view levelName, const WorldOptions& options = {})
    {
        log::Capture capture;
        Result<World*> made = world::create(with, levelName, options);
        log = capture.text();
        if (made) worlds_.push_back(*made);
        return made;
    }

    // Ends a World made here before the harness does.
    void destroy(World* world)
    {
        std::erase(worlds_, world);
        world::destroy(world);
    }

    // The project's sources, for creations under the engine's rules.
    void sources(std::vector<std::pair<std::string, std::string>> named)
    {
        sources_ = std::move(named);
        std::vector<rules::Source> list;
        for (const auto& [name, text] : sources_) list.push_back({name, text});
        rules.setScripts(std::move(list));
    }

    // The lines noted, joined by "; ".
    std::string noted() const
    {
        std::string out;
        for (const std::string& line : lines) out += (out.empty() ? "" : "; ") + line;
        return out;
    }

    // The names of the World's objects in creation order, joined by blanks.
    static std::string names(const World& world)
    {
        std::string out;
        for (const Object* object : world.runtime.objects) out += (out.empty() ? "" : " ") + std::string(object->name);
        return out;
    }

private:
    static Status prepare(void* context, World& world)
    {
        auto& self = *static_cast<CreationWorld*>(context);
        const WorldLayers layers = level::worldLayers(self.sharedFiles);
        QM_TRY(layers.prepare(layers.context, world));
        static const NativeDescriptor kOneText{"int(string)", "", {0, 0, 0, 0}};
        QM_TRY(world.runtime.registerNative("rec", &self, &CreationWorld::rec, kOneText));
        QM_TRY(world.runtime.registerNative("spawn", &world, &CreationWorld::spawn, kOneText));
        if (self.onPrepared) self.onPrepared(world);
        return success();
    }

    static void rec(NativeResult& result, void* context, Runtime&, Object* caller, const Value* args, uint32_t count)
    {
        auto& self = *static_cast<CreationWorld*>(context);
        std::string line = caller ? std::string(caller->name) : "-";
        if (count > 0 && args[0].isString()) line += " " + std::string(args[0].asString());
        self.lines.push_back(line);
        result.value = Value::ofInt(0);
    }

    static void spawn(NativeResult& result, void* context, Runtime&, Object*, const Value* args, uint32_t count)
    {
        result.value = Value::ofInt(0);
        if (count == 0 || !args[0].isString()) return;
        const Result<Object*> made = world::createObjectFromFile(*static_cast<World*>(context), args[0].asString());
        if (!made) result.error = made.error();
    }

    std::vector<std::pair<std::string, std::string>> sources_;
    std::vector<World*> worlds_;
};

} // namespace qm::testing
