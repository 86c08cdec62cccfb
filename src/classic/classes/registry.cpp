/*
 * Turns a class script file into a Class by walking its parsed declarations in source order and
 * merging what each one brings. classicClass finds or registers the entry, parses the file and
 * hands it to a Builder, which calls itself for included files and goes back through classicClass
 * for inherited ones. The entry is marked as building before its file is parsed, so a request from
 * deeper in the same chain finds it. Field ids come last, because a merged file or parent may
 * still change the kind they depend on.
 */
#include "classic/classes/registry.h"

#include "classic/classes/layer.h"
#include "classic/classes/name_map.h"
#include "platform/text.h"
#include "script/values/arena.h"
#include "script/runtime/runtime.h"

#include <new>
#include <string>

namespace qm::classic {

namespace {

constexpr std::string_view kTooManyItemsMessage = "more than 100000 items to merge";

// A kind replaces the class's kind only when it is more specific.
void giveKind(Class& cls, uint8_t kind)
{
    // The first kind given is taken without comparing depths. On equal depth the earlier kind
    // stays, so the order of lines can matter.
    if (!cls.hasClassicKind ||
        kindDepth(static_cast<ClassicKind>(kind)) > kindDepth(static_cast<ClassicKind>(cls.classicKind)))
        cls.classicKind = kind;
    cls.hasClassicKind = true;
}

// The kind of a base class file name ("dir\Fighter.S" is a fighter).
void giveBaseKind(Class& cls, std::string_view fileName)
{
    const size_t separator = fileName.find_last_of("/\\");
    const std::string_view last = separator == std::string_view::npos ? fileName : fileName.substr(separator + 1);
    // For "dir\Fighter.S" the last component has 9 bytes with '.' at index 7, so baseKind is asked
    // about "Fighter"; a name without a kind leaves the class as it was.
    if (last.size() < 2 || last[last.size() - 2] != '.' || text::asciiLower(last.back()) != 's') return;
    if (const std::optional<ClassicKind> kind = baseKind(last.substr(0, last.size() - 2)))
        giveKind(cls, static_cast<uint8_t>(*kind));
}

// An inherited class's file: the argument with ".s" unless its last
// '/'-separated component has a '.' after its first byte.
Result<std::string_view> parentFileName(std::pmr::memory_resource& arena, std::string_view argument)
{
    const size_t slash = argument.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? argument : argument.substr(slash + 1);
    // "a.b/fighter" becomes "a.b/fighter.s" since its dot lies in the directory, ".base" becomes
    // ".base.s", and "fighter.txt" is returned as given.
    if (last.size() > 1 && last.find('.', 1) != std::string_view::npos) return argument;
    return scriptFileName(arena, argument);
}

// Merges one class. The same instance serves the class file and its nested includes, so merged_
// counts them together, while an inherited class is built with a Builder and count of its own.
class Builder {
public:
    Builder(Layer& layer, Class& cls) : layer_(layer), runtime_(layer.runtime), cls_(cls) {}

    Status build(const File& file, std::string_view fileName, uint32_t depth)
    {
        // The class's own file has depth 0 and each include adds one, so 16 nested includes pass
        // and the 17th ends here, as does a file that keeps including itself.
        if (depth > kMaxClassIncludeDepth) return Error::IncludeCycle;
        giveBaseKind(cls_, fileName);
        for (const Decl& decl : file.decls) {
            QM_TRY(spend(1));
            switch (decl.kind) {
            case DeclKind::Inherit: QM_TRY(inherit(decl.argument)); break;
            case DeclKind::Include: QM_TRY(include(decl.argument, depth)); break;
            case DeclKind::Variable: QM_TRY(declare(decl.var)); break;
            case DeclKind::Function: QM_TRY(define(decl, fileName)); break;
            case DeclKind::Statement: break;
            }
        }
        return success();
    }

private:
    Status spend(uint32_t items)
    {
        merged_ += items;
        // Exactly 100000 items pass. If the files on levels 0 to 15 each held two include lines,
        // they would spend 2 + 4 + ... + 65536 = 131070, so this stops them although their depth
        // is allowed.
        if (merged_ <= kMaxMergedItems) return success();
        runtime_.loadError = ScriptError{cls_.name, kTooManyItemsMessage, 0};
        return Error::Overflow;
    }

    Status inherit(std::string_view argument)
    {
        QM_TRY_ASSIGN(const std::string_view parentFile, parentFileName(runtime_.classArena, argument));
        QM_TRY_ASSIGN(Class* const parent, classicClass(layer_, parentFile));
        // When A inherits B and B inherits A, B finds A still building: it gets no parent link but
        // takes what A has merged so far, and A then links to B. Without the test the parent chain
        // would loop.
        if (!parent->building) cls_.parent = parent;
        if (parent->hasClassicKind) giveKind(cls_, parent->classicKind);
        QM_TRY(spend(parent->declarations.size() + parent->methods.size()));
        for (const ClassDeclaration& declared : parent->declarations)
            QM_TRY(cls_.declarations.push(runtime_.classArena, declared));
        for (const auto& entry : parent->methods.entries()) {
            // An id the class already holds keeps its method. The others share the parent's
            // ClassMethod, so its owner remains the class that defined it.
            if (!entry.value || cls_.methods.find(entry.id)) continue;
            QM_TRY(cls_.methods.insert(runtime_.classArena, entry.id, entry.value));
        }
        return success();
    }

