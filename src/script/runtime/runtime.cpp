/*
 * Keeps the tables a script run works from (objects, classes, native functions, name counts) and
 * turns failures into a stored error. Two lifetimes run through it: classArena holds names and
 * classes that must last, while stringArena holds messages and printed text until releaseScratch
 * empties it. Natives are registered under a classic name and, unless classic-only, a script-side
 * name, and lookups try the script side first. Error helpers record file, message and line in
 * lastError and hand back an error code for the caller to return.
 */
#include "script/runtime/runtime.h"

#include "platform/text.h"
#include "script/values/arena.h"
#include "platform/result.h"
#include "script/values/text_writer.h"
#include "script/values/value_ops.h"

#include <cstring>
#include <new>

namespace qm {

namespace {

// Object names up to this length are looked up through the name map with no allocation.
constexpr size_t kNameMapLimit = 256;



} // namespace

// stringArena draws its blocks from the stringBlocks pool, so blocks given back by a release can
// be reused without going to upstream each time. The pool options ask for pooling of blocks up to
// 64 MiB (64 << 20) and leave the chunk size to the library, which is what 0 means.
Runtime::Runtime(std::pmr::memory_resource& upstream)
    : stringBlocks(std::pmr::pool_options{0, size_t{64} << 20}, &upstream), stringArena(&stringBlocks),
      natives(&upstream), nativeScriptNames(&upstream), classArena(&upstream), unmatchedCalls(&classArena),
      missingVariables(&classArena),
      allocator(&upstream), memo(&classArena)
{
}

// Ends the life of all text in stringArena, including results of printed and messages from
// failWith. The error is first moved to lastErrorText_, laid out as file then message: "a.qs" and
// "bad" become "a.qsbad", viewed as 0..4 and 4..7. A second call finds both views already there
// and copies nothing.
void Runtime::releaseScratch()
{
    // lastError's texts may lie in the arena; the engine may still read them.
    const bool fileKept = lastError.file.empty() || lastError.file.data() == lastErrorText_.data();
    const bool messageKept =
        lastError.message.empty() || lastError.message.data() == lastErrorText_.data() + lastError.file.size();
    if (!fileKept || !messageKept) {
        try {
            // The joined text is built apart and swapped in afterwards, because either view may
            // still point into the old lastErrorText_. The views are taken again only after the
            // swap.
            std::string kept = text::cat(lastError.file, lastError.message);
            lastErrorText_.swap(kept);
            lastError.file = std::string_view(lastErrorText_).substr(0, lastError.file.size());
            lastError.message = std::string_view(lastErrorText_).substr(lastError.file.size());
        } catch (const std::bad_alloc&) {
            // Without memory for the copy the texts are dropped, since views into the released
            // arena would dangle; the line number stays.
            lastError.file = {};
            lastError.message = {};
        }
    }
    stringArena.release();
}

// Ignores ASCII case. Both paths give the first registered object when names repeat: the map keeps
// its first entry, and the scan for long names walks in registration order.
Object* Runtime::findObject(std::string_view name) const
{
    if (name.size() <= kNameMapLimit) {
        char lowered[kNameMapLimit];
        for (size_t i = 0; i < name.size(); ++i) lowered[i] = text::asciiLower(name[i]);
        const auto found = objectNames.find(std::string_view(lowered, name.size()));
        return found == objectNames.end() ? nullptr : found->second;
    }
    for (Object* object : objects)
        if (text::equalsIgnoreCase(object->name, name)) return object;
    return nullptr;
}

Status Runtime::registerObject(Object& object)
{
    // The lowered key goes into classArena because the map is handed a view of it, and findObject
    // looks up lowered text.
    QM_TRY_ASSIGN(char* const lowered, arena::allocateArray<char>(classArena, object.name.size()));
    for (size_t i = 0; i < object.name.size(); ++i) lowered[i] = text::asciiLower(object.name[i]);
    return catchOutOfMemory([&]() -> Status {
        objects.push_back(&object);
        objectNames.try_emplace(std::string_view(lowered, object.name.size()), &object);
        return success();
    });
}

Result<Class*> Runtime::makeClass(std::string_view name, Class* parent)
{
    QM_TRY_ASSIGN(Class* const cls, arena::allocateArray<Class>(classArena, 1));
    // The arena hands out raw storage, so the Class must be constructed before its fields are
    // assigned.
    std::construct_at(cls);
    QM_TRY_ASSIGN(cls->name, arena::copyText(classArena, name));
    cls->parent = parent;
    return cls;
}

Status Runtime::registerNative(std::string_view classicName, void* context, NativeFn fn,
                               const NativeDescriptor& descriptor)
{
    QM_TRY_ASSIGN(const names::NameId id, names::intern(classicName));
    // The classic name is a constant text that outlives the runtime: the
    // entry and the script-name map refer to it.
    const std::string_view name = classicName;
    NativeEntry entry{name, context, fn, descriptor};
    static_assert(kMaxArgs == 32, "one mask bit per argument");
    const signature::ParamMasks masks = signature::paramMasks(descriptor.signature);
    entry.objectsAsNames = masks.objectsAsNames;
    entry.boolsAsInts = masks.boolsAsInts;
    entry.answersBool = descriptor.signature.starts_with("bool(");
    // Moves on for replacements as well as new names, because insert_or_assign below overwrites an
    // earlier entry with the same id.
    ++epoch;
    return catchOutOfMemory([&]() -> Status {
        natives.insert_or_assign(id, entry);
        // The first registration of a script-side name keeps it: "path::Delay"
        // stays with ActorDelay when ActorQueueDelay shares its descriptor.
        if (!descriptor.classicOnly())
            nativeScriptNames.try_emplace(descriptor.scriptName.empty() ? name : descriptor.scriptName, id);
        return success();
    });
}

// Tries script-side names, then classic ones. With classic "Foo" registered as "path::Foo",
// looking up "Foo" misses the first map, is found by id, and carries "path::Foo" in refusal. A
// classic-only native leaves refusal empty.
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
    // The id alone is not enough: the spelling must match the registered classic name exactly.
    if (entry == runtime.natives.end() || entry->second.classicName != name) return lookup;
    lookup.found = true;
    lookup.id = *id;
    lookup.signature = entry->second.descriptor.signature;
    lookup.refusal = entry->second.descriptor.classicOnly() ? std::string_view() : entry->second.descriptor.scriptName;
    return lookup;
}

