// What the checker asks of the engine while it checks a world's modules: the
// native lookup, whether an asset exists, the engine's block-field schema and
// the ability names. The world set-up fills these; tests give their own.
#pragma once

#include "script/front/ast_expr.h"
#include "script/runtime/native.h"
#include "script/traits/traits.h"
#include "script/values/type_kind.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm {

// Judges the value written for a free-form engine field: a message, or none
// when the value is acceptable.
using FieldValidator = std::optional<std::string_view> (*)(const Expr& value);

// What the engine's schema knows of a block kind and a field name.
struct FieldInfo {
    enum Code : uint8_t {
        NoSuchKind = 0,    // the schema has no such block kind
        AnythingGoes = 1,  // the kind has no engine fields
        NoSuchField = 2,   // the kind has engine fields, not this one
        EngineField = 3,
    };

    std::string_view label;     // the field's name as the schema spells it
    std::string_view typeText;  // a foundation type name, or empty
    FieldValidator validator = nullptr;
    TypeKind valueKind = TypeKind::Other;
    SigilKind sigil = SigilKind::None;
    bool freeForm = false;      // the value is only walked for sigils
    Code code = NoSuchKind;
};

struct AssetAnswer {
    bool answered = false;
    bool present = false;
};

struct CheckHooks {
    void* context = nullptr;  // handed to every hook; the world gives its Runtime
    NativeLookup (*nativeLookup)(void* context, std::string_view name) = nullptr;
    AssetAnswer (*assetExists)(void* context, SigilKind kind, std::string_view name) = nullptr;
    FieldInfo (*blockFieldInfo)(void* context, std::string_view kind, std::string_view field) = nullptr;
    std::span<const Ability> abilities;  // the name table of trait queries
};

} // namespace qm
