// A World of the items-and-areas fixture level: the classic objects made
// from their class files, the fixture's components ready to attach by name,
// and the test native spawn() making a box's contents (or failing).
#pragma once

#include "core/classes/component_attach.h"
#include "core/schema/block_lookup.h"
#include "core/var_text.h"
#include "creation_world.h"
#include "fixtures/item_area_scripts.h"
#include "script/checker/checker.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qm::testing {

class ItemWorld {
public:
    CreationWorld harness{true};
    World* world = nullptr;

    // With `starving`, spawn() fails as running out of memory does.
    explicit ItemWorld(bool starving = false)
    {
        if (starving) harness.onPrepared = [](World& world) { starve(world); };
        harness.sources({{"items.qms", fixtures::itemAreaComponents()}});
        for (const fixtures::ClassScript& base : fixtures::baseClassScripts())
            harness.level.scripts[base.name] = base.text;
        for (const fixtures::ClassScript& script : fixtures::itemAreaClasses("spawn"))
            harness.level.scripts[script.name] = script.text;
        harness.level.entries = fixtures::itemAreaEntries();
        const Result<World*> made = harness.create("hall");
        EXPECT_TRUE(made) << errorName(made.error()) << "\n" << harness.log;
        world = made.valueOr(nullptr);
    }

    static void starve(World& world)
    {
        static const NativeDescriptor kOneText{"int(string)", "", {0, 0, 0, 0}};
        const auto failing = [](NativeResult& result, void*, Runtime&, Object*, const Value*, uint32_t) {
            result.error = Error::OutOfMemory;
        };
        EXPECT_TRUE(world.runtime.registerNative("spawn", nullptr, failing, kOneText));
    }

    Object& object(std::string_view name)
    {
        Object* found = world->runtime.findObject(name);
        EXPECT_NE(found, nullptr) << name;
        if (!found) std::abort();
        return *found;
    }

    // Attaches the fixture's component of that name to the object.
    Object* attach(std::string_view host, std::string_view component)
    {
        const Checker* checker = blocks::checkerOf(world->runtime);
        EXPECT_NE(checker, nullptr) << harness.log;
        if (!checker) return nullptr;
        for (const Module* module : checker->modules)
            for (const Decl& decl : module->decls)
                for (const ComponentDecl* declared : decl.components)
                    if (declared->name == component) {
                        const Result<Object*> made = world::attachComponent(*world, object(host), *declared, {});
                        EXPECT_TRUE(made) << component;
                        return made.valueOr(nullptr);
                    }
        ADD_FAILURE() << "no component " << component;
        return nullptr;
    }

    // A variable of the object, printed ("missing" without it).
    std::string var(std::string_view name, std::string_view variable) { return varText(object(name), variable); }
    // A variable of the object's first component, printed.
    std::string componentVar(std::string_view name, std::string_view variable)
    {
        const Object& host = object(name);
        return host.components.empty() ? "no component" : varText(*host.components[0], variable);
    }
};

} // namespace qm::testing