// Stores views, not copies, so the message must stay alive until releaseScratch saves it or
// another error replaces it.
Error Runtime::fail(const CallFrame& frame, std::string_view message)
{
    lastError = ScriptError{frame.file(), message, frame.line};
    return Error::ScriptFault;
}

Error Runtime::failWith(const CallFrame& frame, std::initializer_list<std::string_view> parts)
{
    // If the arena cannot hold the joined text, that error is returned instead of ScriptFault and
    // lastError keeps its earlier content.
    QM_TRY_ASSIGN(const std::string_view message, arena::concat(stringArena, parts));
    return fail(frame, message);
}

Error Runtime::failNoVariable(const CallFrame& frame, std::string_view name)
{
    return failWith(frame, {"no field or host variable ", name});
}

Error Runtime::failIsNot(const CallFrame& frame, std::string_view a, std::string_view b, std::string_view c)
{
    return failWith(frame, {a, ": ", b, " is not ", c});
}

// Formats twice, first to count bytes and then into a buffer of exactly that size. The first
// status can be ignored because the second pass reports its own. The text lasts until
// releaseScratch.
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
    if (const auto found = counts.find(name); found != counts.end()) {
        ++found->second;
        return success();
    }
    // A name may come from a script's text in the scratch arena: the key is
    // a copy that lives as long as the counts.
    QM_TRY_ASSIGN(const std::string_view key, arena::copyText(classArena, name));
    return catchOutOfMemory([&]() -> Status {
        counts.emplace(key, 1);
        return success();
    });
}

// Writes out only on success. A ScriptFault gets a message built from the operands; other errors
// pass through without touching lastError.
Error Runtime::binaryOp(const CallFrame& frame, BinaryOp op, const Value& left, const Value& right, Value& out)
{
    Result<Value> result = applyBinaryOp(op, left, right, frame.classic(), stringArena);
    if (result) {
        out = *result;
        return Error::None;
    }
    if (result.error() != Error::ScriptFault) return result.error();
    QM_TRY_ASSIGN(const std::string_view message, binaryFaultMessage(stringArena, op, left, right));
    return fail(frame, message);
}

Result<FnDecl*> Runtime::compileClassic(ClassMethod& method)
{
    if (method.isScript()) {
        if (method.body) return method.body;
        return Error::NoSuchMethod;
    }
    // A cached body counts only while its generation matches the runtime's; after a change the
    // method is compiled again.
    if (method.body && method.generation == generation) return method.body;
    // Classic class files are compiled by the classic-script compiler; until
    // the world installs one, nothing classic can run.
    if (!classicCompiler.compile) return Error::NoSuchMethod;
    QM_TRY_ASSIGN(const CompiledClassic compiled, classicCompiler.compile(classicCompiler.context, *this, method));
    if (!compiled.function) return Error::NoSuchMethod;
    // A result that may not be cached is marked transient and not stored, so the next call
    // compiles afresh.
    compiled.function->transient = !compiled.cacheable;
    if (compiled.cacheable) {
        method.body = compiled.function;
        method.generation = generation;
    }
    return compiled.function;
}

NativeCallInfo Runtime::nativeCallInfo(names::NameId id) const
{
    // A script function with the same id takes precedence, so the native's details are withheld
    // and the default answer is given.
    if (scriptFunctionIds.contains(id)) return {};
    const auto entry = natives.find(id);
    if (entry == natives.end()) return {};
    const NativeDescriptor& descriptor = entry->second.descriptor;
    return NativeCallInfo{descriptor.signature.starts_with("int(") || descriptor.signature.starts_with("bool("),
                          descriptor.flags[0] != 0, descriptor.replayable()};
}

// Removes the qualifier only if the checker knows it as an enum's: "a::Color::Red" becomes "Red"
// when "a::Color" is known, and otherwise stays whole. The result is a view into the argument.
std::string_view Runtime::stripEnumPrefix(std::string_view text) const
{
    if (text.size() < 2) return text;
    const size_t colons = text.rfind("::");
    if (colons == std::string_view::npos) return text;
    // The checker keeps every "::" suffix of its enums' qualified names in
    // one set, so this is one hashed look-up rather than a walk of its types.
    if (!checker || !checker->isEnumPrefix(text.substr(0, colons))) return text;
    return text.substr(colons + 2);
}

Result<Value> Runtime::eval(CallFrame& frame, const Expr& expr)
{
    Value value;
    QM_TRY(evalInto(frame, expr, value));
    return value;
}

} // namespace qm
