/*
 * Creates world objects in two stages: a host is copied into the World's pool, then an object is
 * built around it, given its variables and registered. The three create functions differ in where
 * the host's data comes from and share objectOfHost, which takes over the host and frees it on
 * failure. The host trait is picked last, from the host's kind and state. Building from a class
 * file adds the class lookup in front and treats most failures as no object, not as an error.
 */
#include "core/classes/world_objects.h"

#include "core/world/battle_level.h"
#include "core/objects/object_vars.h"
#include "core/world/world.h"
#include "platform/log.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/runtime.h"
#include "script/traits/traits.h"

#include <memory>
#include <string>

namespace qm::world {
namespace {

// Names up to this length are lower-cased on the stack; longer ones take arena memory.
constexpr size_t kNameBuffer = 128;

// The caller has to hand the new host to objectOfHost, which either links it to an object or gives
// its memory back.
Result<Host*> copyHost(World& world, const ClassRecord& hostTemplate)
{
    return catchOutOfMemory([&]() -> Result<Host*> {
        void* const storage = world.hostPool.allocate(sizeof(Host), alignof(Host));
        return std::construct_at(static_cast<Host*>(storage), hostTemplate);
    });
}

// The object around a host already made; the host is freed when the object
// cannot be made.
Result<Object*> objectOfHost(World& world, std::string_view name, Class* cls, Host* host)
{
    Runtime& runtime = world.runtime;
    // The steps that can fail run inside one lambda, so the host is freed in a single place
    // whichever of them fails.
    auto made = [&]() -> Result<Object*> {
        QM_TRY_ASSIGN(Object* const object, Object::make(runtime.worldArena(), name, cls));
        if (cls) QM_TRY(initObjectVars(runtime, *object, *cls));
        // Registering comes after the variables, so an object whose variables could not be set up
        // does not get into the objects list.
        QM_TRY(runtime.registerObject(*object));
        return object;
    }();
    if (!made) {
        world.hostPool.deallocate(host, sizeof(Host), alignof(Host));
        return made.error();
    }
    Object* const object = *made;
    // The host must be linked before the trait is looked up, because findHostTrait reads the
    // object's host.
    object->host = host;
    object->hostTrait = findHostTrait(*object);
    return object;
}

// The base name of a class file path: without leading and trailing '/', its
// last '/' component.
std::string_view baseOf(std::string_view path)
{
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void warnUnbuildable(std::string_view path, const ScriptError& error, Error code)
{
    std::string line(path);
    line += ": ";
    line += error.text();
    line += " (";
    line += errorName(code);
    line += ")";
    log::warn(line);
}

} // namespace

Value zeroValue(TypeKind kind)
{
    switch (kind) {
    case TypeKind::Int: return Value::ofInt(0);
    case TypeKind::Float: return Value::ofFloat(0.0f);
    case TypeKind::String:
    case TypeKind::Object: return Value::ofString({});  // an object variable holds a name until a reference
    case TypeKind::Bool: return Value::ofBool(false);
    case TypeKind::Other: break;
    }
    return Value();
}

Status initObjectVars(Runtime& runtime, Object& object, const Class& cls)
{
    for (const ClassDeclaration& declared : cls.declarations) {
        const VarSlot zero{zeroValue(declared.kind), declared.kind};
        // A declaration with a valid field id is stored under it directly and skips the renaming
        // and lower-casing.
        if (declared.fieldIdValid) {
            QM_TRY(object.variables.insert(runtime.worldArena(), declared.fieldId, zero));
            continue;
        }
        std::string_view name = declared.name;
        // The hook is optional; without it the declared name is used. It runs before lower-casing,
        // so the name it returns is lower-cased as well.
        if (runtime.classicCompiler.engineFieldName)
            name = runtime.classicCompiler.engineFieldName(cls.classicKind, cls.hasClassicKind, name);
        char buffer[kNameBuffer];
        char* lowered = buffer;
        if (name.size() > kNameBuffer) {
            QM_TRY_ASSIGN(lowered, arena::allocateArray<char>(runtime.worldArena(), name.size()));
        }
        for (size_t i = 0; i < name.size(); ++i) lowered[i] = text::asciiLower(name[i]);
        QM_TRY(object.putVar(runtime.worldArena(), std::string_view(lowered, name.size()), zero));
    }
    return success();
}

std::string_view hostKindName(const Object& object)
{
    if (!object.host) return {};
    switch (object.host->kind) {
    case HostKind::Level: return battleLevel::isCombatLevelObject(&object) ? "battle" : "level";
    case HostKind::Anim: return "anim";
    case HostKind::ActiveAnim: return "active_anim";
    case HostKind::Area: return "area";
    case HostKind::Item: return "item";
    case HostKind::Actor:
        // The low bit is tested before the walk range, so an obstacle that has a walk range is
        // still an "obstacle".
        if (object.host->obstacle & 1) return "obstacle";
        return objectVars::walkRange(object) ? "fighter" : "actor";
    case HostKind::Weapon: return "weapon";
    case HostKind::Ambient:
    // Both kinds fall through to the general word "object". The empty word is kept for an object
    // without a host.
    case HostKind::Other: break;
    }
    return "object";
}

const Trait* findHostTrait(const Object& object)
{
    const std::string_view word = hostKindName(object);
    return word.empty() ? nullptr : traits::findHostKind(word);
}

Result<Object*> createObject(World& world, std::string_view name, Class* cls, const ClassRecord& hostTemplate)
{
    QM_TRY_ASSIGN(Host* const host, copyHost(world, hostTemplate));
    return objectOfHost(world, name, cls, host);
}

Result<Object*> createObjectOfKind(World& world, std::string_view name, Class* cls, std::string_view extension)
{
    QM_TRY_ASSIGN(Host* const host, copyHost(world, Host::blank()));
    // Extension and class file mark are set before the object is built, so the host is complete
    // when its trait is picked.
    host->setExtension(extension);
    host->fromClassFile = 1;
    return objectOfHost(world, name, cls, host);
}

// A null object in a successful result means there was nothing to make, so callers must test the
// pointer as well as the result.
Result<Object*> createObjectFromFile(World& world, std::string_view path)
{
    const std::string_view base = baseOf(path);
    const size_t dot = base.rfind('.');
    if (dot == std::string_view::npos) return nullptr;
    // The extension keeps its dot and starts at the last one: "a.b.x" gives ".x".
    const std::string_view extension = base.substr(dot);
    if (classRecord::kindOfExtension(extension) == classRecord::kUnknownClassicKind) return nullptr;

    // A class file that does not build leaves its error in the load error
    // (lastError belongs to script faults of calls); a missing file leaves
    // none, so no earlier load's error may stand in for it.
    world.runtime.loadError = {};
    Result<Class*> cls = world.runtime.classicClass(path);
    if (!cls) {
        // Running out of memory goes to the caller; any other failure becomes a warning and no
        // object.
        if (cls.error() == Error::OutOfMemory) return Error::OutOfMemory;
        warnUnbuildable(path, world.runtime.loadError, cls.error());
        return nullptr;
    }
    // The whole path up to the extension: the folders stay in the name.
    const auto nameLength = static_cast<size_t>(extension.data() - path.data());
    // The length is a pointer difference, valid because the extension is a view into the same
    // path. For "/yard/gate.x" it is 10, which gives the name "/yard/gate".
    QM_TRY_ASSIGN(Object* const object, createObjectOfKind(world, path.substr(0, nameLength), *cls, extension));
    // Each level object made here replaces the one before as the current level.
    if (object->host->kind == HostKind::Level) world.currentLevel = object;
    return object;
}

} // namespace qm::world
