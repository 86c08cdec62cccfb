// The script class of an object: its parent chain, the trait bits it grants,
// its variable declarations and its methods by interned name id.
#pragma once

#include "script/front/ast_decl.h"
#include "script/values/names.h"
#include "script/runtime/runtime_containers.h"
#include "script/traits/traits_mask.h"
#include "script/values/type_kind.h"

#include <cstdint>
#include <string_view>

namespace qm {

struct Ability;
struct Class;
struct ClassicSource;  // a classic function as parsed from a class file (the classic compiler's)

struct ClassMethod {
    const ClassicSource* source = nullptr;  // none for a script function
    uint64_t compileInput[2] = {0, 0};      // what the classic compiler needs besides the source
    FnDecl* body = nullptr;                 // the compiled function; a script function's own declaration
    Class* owner = nullptr;                 // the class that declares it
    uint32_t generation = 0;                // the runtime generation the body was compiled in
    std::string_view name;                  // the function's name as written

    bool isScript() const { return source == nullptr; }
};

// A variable declaration of a class, read when an object's variables are set up.
struct ClassDeclaration {
    std::string_view name;
    TypeKind kind = TypeKind::Other;
    // Classic declarations: where they stand in their file, and the name's id.
    uint32_t line = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    names::NameId nameId = 0;
    bool nameIdValid = false;
    // The id objects store the variable under: its engine field name's for a
    // classic name the engine renames, else the name's own. Set for every
    // declaration of a built classic class; without it the name is resolved
    // through the classic compiler's engineFieldName when an object is made.
    bool fieldIdValid = false;
    names::NameId fieldId = 0;
};

struct Class {
    std::string_view name;
    Class* parent = nullptr;
    std::string_view ruleName;                      // filled by the rules' base-name lookup
    const ComponentDecl* componentDecl = nullptr;   // set for a script component's class
    TraitMask traitMask;                            // granted to an object the class is attached to
    const Ability* nativeComponent = nullptr;       // the engine component this class stands for
    ArenaVector<ClassDeclaration> declarations;
    IdMap<ClassMethod*, 8> methods;                 // an entry may hold none
    uint8_t kind = 0;                               // written by the class builders
    // Classic classes: 1 while the class is being built; its classic kind
    // (meaningful only with hasClassicKind).
    uint8_t building = 0;
    uint8_t classicKind = 0;
    bool hasClassicKind = false;

    // The method of the first class of the chain whose map holds the id with
    // a method; an entry holding none does not hide a parent's method.
    ClassMethod* findMethod(names::NameId id) const
    {
        for (const Class* cls = this; cls; cls = cls->parent) {
            if (cls->methods.empty()) continue;
            if (ClassMethod* const* const found = cls->methods.find(id); found && *found) return *found;
        }
        return nullptr;
    }

    // The number of method entries along the chain. Maps only grow, so while
    // it holds, a look-up along the chain gives the answer it gave before.
    uint32_t methodsAlongChain() const
    {
        uint32_t count = 0;
        for (const Class* cls = this; cls; cls = cls->parent) count += cls->methods.size();
        return count;
    }
};

static_assert(std::is_trivially_destructible_v<Class>);
static_assert(std::is_trivially_destructible_v<ClassMethod>);

} // namespace qm
