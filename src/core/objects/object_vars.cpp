/*
 * Reads and writes script variables for engine code, and works out the names under which rule rows
 * match an object. Helpers that meet a missing variable give a neutral or absent result, or do
 * nothing. ruleKey joins the two halves: it reads the classic id and, under project rules, asks
 * classNames::baseName for the class name. baseName searches the literals of the class's "init"
 * and stores its result in the class, so it needs a mutable one.
 */
#include "core/objects/object_vars.h"

#include "platform/checked.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/values/names.h"

#include <array>

namespace qm::objectVars {

float asFloat(const VarSlot* slot) { return slot ? slot->value.toFloat() : 0.0f; }

float speedScale(const Object& object)
{
    const float scale = asFloat(getVar<"speed_scale">(object));
    // Asking for "above 0" also sends NaN to 1.0, since NaN fails the comparison.
    return scale > 0.0f ? scale : 1.0f;
}

void storeCoordinate(VarSlot* slot, float value)
{
    if (!slot) return;
    // An int-declared slot has to go on holding an int value, so -2.7 is stored as -2.
    if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(checked::truncateLow32(value));
    else slot->value = Value::ofFloat(value);
}

Position position(const Object& object)
{
    return {asFloat(x(object)), asFloat(y(object)), asFloat(z(object))};
}

void setPosition(Object& object, float xValue, float yValue, float zValue)
{
    storeCoordinate(x(object), xValue);
    storeCoordinate(y(object), yValue);
    storeCoordinate(z(object), zValue);
}

std::string_view meshName(const Object& object)
{
    return varString<"mesh">(object);
}

std::string_view areaName(const Object& object) { return varString<"areaname">(object); }

VarSlot* varByName(const Object& object, std::string_view name)
{
    const std::optional<names::NameId> id = names::find(name);
    return id ? object.varById(*id) : nullptr;
}

int32_t intVarByName(const Object& object, std::string_view name)
{
    const VarSlot* slot = varByName(object, name);
    return slot ? slot->value.toInt() : 0;
}

std::optional<bool> explodable(const Object& object, bool engineRules)
{
    if (!engineRules) return std::nullopt;
    const VarSlot* slot = explodableVar(object);
    if (!slot) return std::nullopt;
    return slot->value.toInt() != 0;
}

rules::RowKey ruleKey(Runtime& runtime, Object& object, rules::RulesState& rules)
{
    rules::RowKey key;
    // The signed id is reinterpreted as unsigned: -1 becomes 4294967295.
    key.classicId = static_cast<uint32_t>(classicIdInt(object));
    // Without project rules both names keep their defaults, and baseName is not called, so no
    // classic fall-back is counted.
    if (rules.projectRules()) {
        if (object.cls) key.className = classNames::baseName(runtime, *object.cls, rules);
        key.ownName = object.name;
    }
    return key;
}

} // namespace qm::objectVars

namespace qm::classNames {
namespace {

// The part after the last '/' or '\'.
std::string_view lastComponent(std::string_view path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view withoutExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// A literal that names a classic class file: its stem, else empty.
std::string_view classicStem(std::string_view literal)
{
    static constexpr std::array<std::string_view, 5> kPrefixes = {"cw_", "ca_", "ci_", "ft_", "wp_"};
    // The folders go first, so that a dot in one of them cannot cut the name short:
    // "a.b/ci_bread.x" gives "ci_bread".
    const std::string_view stem = withoutExtension(lastComponent(literal));
    if (stem.size() <= 2) return {};
    for (const std::string_view prefix : kPrefixes)
        if (text::startsWithIgnoreCase(stem, prefix)) return stem;
    return {};
}

std::string_view fromInitLiterals(Runtime& runtime, const Class& cls)
{
    const std::optional<names::NameId> init = names::find("init");
    if (!init) return {};
    const ClassMethod* method = cls.findMethod(*init);
    // Literals are listed only for a method that is not script, and only when the classic compiler
    // has supplied the callback.
    if (!method || method->isScript() || !runtime.classicCompiler.stringLiterals) return {};
    Result<std::span<const std::string_view>> literals =
        runtime.classicCompiler.stringLiterals(runtime.classicCompiler.context, runtime, *method);
    // A failed listing is treated like one without a match, which lets baseName go on to the
    // class's own name.
    if (!literals) return {};
    for (const std::string_view literal : *literals)
        if (const std::string_view stem = classicStem(literal); !stem.empty()) return stem;
    return {};
}

} // namespace

std::string_view baseName(Runtime& runtime, Class& cls, rules::RulesState& rules)
{
    // An empty ruleName means "not worked out yet", so an empty result would be computed and
    // counted again on the next call.
    if (!cls.ruleName.empty()) return cls.ruleName;
    rules.countClassicFallback();
    std::string_view name = fromInitLiterals(runtime, cls);
    if (name.empty()) name = withoutExtension(lastComponent(cls.name));
    cls.ruleName = name;
    return name;
}

bool isCombatLevel(const Class& cls)
{
    for (const Class* current = &cls; current; current = current->parent) {
        const size_t slash = current->name.rfind('/');
        std::string_view last = slash == std::string_view::npos ? current->name : current->name.substr(slash + 1);
        // Unlike withoutExtension, this keeps a dot at position 0 as part of the name.
        if (const size_t dot = last.rfind('.'); dot != std::string_view::npos && dot > 0) last = last.substr(0, dot);
        if (last == "combatlevel") return true;
    }
    return false;
}

} // namespace qm::classNames
