// The engine's generic ways into scripts, each instantiated once per name the
// engine knows when it is built: a hook caller's method per foundation event,
// a trait-bit test per method or mark name, a variable accessor per object
// variable name, and the call of an object method by a fixed name. Every
// instance resolves its name on first use and keeps the answer in statics of
// its own, so later uses compare integers and never texts.
#pragma once

#include "platform/error.h"
#include "script/values/names.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "script/traits/traits.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm {

// A name given as a template argument: hookMethod<"Hero.CanSelect">().
template <size_t Size>
struct HookName {
    char text[Size];
    constexpr HookName(const char (&name)[Size])
    {
        for (size_t i = 0; i < Size; ++i) text[i] = name[i];
    }
    constexpr std::string_view view() const { return {text, Size - 1}; }
};

namespace traits {

// Engine faults: the foundation lacks a name the engine uses. They stop the
// program with "foundation/traits.qms has no method " (or "... no method or
// mark ") and the name.
[[noreturn, gnu::cold]] void noMethod(std::string_view traitDotMethod);
[[noreturn, gnu::cold]] void noBit(std::string_view name);

// The method "Trait.Method" of the traits table, found on first use.
template <HookName Name>
const TraitMethod& hookMethod()
{
    static const TraitMethod* method = nullptr;
    if (!method) [[unlikely]] {
        method = findMethod(Name.view());
        if (!method) noMethod(Name.view());
    }
    return *method;
}

// Whether the object's trait mask has the bit of the method or mark name: a
// clear bit means that no component of the object implements it.
template <HookName Name>
bool bit(const Object& object)
{
    static uint32_t position = 0;
    static bool set = false;
    if (!set) [[unlikely]] {
        const std::optional<uint32_t> found = bitOf(Name.view());
        if (!found) noBit(Name.view());
        position = *found;
        set = true;
    }
    return object.traitMask.test(position);
}

} // namespace traits

// The statics of the variable accessors of one name, which the engine writes
// in lower case. The last index is a hint shared by all objects: objects of
// one class hold their variables in the same order, so a loop over them
// usually finds the name where it was last found.
template <HookName Name>
struct VarAccessor {
    static inline names::NameId id = 0;
    static inline bool set = false;
    static inline uint64_t lastIndex = 0;
    static inline uint64_t hintMisses = 0;  // look-ups the hint did not answer
    // The process's name count when the name was last found not interned:
    // the table only grows, so while the count stays the name stays absent.
    static inline uint32_t absentAtCount = UINT32_MAX;

    static VarSlot* get(const Object& object)
    {
        const auto entries = object.variables.entries();
        if (set && lastIndex < entries.size() && entries[lastIndex].id == id) [[likely]]
            return &entries[lastIndex].value;
        return search(object);
    }

private:
    // Kept out of line so that the hint's test inlines into every caller.
    [[gnu::noinline]] static VarSlot* search(const Object& object)
    {
        if (!set) {
            // A name that no script declared is not interned; asked again
            // once more names are.
            const uint32_t count = names::table().count();
            if (count == absentAtCount) return nullptr;
            const std::optional<names::NameId> found = names::find(Name.view());
            if (!found) {
                absentAtCount = count;
                return nullptr;
            }
            id = *found;
            set = true;
        }
        const auto entries = object.variables.entries();
        if (lastIndex < entries.size() && entries[lastIndex].id == id) return &entries[lastIndex].value;
        ++hintMisses;
        const int32_t position = object.variables.positionOf(id);
        if (position < 0) return nullptr;
        lastIndex = static_cast<uint64_t>(position);
        return &entries[static_cast<uint32_t>(position)].value;
    }
};

// Object.getVar for a name: the object's variable, or none.
template <HookName Name>
VarSlot* getVar(const Object& object)
{
    return VarAccessor<Name>::get(object);
}

// Object.varInt: the variable as an integer (Value::toInt); 0 when missing.
template <HookName Name>
int32_t varInt(const Object& object)
{
    const VarSlot* slot = VarAccessor<Name>::get(object);
    if (!slot) return 0;
    // Most variables hold an int: that case needs no call.
    return slot->value.isInt() ? slot->value.asInt() : slot->value.toInt();
}

// Object.varString: the variable's text when it holds a string; empty
// otherwise, also when missing.
template <HookName Name>
std::string_view varString(const Object& object)
{
    const VarSlot* slot = VarAccessor<Name>::get(object);
    return slot && slot->value.isString() ? slot->value.asString() : std::string_view();
}

// Object.setVarInt: an int variable takes the number, a float variable its
// float; a variable of another declared kind is left as it is. Gives the
// variable, or none when the object has none of that name.
template <HookName Name>
VarSlot* setVarInt(Object& object, int32_t number)
{
    VarSlot* slot = VarAccessor<Name>::get(object);
    if (!slot) return nullptr;
    if (slot->kind == TypeKind::Int) slot->value = Value::ofInt(number);
    else if (slot->kind == TypeKind::Float) slot->value = Value::ofFloat(static_cast<float>(number));
    return slot;
}

// Runtime.callIfExistsC: calls the object's method of that name with no
// arguments when some script defines the name; gives the call's error.
template <HookName Name>
Error callIfExistsC(Runtime& runtime, Object& object)
{
    static names::NameId id = 0;
    static bool set = false;
    if (!set) [[unlikely]] {
        const std::optional<names::NameId> found = names::find(Name.view());
        if (!found) return Error::None;
        id = *found;
        set = true;
    }
    return runtime.callMethod(object, id, Name.view(), {}).error;
}

} // namespace qm

namespace qm::hooks {

// Hero.CanSelect: may the player select this hero? Every handler error but
// running out of memory, and no answer, mean "may".
Result<bool> heroCanSelect(Runtime& runtime, Object& hero);

// Fighter.CanPush: may this fighter be pushed? Handler errors pass up; no
// answer means "may".
Result<bool> fighterCanPush(Runtime& runtime, Object& fighter);

} // namespace qm::hooks
