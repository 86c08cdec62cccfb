// A World created over project sources (no level block), for the tests of
// objects made from data blocks: blocks found by key, objects made from
// them, variables shown as printed values, and rule rows of the lookups.
#pragma once

#include "core/schema/block_lookup.h"
#include "core/classes/block_objects.h"
#include "core/world/world.h"
#include "core/creation/world_create.h"
#include "core/creation/world_host.h"
#include "core/creation/world_modules.h"
#include "fixtures/memory_game_data.h"
#include "parsed_sources.h"
#include "var_text.h"
#include "platform/log.h"
#include "rules/lookups/rules_state.h"
#include "script/checker/checker.h"
#include "script/values/text_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

struct BlockWorldOptions {
    bool engineRules = true;
    std::string_view levelName = {};
    // Runs on the World before its natives are registered and its sources
    // checked (stand-in natives to bind, ...).
    std::function<void(World&)> beforeCheck = {};
};

class BlockWorld {
public:
    // The sources are the project's; under the classic rules they are checked
    // without the engine's class schema, so that blocks it would refuse can
    // be made.
    explicit BlockWorld(std::vector<NamedSource> sources, BlockWorldOptions options = {})
        : sources_(std::move(sources)), options_(options)
    {
    }
    // A list written in the call (see ParsedSources).
    explicit BlockWorld(std::initializer_list<NamedSource> sources, BlockWorldOptions options = {})
        : BlockWorld(std::vector<NamedSource>(sources), std::move(options))
    {
    }
    ~BlockWorld() { world::destroy(&world); }
    BlockWorld(const BlockWorld&) = delete;
    BlockWorld& operator=(const BlockWorld&) = delete;

    // Publishes Action and WeaponClass rows into the lookup tables.
    void publish(std::vector<rows::ActionRow> actions, std::vector<rows::WeaponClassRow> classes)
    {
        actions_ = std::move(actions);
        classes_ = std::move(classes);
        rows::RowTables tables;
        tables.lists[static_cast<size_t>(rows::ActionRow::kSlot)] = {
            reinterpret_cast<const std::byte*>(actions_.data()), static_cast<uint32_t>(actions_.size())};
        tables.lists[static_cast<size_t>(rows::WeaponClassRow::kSlot)] = {
            reinterpret_cast<const std::byte*>(classes_.data()), static_cast<uint32_t>(classes_.size())};
        (void)rules.publishLookup(tables);
    }

    // The top-level block "<kind> <qualified name>".
    core::BlockRef block(std::string_view key) const
    {
        const std::optional<core::BlockRef> found = blocks::findExactKey(*checker, key);
        EXPECT_TRUE(found.has_value()) << key << "\n" << checkLog;
        return found.value_or(core::BlockRef{});
    }

    // The object of the block (NotFound without such a block).
    Result<Object*> make(std::string_view key, std::string_view name = {})
    {
        const core::BlockRef ref = block(key);
        if (!ref.block) return Error::NotFound;
        return world::createFromBlock(world, ref, {}, name, nullptr);
    }

    Object* made(std::string_view key, std::string_view name = {})
    {
        Result<Object*> object = make(key, name);
        EXPECT_TRUE(object.ok()) << key << ": " << errorName(object.error());
        return object.valueOr(nullptr);
    }

    // The registered project modules, in order.
    std::vector<Module*> modules() const
    {
        std::vector<Module*> list;
        for (Module* module : checker->modules)
            if (!module->foundation) list.push_back(module);
        return list;
    }

    // The variable printed, or "missing".
    static std::string var(const Object& object, std::string_view name) { return varText(object, name); }

    // One case of a table: the object of the block, a variable and its printed value.
    struct VarCase {
        std::string_view name;
        std::string_view key;
        std::string_view variable;
        std::string_view expected;
    };
    void expectVars(std::span<const VarCase> cases)
    {
        for (const VarCase& c : cases) {
            const Object* object = made(c.key);
            ASSERT_NE(object, nullptr) << c.name;
            EXPECT_EQ(var(*object, c.variable), c.expected) << c.name;
        }
    }

private:
    std::vector<NamedSource> sources_;
    BlockWorldOptions options_;
    fixtures::MemoryLevel level_;
    fixtures::MemoryBuilder builder_{level_};

    World& create()
    {
        std::vector<rules::Source> list;
        for (const NamedSource& source : sources_) list.push_back({source.name, source.text});
        rules.setScripts(std::move(list));
        rules.setProjectRules(options_.engineRules);
        WorldMaker maker;
        maker.rules = &rules;
        maker.builder = &builder_;
        if (options_.beforeCheck) maker.layers = {this, &BlockWorld::prepare};
        log::Capture capture;
        Result<World*> made = world::create(maker, options_.levelName, {});
        if (!made) {
            ADD_FAILURE() << errorName(made.error()) << "\n" << capture.text();
            std::abort();
        }
        // A classic World loads no modules: they are loaded as creation
        // loads them, the engine's class schema left out of the check.
        if (!options_.engineRules) {
            EXPECT_TRUE(world::loadModules(**made));
        }
        checkLog = capture.text();
        return **made;
    }

    static Status prepare(void* context, World& world)
    {
        static_cast<BlockWorld*>(context)->options_.beforeCheck(world);
        return success();
    }

public:
    rules::RulesState rules;
    std::string checkLog;  // the warnings of dropped modules
    World& world = create();
    const Checker* checker = blocks::checkerOf(world.runtime);

private:
    std::vector<rows::ActionRow> actions_;
    std::vector<rows::WeaponClassRow> classes_;
};

} // namespace qm::testing