    Status include(std::string_view argument, uint32_t depth)
    {
        Result<ParsedFile> parsed = parseFile(layer_, argument);
        if (!parsed) {
            const Error error = parsed.error();
            if (error != Error::OutOfMemory && error != Error::ScriptNotFound) {
                // Names the included file, not the class. classicClass sets the file only when the
                // class's own parse fails, so this name survives the way out.
                QM_TRY_ASSIGN(runtime_.loadError.file, lowerCopy(runtime_.classArena, argument));
            }
            return error;
        }
        return build(*parsed->file, parsed->key, depth + 1);
    }

    Status declare(const VarDecl& var)
    {
        ClassDeclaration declared;
        declared.name = var.name;
        declared.kind = var.type;
        declared.line = var.line;
        declared.start = var.start;
        declared.end = var.end;
        declared.nameId = var.nameId;
        declared.nameIdValid = var.nameIdValid;
        return cls_.declarations.push(runtime_.classArena, declared);
    }

    Status define(const Decl& decl, std::string_view fileName)
    {
        QM_TRY_ASSIGN(const names::NameId id, names::intern(decl.function.name));
        QM_TRY(catchOutOfMemory([&] {
            // An engine function now also named by a classic one: what was
            // compiled assuming the engine's answer is stale.
            if (runtime_.scriptFunctionIds.insert(id).second && runtime_.natives.contains(id)) {
                ++runtime_.generation;
                ++runtime_.epoch;
            }
            return success();
        }));
        if (ClassMethod* const* present = cls_.methods.find(id); present && *present) return success();
        QM_TRY_ASSIGN(ClassicSource* const source, arena::allocateArray<ClassicSource>(runtime_.classArena, 1));
        // The source points into the parse tree and at the file name, so both must outlive the
        // method.
        std::construct_at(source, ClassicSource{decl.function.name, &decl, fileName});
        QM_TRY_ASSIGN(ClassMethod* const method, arena::allocateArray<ClassMethod>(runtime_.classArena, 1));
        std::construct_at(method);
        method->source = source;
        method->owner = &cls_;
        method->name = decl.function.name;
        QM_TRY(cls_.methods.insert(runtime_.classArena, id, method));
        return success();
    }

    Layer& layer_;
    Runtime& runtime_;
    Class& cls_;
    uint32_t merged_ = 0;
};

// Every declaration's field id, once the class's kind is final: inherited
// declarations were resolved for the parent's kind.
Status resolveFieldIds(Class& cls)
{
    for (ClassDeclaration& declared : cls.declarations) {
        // Cleared first, as declaredFieldId returns the stored id while the flag is set and would
        // keep the parent's answer.
        declared.fieldIdValid = false;
        QM_TRY_ASSIGN(declared.fieldId, declaredFieldId(cls, declared));
        declared.fieldIdValid = true;
    }
    return success();
}

} // namespace

Result<names::NameId> declaredFieldId(const Class& cls, const ClassDeclaration& declared)
{
    if (declared.fieldIdValid) return declared.fieldId;
    const std::string_view field = engineFieldName(cls.classicKind, cls.hasClassicKind, declared.name);
    // The same data pointer means the name came back unrenamed, so its known id serves without
    // interning it again.
    if (field.data() == declared.name.data() && declared.nameIdValid) return declared.nameId;
    return names::intern(field);
}

Result<std::string_view> scriptFileName(std::pmr::memory_resource& arena, std::string_view className)
{
    return arena::concat(arena, {className, ".s"});
}

Result<Class*> classicClass(Layer& layer, std::string_view fileName)
{
    Runtime& runtime = layer.runtime;
    std::string key;
    try {
        key = text::toLower(fileName);
        if (const auto found = runtime.classes.find(key); found != runtime.classes.end()) return found->second;
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    if (layer.buildsUnderway >= kMaxInheritNesting) return Error::IncludeCycle;
    QM_TRY_ASSIGN(Class* const cls, runtime.makeClass(key, nullptr));
    cls->building = 1;
    QM_TRY(catchOutOfMemory([&] {
        runtime.classes.emplace(cls->name, cls);
        return success();
    }));
    // Failures after registration must go through here, or the next request would be given a
    // half-built class.
    const auto forget = [&](Error error) {
        runtime.classes.erase(cls->name);
        return error;
    };

    Result<ParsedFile> parsed = parseFile(layer, fileName);
    if (!parsed) {
        const Error error = parsed.error();
        if (error != Error::OutOfMemory && error != Error::ScriptNotFound) runtime.loadError.file = cls->name;
        return forget(error);
    }
    Builder builder(layer, *cls);
    ++layer.buildsUnderway;
    // catchOutOfMemory turns a thrown bad_alloc into a Status, so the count is lowered on failure
    // too.
    const Status built = catchOutOfMemory([&] { return builder.build(*parsed->file, parsed->key, 0); });
    --layer.buildsUnderway;
    if (!built) return forget(built.error());
    if (const Status resolved = resolveFieldIds(*cls); !resolved) return forget(resolved.error());
    cls->building = 0;
    return cls;
}

} // namespace qm::classic
