/*
 * Keeps the state that running scripts share: the tables in which objects and natives are
 * registered and found, and the record of the last script error. Names are stored in classArena,
 * while messages and printed values are built in stringArena. Objects are found by lower-cased
 * name, natives by script name first and classic name second. The fail helpers all end in fail,
 * which fills lastError and returns ScriptFault; a failed allocation on the way returns its own
 * error instead.
 */
#include "script/runtime.h"

#include "platform/text.h"
#include "script/arena.h"
#include "script/text_writer.h"
#include "script/value_ops.h"

#include <cstring>
#include <new>

namespace qm {

namespace {

// Object names up to this length are looked up through the name map with no allocation.
constexpr size_t nameMapLimit = 256;

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

} // namespace

// stringArena takes its memory through stringBlocks, so stringBlocks must be constructed first and
// destroyed last. In the pool options, 0 leaves the blocks per chunk to the library, and the
// second value asks for pooling of blocks up to 64 MiB, which the library may adjust.
Runtime::Runtime(std::pmr::memory_resource& upstream)
    : stringBlocks(std::pmr::pool_options{0, size_t{64} << 20}, &upstream), stringArena(&stringBlocks),
      classArena(&upstream), unmatchedCalls(&classArena), missingVariables(&classArena),
      allocator(&upstream)
{
}

// A name of up to 256 bytes is lowered on the stack and looked up in the map; a longer one is
// compared with each object in turn. Both ways give the object registered first when names differ
// only in case. Returns null when nothing matches.
Object* Runtime::findObject(std::string_view name) const
{
    if (name.size() <= nameMapLimit) {
        char lowered[nameMapLimit];
        for (size_t i = 0; i < name.size(); ++i) lowered[i] = lowerAscii(name[i]);
        const auto found = objectNames.find(std::string_view(lowered, name.size()));
        return found == objectNames.end() ? nullptr : found->second;
    }
    for (Object* object : objects)
        if (equalIgnoringCase(object->name, name)) return object;
    return nullptr;
}

Status Runtime::registerObject(Object& object)
{
    QM_TRY_ASSIGN(char* const lowered, arena::allocateArray<char>(classArena, object.name.size()));
    for (size_t i = 0; i < object.name.size(); ++i) lowered[i] = lowerAscii(object.name[i]);
    try {
        objects.push_back(&object);
        // try_emplace keeps an existing entry, so a second object of the same name joins `objects`
        // but does not replace the first in the map.
        objectNames.try_emplace(std::string_view(lowered, object.name.size()), &object);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return success();
}

Result<Class*> Runtime::makeClass(std::string_view name, Class* parent)
{
    QM_TRY_ASSIGN(Class* const cls, arena::allocateArray<Class>(classArena, 1));
    // The arena hands out raw storage, so the Class has to be constructed before its fields are
    // assigned.
    std::construct_at(cls);
    QM_TRY_ASSIGN(cls->name, arena::copyText(classArena, name));
    cls->parent = parent;
    return cls;
}

// The interned id ignores case, so registering a classic name again in another case replaces the
// earlier entry. A classic-only native gets no script name; an empty scriptName means that the
// classic spelling serves as one.
Status Runtime::registerNative(std::string_view classicName, void* context, NativeFn fn,
                               const NativeDescriptor& descriptor)
{
    QM_TRY_ASSIGN(const names::NameId id, names::intern(classicName));
    QM_TRY_ASSIGN(const std::string_view name, arena::copyText(classArena, classicName));
    try {
        natives.insert_or_assign(id, NativeEntry{name, context, fn, descriptor});
        if (!descriptor.classicOnly())
            nativeScriptNames.insert_or_assign(descriptor.scriptName.empty() ? name : descriptor.scriptName, id);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return success();
}

NativeLookup natives::lookupByName(const Runtime& runtime, std::string_view name)
{
    NativeLookup lookup;
    if (const auto named = runtime.nativeScriptNames.find(name); named != runtime.nativeScriptNames.end()) {
        lookup.found = true;
        lookup.id = named->second;
        if (const auto entry = runtime.natives.find(named->second); entry != runtime.natives.end())
            lookup.signature = entry->second.descriptor.signature;
        return lookup;
    }
    const std::optional<names::NameId> id = names::find(name);
    if (!id) return lookup;
    const auto entry = runtime.natives.find(*id);
    // The id was found in any case, but the spelling must match exactly. With classic name "Foo"
    // and script name "bar", "Foo" is found here with refusal set to "bar", while "foo" is not
    // found.
    if (entry == runtime.natives.end() || entry->second.classicName != name) return lookup;
    lookup.found = true;
    lookup.id = *id;
    lookup.signature = entry->second.descriptor.signature;
    lookup.refusal = entry->second.descriptor.classicOnly() ? std::string_view() : entry->second.descriptor.scriptName;
    return lookup;
}

Error Runtime::fail(const CallFrame& frame, std::string_view message)
{
    lastError = ScriptError{frame.file(), message, frame.line};
    return Error::ScriptFault;
}

// If the parts cannot be joined, the allocation error is returned and lastError stays as it was.
Error Runtime::failWith(const CallFrame& frame, std::initializer_list<std::string_view> parts)
{
    const Result<std::string_view> message = arena::concat(stringArena, parts);
    if (!message) return message.error();
    return fail(frame, *message);
}

Error Runtime::failNoVariable(const CallFrame& frame, std::string_view name)
{
    return failWith(frame, {"no field or host variable ", name});
}

Error Runtime::failIsNot(const CallFrame& frame, std::string_view a, std::string_view b, std::string_view c)
{
    return failWith(frame, {a, ": ", b, " is not ", c});
}

// Formats twice: once to count the bytes, then into a buffer of exactly that size. The value must
// therefore format the same both times. The first status can be ignored because the second pass
// reports a failure.
Result<std::string_view> Runtime::printed(const Value& value)
{
    CountingWriter counter;
    (void)value.format(counter);
    QM_TRY_ASSIGN(char* const bytes, arena::allocateArray<char>(stringArena, counter.count()));
    BufferWriter out({bytes, counter.count()});
    QM_TRY(value.format(out));
    return out.text();
}

Status Runtime::countName(NameCounts& counts, std::string_view name)
{
    try {
        ++counts[name];
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    return success();
}

// `out` is assigned only on success, after the result is complete, so it may be the same object as
// an operand. Only a ScriptFault gets a message in lastError; other errors pass through unchanged.
Error Runtime::binaryOp(const CallFrame& frame, BinaryOp op, const Value& left, const Value& right, Value& out)
{
    Result<Value> result = applyBinaryOp(op, left, right, frame.classic(), stringArena);
    if (result) {
        out = *result;
        return Error::None;
    }
    if (result.error() != Error::ScriptFault) return result.error();
    const Result<std::string_view> message = binaryFaultMessage(stringArena, op, left, right);
    if (!message) return message.error();
    return fail(frame, *message);
}

// A script method's body is accepted in any generation, a classic one only if it was cached in the
// current generation.
Result<FnDecl*> Runtime::compileClassic(ClassMethod& method)
{
    // Classic class files are compiled by the classic-script compiler, which
    // caches its function in the method; until one is there nothing can run.
    if (method.body && (method.isScript() || method.generation == generation)) return method.body;
    return Error::NoSuchMethod;
}

// Wraps evalInto for callers that want a Result; whatever it left in `value` is dropped on an
// error.
Result<Value> Runtime::eval(CallFrame& frame, const Expr& expr)
{
    Value value;
    const Error error = evalInto(frame, expr, value);
    if (error != Error::None) return error;
    return value;
}

} // namespace qm
