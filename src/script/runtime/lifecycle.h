// Classic lifecycle functions (init, restore, post-init, camera set-up) run
// for every object of a level as it is made. Their constant part is reduced
// once per class to a list of variable writes and set-up native calls, which
// every object of the class replays before it runs the remaining statements.
#pragma once

#include "platform/result.h"
#include "script/front/ast_decl.h"
#include "script/values/names.h"
#include "script/runtime/runtime_containers.h"
#include "script/values/value.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace qm {

struct Class;
struct ClassMethod;
struct Runtime;

// One hoisted statement: a variable set to a constant, or a native called by
// id with constant arguments. Texts and values live in the world's storage.
struct MemoAction {
    std::string_view name;
    names::NameId id = 0;
    Value constant;               // a set action's value
    std::span<const Value> args;  // a call action's arguments
    bool isCall = false;
};

struct MemoEntry {
    ArenaVector<MemoAction> actions;  // in statement order
    FnDecl* residual = nullptr;       // the function without the hoisted statements
    bool memoisable = false;          // replayed instead of running the whole function
    uint32_t generation = 0;          // the method's generation when the entry was made
};

struct MemoKey {
    const Class* cls = nullptr;
    const ClassMethod* method = nullptr;
    friend bool operator==(const MemoKey&, const MemoKey&) = default;
};

struct MemoKeyHash {
    size_t operator()(const MemoKey& key) const
    {
        return std::hash<const void*>()(key.cls) * 31 + std::hash<const void*>()(key.method);
    }
};

static_assert(std::is_trivially_destructible_v<MemoEntry>);

namespace lifecycle {

// True for init, restore, postinit, post_init and initCamera, in any ASCII case.
bool isLifecycleName(std::string_view name);

// A new memo entry for the compiled function of `method` on objects of
// `cls`, in the runtime's classArena. A function with parameters, or one
// with nothing to hoist, gives an entry that is not memoisable.
Result<MemoEntry*> flatten(Runtime& runtime, const Class& cls, const ClassMethod& method, const FnDecl& function);

} // namespace lifecycle

} // namespace qm
