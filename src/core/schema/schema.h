// The engine's class schema: which fields each kind of data block may set,
// with their types, sigils and validators, and which of them an object made
// from such a block declares as variables. Constant data built into the
// program; nothing changes it at run time.
#pragma once

#include "platform/result.h"
#include "script/front/ast_expr.h"
#include "script/checker/checker_hooks.h"
#include "script/values/type_kind.h"

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace qm {

// The declared type of a schema field; the numbers are those of TypeKind.
enum class FieldType : uint8_t {
    Int = 0,
    Float = 1,
    String = 2,
    Bool = 4,
    Any = 5,
};
static_assert(static_cast<uint8_t>(FieldType::Bool) == static_cast<uint8_t>(TypeKind::Bool) &&
              static_cast<uint8_t>(FieldType::Any) == static_cast<uint8_t>(TypeKind::Other));

struct SchemaField {
    std::string_view name;
    std::string_view typeText;  // the foundation type of an any field, or the enum an int holds
    std::string_view alias;     // a parent field this one replaces
    FieldValidator validator = nullptr;
    FieldType type = FieldType::Int;
    bool blockOnly = false;   // a block may give it; objects never declare it
    bool hidden = false;      // an engine variable no block item sets; findField skips it
    SigilKind refKind = SigilKind::None;  // the sigil its string literal carries
    bool rulesField = false;  // read by the rules loader from the block; never a variable

    constexpr SchemaField block() const { SchemaField field = *this; field.blockOnly = true; return field; }
    constexpr SchemaField hide() const { SchemaField field = *this; field.hidden = true; return field; }
    constexpr SchemaField rules() const { SchemaField field = *this; field.rulesField = true; return field; }
    constexpr SchemaField ref(SigilKind sigil) const { SchemaField field = *this; field.refKind = sigil; return field; }
    constexpr SchemaField typed(std::string_view text) const { SchemaField field = *this; field.typeText = text; return field; }
    constexpr SchemaField aliasOf(std::string_view parent) const { SchemaField field = *this; field.alias = parent; return field; }
    constexpr SchemaField check(FieldValidator judge) const { SchemaField field = *this; field.validator = judge; return field; }
};

struct SchemaClass {
    std::string_view name;
    std::string_view parentName;  // empty for a root class
    std::span<const SchemaField> fields;
};

// A data-block kind and the name of its schema class (empty: no schema).
struct BlockKind {
    std::string_view kind;
    std::string_view schemaClass;
};

namespace schema {

// The twelve classes reachable by name; `obstacle` and `look` are reached
// only through their block kinds.
std::span<const SchemaClass> classes();

// ASCII case-insensitive over classes().
const SchemaClass* classByName(std::string_view name);

// The first field of that name in the class or its parents (ASCII
// case-insensitive), with `hidden` cleared; hidden fields are passed over,
// and a field whose alias is the name hides the parent's field of it.
std::optional<SchemaField> findField(const SchemaClass& cls, std::string_view name);

// The variables an object of the class declares, parents first; a field that
// overrides a parent's takes the parent's place. Errors: OutOfMemory.
Result<std::pmr::vector<SchemaField>> variableFields(const SchemaClass& cls, std::pmr::memory_resource& memory);

// An integer literal, or the negation of an expression that gives one.
std::optional<int32_t> literalInt(const Expr& value);
// An integer or float literal as a float, or the negation of one.
std::optional<float> literalFloat(const Expr& value);

// Validators: none when the value is accepted, else the message.
std::optional<std::string_view> expectBlockPath(const Expr& value);
std::optional<std::string_view> expectText(const Expr& value);
std::optional<std::string_view> expectPosition(const Expr& value);
std::optional<std::string_view> expectTile(const Expr& value);
std::optional<std::string_view> expectFighterClass(const Expr& value);
std::optional<std::string_view> expectActionName(const Expr& value);
std::optional<std::string_view> expectBool(const Expr& value);
std::optional<std::string_view> expectItem(const Expr& value);
std::optional<std::string_view> expectWeapon(const Expr& value);
std::optional<std::string_view> expectWeaponClass(const Expr& value);
std::optional<std::string_view> expectPointName(const Expr& value);
std::optional<std::string_view> acceptAny(const Expr& value);

} // namespace schema

namespace blockKind {

// The 19 data-block kinds in their fixed order (also the order in which
// same_as targets are probed).
std::span<const BlockKind> all();

// The row of a kind, exact bytes; none for an unknown kind.
const BlockKind* find(std::string_view kind);

// The schema class of a block kind: none for an unknown kind or one without
// a schema.
const SchemaClass* schemaClass(std::string_view kind);

} // namespace blockKind

} // namespace qm
