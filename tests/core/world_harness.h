// A World for the world model's tests: classes made with declared variables,
// objects made through createObject with a host of a chosen kind, rule rows
// published into the World's rules, and a stand-in for the classic layer
// (classes of class files, engine field names, string literals of "init").
#pragma once

#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "rules/lookups/rules_state.h"
#include "script/values/names.h"

#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace qm::testing {

struct Declared {
    std::string_view name;
    TypeKind kind = TypeKind::Other;
};

class WorldHarness {
public:
    rules::RulesState rules;
    World world{rules, *std::pmr::get_default_resource(), *std::pmr::get_default_resource()};

    WorldHarness()
    {
        world.runtime.classicCompiler.context = this;
        world.runtime.classicCompiler.classicClass = &WorldHarness::classicClass;
        world.runtime.classicCompiler.engineFieldName = &WorldHarness::engineFieldName;
        world.runtime.classicCompiler.stringLiterals = &WorldHarness::stringLiterals;
    }

    Class* makeClass(std::string_view name, std::initializer_list<Declared> declared = {}, Class* parent = nullptr)
    {
        Class* cls = *world.runtime.makeClass(name, parent);
        for (const Declared& one : declared)
            (void)cls->declarations.push(world.runtime.worldArena(), ClassDeclaration{one.name, one.kind});
        return cls;
    }

    // An object with a default host of the kind; `fill` adjusts the host first.
    Object* make(std::string_view name, HostKind kind, Class* cls = nullptr,
                 const std::function<void(ClassRecord&)>& fill = {})
    {
        ClassRecord record;
        record.initForExtension("");
        record.kind = kind;
        if (fill) fill(record);
        return *world::createObject(world, name, cls ? cls : makeClass(name), record);
    }

    // Gives the class's "init" a classic method whose string literals are these.
    void setInitLiterals(Class& cls, std::vector<std::string> literals)
    {
        literals_.push_back(std::move(literals));
        std::vector<std::string_view>& views = literalViews_.emplace_back();
        for (const std::string& literal : literals_.back()) views.push_back(literal);
        auto* method = static_cast<ClassMethod*>(
            world.runtime.worldArena().allocate(sizeof(ClassMethod), alignof(ClassMethod)));
        std::construct_at(method);
        method->source = &source_;
        method->owner = &cls;
        method->name = "init";
        (void)cls.methods.insert(world.runtime.worldArena(), *names::intern("init"), method);
        methodLiterals_[method] = &views;
    }

    // The classic class of a path (none: out of memory); a path without one
    // fails to parse, as the classic layer reports it.
    std::map<std::string, Class*, std::less<>> classFiles;
    // Classic variable names and the engine names they stand for.
    static inline std::map<std::string, std::string, std::less<>> engineNames;

    void publish(std::vector<rows::ValueRow> values, std::vector<rows::CampaignRow> campaigns)
    {
        values_ = std::move(values);
        campaigns_ = std::move(campaigns);
        rows::RowTables tables;
        tables.lists[static_cast<size_t>(rows::LookupSlot::Value)] = {
            reinterpret_cast<const std::byte*>(values_.data()), static_cast<uint32_t>(values_.size())};
        tables.lists[static_cast<size_t>(rows::LookupSlot::Campaign)] = {
            reinterpret_cast<const std::byte*>(campaigns_.data()), static_cast<uint32_t>(campaigns_.size())};
        (void)rules.publishLookup(tables);
    }

private:
    static Result<Class*> classicClass(void* context, Runtime& runtime, std::string_view fileName)
    {
        auto& self = *static_cast<WorldHarness*>(context);
        if (const auto found = self.classFiles.find(fileName); found != self.classFiles.end()) {
            if (!found->second) return Error::OutOfMemory;
            return found->second;
        }
        runtime.loadError = ScriptError{"cw_broken.ftr", "unexpected token", 3};
        return Error::ParseError;
    }

    static std::string_view engineFieldName(uint8_t, bool, std::string_view name)
    {
        const auto found = engineNames.find(name);
        return found == engineNames.end() ? name : std::string_view(found->second);
    }

    static Result<std::span<const std::string_view>> stringLiterals(void* context, Runtime&, const ClassMethod& method)
    {
        auto& self = *static_cast<WorldHarness*>(context);
        const auto found = self.methodLiterals_.find(&method);
        if (found == self.methodLiterals_.end()) return std::span<const std::string_view>();
        return std::span<const std::string_view>(*found->second);
    }

    ClassicSource source_{"init", nullptr, "stand-in"};
    std::deque<std::vector<std::string>> literals_;
    std::deque<std::vector<std::string_view>> literalViews_;
    std::map<const ClassMethod*, const std::vector<std::string_view>*> methodLiterals_;
    std::vector<rows::ValueRow> values_;
    std::vector<rows::CampaignRow> campaigns_;
};

} // namespace qm::testing
