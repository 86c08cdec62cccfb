// The seam to the classic-script compiler, which turns the functions of
// classic class files into the same tree records the interpreter runs and
// answers what lifecycle flattening asks of compiled statements. The world
// installs it in the runtime; until it does, classic methods do not run.
#pragma once

#include "platform/result.h"
#include "script/front/ast_decl.h"
#include "script/values/names.h"
#include "script/values/value.h"

#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

struct Class;
struct ClassMethod;
struct Runtime;

// A classic function as parsed from a class file. The runtime reads only its
// name (lifecycle functions are known by it); the rest is the compiler's.
struct ClassicSource {
    std::string_view name;
    const void* function = nullptr;
    std::string_view file;  // the lower-cased name of the class file that declares it
};

struct CompiledClassic {
    FnDecl* function = nullptr;  // in the runtime's classArena, isScript clear
    bool cacheable = true;       // false: the method is compiled anew on every call
};

// A statement that sets a declared variable of the class to a constant.
struct ConstVarInit {
    std::string_view field;  // the variable's engine field name
    names::NameId id = 0;
    Value constant;          // already converted to the variable's declared type
};

// What a native's descriptor says about calls of it from classic code.
struct NativeCallInfo {
    bool answersNumber = false;  // the signature begins with "int(" or "bool("
    bool flag0 = false;
    bool replayable = false;     // flag b1
};

// The ids of class variables that compiled statements read or assign.
class IdSet {
public:
    Status insert(names::NameId id)
    {
        if (contains(id)) return success();
        try {
            ids_.push_back(id);
        } catch (const std::bad_alloc&) {
            return Error::OutOfMemory;
        }
        return success();
    }
    bool contains(names::NameId id) const
    {
        for (const names::NameId present : ids_)
            if (present == id) return true;
        return false;
    }
    size_t size() const { return ids_.size(); }

private:
    std::vector<names::NameId> ids_;
};

struct ClassicCompiler {
    void* context = nullptr;

    // Compiles the method's classic source into a new function in the
    // runtime's classArena. Errors (OutOfMemory and the compiler's own) pass
    // to the caller.
    Result<CompiledClassic> (*compile)(void* context, Runtime& runtime, const ClassMethod& method) = nullptr;

    // Recognises a statement that sets a declared variable of `cls` to a
    // constant (a literal, or a negated int or float literal).
    std::optional<ConstVarInit> (*constVarInit)(void* context, const Stmt& statement, const Class& cls) = nullptr;

    // Adds the ids of the class variables that the statements read or assign
    // to `touched`, and answers true; answers false when it cannot follow
    // them.
    //
    // Flattening moves constant writes to class variables ahead of every
    // statement this walker followed, so what it follows must not be able to
    // see such a write early. The walker therefore answers false for every
    // statement that holds a call that may read the object's variables: a
    // call by name or by id (a class method runs on the object, and a native
    // is handed it), a method call, and every node kind it does not analyse.
    // Only statements made of literals, locals, classic variables, operators
    // and assignments, in ifs and loops, can be followed.
    Result<bool> (*touchedVariables)(void* context, std::span<const Stmt> statements, IdSet& touched) = nullptr;

    // The class of a classic class file, built on its first request and kept
    // under its lower-cased name (Runtime::classicClass). A file that does not
    // parse leaves its error in the runtime's loadError.
    Result<Class*> (*classicClass)(void* context, Runtime& runtime, std::string_view fileName) = nullptr;

    // The engine field name of a classic variable name for a class's classic
    // kind (gameobject without `hasKind`); the name itself when none applies.
    std::string_view (*engineFieldName)(uint8_t kind, bool hasKind, std::string_view name) = nullptr;

    // The string literals of a classic method's declaration, in source order,
    // without their quotes; in the runtime's classArena.
    Result<std::span<const std::string_view>> (*stringLiterals)(void* context, Runtime& runtime,
                                                                const ClassMethod& method) = nullptr;
};

} // namespace qm
