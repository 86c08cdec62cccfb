/*
 * Makes live objects out of data blocks, either from a block at hand or from a classic class path
 * that has to be resolved to one. These ways meet in createFromBlock, which builds a class and an
 * object and then fills it through the look and the archetype chain. createChildren does the same
 * for nested blocks, with collectNested first merging those of the archetypes with the block's
 * own. Schema classes and their variables are built once and shared through the runtime and the
 * World. The World's levelNameOverride is set just while an object is made from a "level/name"
 * path, and className reads it.
 */
#include "core/classes/block_objects.h"

#include "core/schema/block_lookup.h"
#include "core/classes/class_chain.h"
#include "core/classes/class_loading.h"
#include "core/classes/looks.h"
#include "core/objects/object_vars.h"
#include "core/schema/schema.h"
#include "core/world/world.h"
#include "core/classes/world_objects.h"
#include "platform/log.h"
#include "platform/text.h"
#include "rules/lookups/rules_state.h"
#include "script/values/arena.h"
#include "script/checker/checker.h"

#include <unordered_map>

namespace qm::world {
namespace {

// Has to hold the lowered class name and, in the second buffer, that name with the three
// characters of "qm:" before it.
constexpr size_t kSchemaKeyBuffer = 64;
// Up to and including 16 blocks the plain search is used; the index starts with the 17th.
constexpr size_t kNestedIndexFrom = 16;

// Both views borrow from the blocks, so a key is good only as long as those are.
struct NestedKey {
    std::string_view kind;
    std::string_view name;
    bool operator==(const NestedKey&) const = default;
};

// The factor keeps kind and name from being interchangeable, which a plain sum would make them.
struct NestedKeyHash {
    size_t operator()(const NestedKey& key) const
    {
        const std::hash<std::string_view> hash;
        return hash(key.kind) * 31 + hash(key.name);
    }
};

// None means that blocks of this kind make no object, which create turns into a warning.
std::optional<std::string_view> extensionOfKind(std::string_view kind)
{
    for (const KindExtension& row : kKindExtensions)
        if (row.kind == kind) return row.extension;
    return std::nullopt;
}

// Without a module path the view is the block's own name; otherwise the joined text lives in the
// World's arena.
Result<std::string_view> qualifiedName(Runtime& runtime, const core::BlockRef& ref)
{
    if (ref.decl->modulePath.empty()) return ref.block->name;
    return names::joinColons(runtime.worldArena(), ref.decl->modulePath, ref.block->name);
}

// The name rule rows know the object's class by.
Result<std::string_view> className(World& world, const core::BlockRef& ref, const std::optional<core::BlockRef>& archetype)
{
    // An object with an archetype goes by the name of its direct archetype, not by its own.
    if (archetype) return qualifiedName(world.runtime, *archetype);
    const std::string_view level = world.levelNameOverride.empty() ? world.levelName : world.levelNameOverride;
    // A block outside any module is known by its level: "guard" in level "town" becomes
    // "town/guard". The override goes before the current level's name.
    if (ref.decl->modulePath.empty() && !level.empty())
        return names::joinSlash(world.runtime.worldArena(), level, ref.block->name);
    return qualifiedName(world.runtime, ref);
}

// The class's variables with their interned names and zero values, and
// their index, made once per World: most objects of a level share a handful
// of classes. Objects copy the values and borrow the index.
Result<const VarMap*> schemaVariables(World& world, const SchemaClass& schemaClass)
{
    if (const auto found = world.schemaVariables.find(&schemaClass); found != world.schemaVariables.end())
        return found->second;
    // Two memories on purpose: the prepared map is kept for later objects and lives in the World's
    // arena, while the list of fields is needed only during this call and goes with `scratch`.
    std::pmr::memory_resource& arena = world.runtime.worldArena();
    std::pmr::monotonic_buffer_resource scratch;
    QM_TRY_ASSIGN(const std::pmr::vector<SchemaField> fields, schema::variableFields(schemaClass, scratch));
    QM_TRY_ASSIGN(VarMap::Entry* const entries, arena::allocateArray<VarMap::Entry>(arena, fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        const auto kind = static_cast<TypeKind>(fields[i].type);
        QM_TRY_ASSIGN(const names::NameId id, names::intern(fields[i].name));
        std::construct_at(entries + i, VarMap::Entry{id, VarSlot{zeroValue(kind), kind}});
    }
    QM_TRY_ASSIGN(VarMap* const made, arena::allocateArray<VarMap>(arena, 1));
    std::construct_at(made);
    QM_TRY(made->insertAll(arena, std::span<const VarMap::Entry>(entries, fields.size())));
    // Entered only once it is complete, so a failure above leaves no half-built map for the next
    // object to find.
    world.schemaVariables.emplace(&schemaClass, made);
    return made;
}

Status declareSchemaVariables(World& world, Object& object, const SchemaClass& schemaClass)
{
    QM_TRY_ASSIGN(const VarMap* const prepared, schemaVariables(world, schemaClass));
    return object.variables.copyPrepared(world.runtime.worldArena(), *prepared);
}

// Steps after the object exists: schema variables, look, chain, owner, classic id.
Error fillObject(World& world, Object& object, const core::BlockRef& ref, std::string_view owner,
                 std::string_view name, const SchemaClass* schema)
{
    Runtime& runtime = world.runtime;
    // The order matters. The schema variables come first because several steps of the chain only
    // set variables that already exist, and the look comes before the chain so that the block's
    // own values override it.
    if (schema) QM_TRY(declareSchemaVariables(world, object, *schema));
    QM_TRY_ASSIGN(const std::optional<core::BlockRef> look, classes::applyLook(world, ref, 0));
    if (look) QM_TRY(classes::applyActor(world, object, *look));
    QM_TRY(classes::applyChain(world, object, ref, 0));
    if (!owner.empty()) {
        // An object without an "owner" variable is left without one, and that is no error. The
        // text is copied because the variable may outlive the caller's view.
        if (VarSlot* slot = objectVars::owner(object)) {
            QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(runtime.worldArena(), owner));
            slot->value = Value::ofString(kept);
        }
    }
    // Asks the catalogue only if the chain left 0, so a written id stays, and so does the -1 that
    // "pickable" false sets.
    if (objectVars::classicIdInt(object) == 0) {
        if (const std::optional<uint32_t> id = world.rules.catalogue().idByName(name))
            setVarInt<"classic_id">(object, static_cast<int32_t>(*id));
    }
    return Error::None;
}

// Gives null without an error for a kind that makes no object, so callers have to test the pointer
// as well as the result. A given record is the full starting state of the object; without one the
// kind's extension decides it.
Result<Object*> create(World& world, const core::BlockRef& ref, std::string_view owner, std::string_view name,
                       const ClassRecord* record)
{
    const Block& block = *ref.block;
    const std::optional<std::string_view> extension = extensionOfKind(block.kind);
    if (!extension) {
        log::warn(text::cat(block.kind, " ", block.name, ": no object of this kind"));
        return nullptr;
    }
    const SchemaClass* schema = blockKind::schemaClass(block.kind);
    Runtime& runtime = world.runtime;
    // Each object gets a class of its own, because ruleName is set per object; what can be shared
    // hangs above it as the parent.
    QM_TRY_ASSIGN(Class* const cls, runtime.makeClass("qm", nullptr));
    std::optional<core::BlockRef> archetype;
    if (!block.archetype.empty()) {
        archetype = classes::archetypeOf(world, ref);
        // Checked before the object exists, so a missing archetype leaves nothing behind in the
        // World.
        if (!archetype) return Error::NoArchetype;
    }
    QM_TRY_ASSIGN(const std::string_view ruleName, className(world, ref, archetype));
    if (schema) {
        QM_TRY_ASSIGN(cls->parent, schemaClass(world, *schema));
    }
    cls->ruleName = ruleName;

    const std::string_view objectName = name.empty() ? block.name : name;
    QM_TRY_ASSIGN(Object* const object, record ? createObject(world, objectName, cls, *record)
                                                : createObjectOfKind(world, objectName, cls, *extension));
    if (const Error error = fillObject(world, *object, ref, owner, ruleName, schema); error != Error::None) {
        // A half-made object would otherwise take part in the level.
        object->host->deleted |= 1;
        object->enabled = 0;
        return error;
    }
    return object;
}

// Makes the object as createFromBlock does and then clears its fromClassFile mark. The pointer is
// null for kinds that make no object.
Result<Object*> createFromPath(World& world, const core::BlockRef& ref, std::string_view name,
                               const ClassRecord* record)
{
    QM_TRY_ASSIGN(Object* const object, createFromBlock(world, ref, {}, name, record));
    if (object && object->host) object->host->fromClassFile = 0;
    return object;
}

// A level block's nested entity of the name, made while that level names the class.
Result<Object*> objectInLevel(World& world, const Checker& checker, std::string_view path, const ClassRecord* record,
                              std::string_view name)
{
    // The path must hold a slash, which the caller has checked. "town/guard" splits into level
    // "town" and entity "guard"; only the first slash counts.
    const size_t slash = path.find('/');
    const std::string_view level = path.substr(0, slash);
    const std::string_view wanted = path.substr(slash + 1);
    for (const Decl& decl : checker.decls) {
        for (const Block& block : decl.blocks) {
            if ((block.kind != "level" && block.kind != "battle") || !text::equalsIgnoreCase(block.name, level))
                continue;
            const Block* nested = blocks::findNestedEntity(block, wanted);
            // A matching level without the entity does not end the search, since another
            // declaration may hold a block of the same name.
            if (!nested) continue;
            // className reads this while the object is made. It takes the block's spelling, not
            // the path's, and is cleared before the result is looked at, so an error does not
            // leave it set.
            world.levelNameOverride = block.name;
            Result<Object*> made = createFromPath(world, core::BlockRef{&decl, nested}, name, record);
            world.levelNameOverride = {};
            return made;
        }
    }
    return nullptr;
}

} // namespace

Result<Object*> createFromBlock(World& world, const core::BlockRef& ref, std::string_view owner, std::string_view name,
                                const ClassRecord* record)
{
    return catchOutOfMemory([&]() -> Result<Object*> { return create(world, ref, owner, name, record); });
}

// The class is kept under its lowered name, so "Item" is found again as "qm:item" and objects of
// one schema share it.
Result<Class*> schemaClass(World& world, const SchemaClass& schemaClass)
{
    char buffer[kSchemaKeyBuffer];
    char lowered[kSchemaKeyBuffer];
    if (schemaClass.name.size() > kSchemaKeyBuffer) return Error::NoSpaceLeft;
    for (size_t i = 0; i < schemaClass.name.size(); ++i) lowered[i] = text::asciiLower(schemaClass.name[i]);
    QM_TRY_ASSIGN(const std::string_view key,
                  names::concatBuf(buffer, "qm:", std::string_view(lowered, schemaClass.name.size())));
    Runtime& runtime = world.runtime;
    if (const auto found = runtime.classes.find(key); found != runtime.classes.end()) return found->second;
    Class* parent = nullptr;
    // The parent is made first, by the same route, up to a class without one. A parent name the
    // schema does not know leaves the class without a parent and is no error.
    if (!schemaClass.parentName.empty()) {
        if (const SchemaClass* parentClass = schema::classByName(schemaClass.parentName)) {
            QM_TRY_ASSIGN(parent, world::schemaClass(world, *parentClass));
        }
    }
    QM_TRY_ASSIGN(Class* const cls, runtime.makeClass(schemaClass.name, parent));
    // The key still points into the local buffer, while the map keeps its keys for as long as the
    // class.
    QM_TRY_ASSIGN(const std::string_view kept, arena::copyText(runtime.worldArena(), key));
    return catchOutOfMemory([&]() -> Result<Class*> {
        runtime.classes.emplace(kept, cls);
        return cls;
    });
}

// Archetype blocks come first, and an own block of the same kind and name takes over the entry in
// place. With a, b in the archetype and b, c here, the list becomes a, own b, c. The list must be
// empty on the first call.
Status collectNested(World& world, const core::BlockRef& ref, std::vector<NestedBlock>& list, uint32_t depth)
{
    if (depth > classes::kMaxChainDepth) return Error::ArchetypeCycle;
    if (!ref.block->archetype.empty()) {
        const std::optional<core::BlockRef> archetype = classes::archetypeOf(world, ref);
        if (!archetype) return Error::NoArchetype;
        QM_TRY(collectNested(world, *archetype, list, depth + 1));
        // At this point the list holds just what the archetypes gave, so marking all of it is
        // right; the own blocks are added below.
        for (NestedBlock& entry : list) entry.inherited = true;
    }
    return catchOutOfMemory([&]() -> Status {
        // A level block holds hundreds of nested blocks: past a few, the
        // entries are found by kind and name through an index.
        std::unordered_map<NestedKey, size_t, NestedKeyHash> index;
        const bool indexed = list.size() + ref.block->children.size() > kNestedIndexFrom;
        if (indexed)
            for (size_t i = 0; i < list.size(); ++i)
                index.emplace(NestedKey{list[i].ref.block->kind, list[i].ref.block->name}, i);
        for (const Block& nested : ref.block->children) {
            NestedBlock* same = nullptr;
            if (indexed) {
                // list.size() is the position the new entry gets from push_back below. The two
                // must stay in step, or the index would point at the wrong entry.
                const auto [found, added] = index.emplace(NestedKey{nested.kind, nested.name}, list.size());
                if (!added) same = &list[found->second];
            } else {
                for (NestedBlock& entry : list)
                    if (!same && entry.ref.block->kind == nested.kind && entry.ref.block->name == nested.name)
                        same = &entry;
            }
            if (same) {
                // Only the block is replaced: the entry stays marked as inherited, and its object
                // is therefore still named after the parent.
                same->ref = core::BlockRef{ref.decl, &nested};
            } else {
                list.push_back(NestedBlock{core::BlockRef{ref.decl, &nested}, false});
            }
        }
        return success();
    });
}

namespace {

// Nested blocks whose archetypes hold blocks of their own kind can nest
// without end; a depth past the chain limit ends them like a chain.
Status createChildrenAt(World& world, const core::BlockRef& ref, std::string_view parentName, bool prefixAll,
                        uint32_t depth)
{
    if (depth > classes::kMaxChainDepth) return Error::ArchetypeCycle;
    std::vector<NestedBlock> list;
    QM_TRY(collectNested(world, ref, list, 0));
    const bool parentIsLevel = ref.block->kind == "level" || ref.block->kind == "battle";
    for (const NestedBlock& entry : list) {
        const Block& child = *entry.ref.block;
        if (child.kind == "path") continue;
        std::string_view name;
        // Objects made from one archetype would otherwise get children of the same name. "knife"
        // inherited by "guard" becomes "guard_knife"; for a child of the block's own the name
        // stays empty and create falls back to the block's.
        if (entry.inherited || prefixAll) {
            QM_TRY_ASSIGN(name, names::joinUnderscore(world.runtime.worldArena(), parentName, child.name));
        }
        // A weapon or item directly in a level or battle lies there without an owner; inside
        // anything else it belongs to the parent.
        const bool owned = (child.kind == "weapon" || child.kind == "item") && !parentIsLevel;
        QM_TRY_ASSIGN(Object* const object,
                      createFromBlock(world, entry.ref, owned ? parentName : std::string_view(), name, nullptr));
        // Goes on with the name the object really has. A child that made no object has its own
        // nested blocks left out too.
        if (object) QM_TRY(createChildrenAt(world, entry.ref, object->name, false, depth + 1));
    }
    return success();
}

} // namespace

// prefixAll reaches only the direct children; farther down, just the inherited blocks get the
// parent's name in front.
Status createChildren(World& world, const core::BlockRef& ref, std::string_view parentName, bool prefixAll)
{
    return createChildrenAt(world, ref, parentName, prefixAll, 0);
}

// Tries a block that fits the classic file path first and nested entities after that. Null without
// an error means that the path was not admitted, that there is no checker or that nothing was
// found.
Result<Object*> objectForClassicPath(World& world, std::string_view name, std::string_view path,
                                     const ClassRecord* record)
{
    QM_TRY_ASSIGN(const bool admitted, admitClassName(world, path));
    const Checker* checker = blocks::checkerOf(world.runtime);
    if (!admitted || !checker) return nullptr;
    if (const std::optional<core::BlockRef> found =
            blocks::findForClassicFile(*checker, path, blocks::kClassicPathPrefixes))
        return createFromPath(world, *found, name, record);
    // A path with a slash is looked for in the named level alone and does not fall through to the
    // search below.
    if (path.find('/') != std::string_view::npos) return objectInLevel(world, *checker, path, record, name);
    const std::optional<size_t> colons = names::lastColons(path);
    // "module::guard" is cut to "guard". The module is then ignored, and the first nested entity
    // of that name in declaration order wins.
    const std::string_view wanted = colons ? path.substr(*colons + 2) : path;
    for (const Decl& decl : checker->decls)
        for (const Block& block : decl.blocks)
            if (const Block* nested = blocks::findNestedEntity(block, wanted))
                return createFromPath(world, core::BlockRef{&decl, nested}, name, record);
    return nullptr;
}

} // namespace qm::world

namespace qm::blocks {

// Searches with the archetype prefixes and, unlike createFromPath, leaves the object's
// fromClassFile mark as it was made. Null tells the caller that no block fits the path.
Result<Object*> archetypeHook(World& world, std::string_view name, std::string_view path,
                              const ClassRecord& classTemplate)
{
    const Checker* checker = checkerOf(world.runtime);
    if (!checker) return nullptr;
    const std::optional<core::BlockRef> found = findForClassicFile(*checker, path, kArchetypePrefixes);
    if (!found) return nullptr;
    const ClassRecord copy = classTemplate;
    return world::createFromBlock(world, *found, {}, name, &copy);
}

} // namespace qm::blocks
