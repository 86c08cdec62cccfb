/*
 * A schema row is translated into the checker's terms. The kind is settled first and the field
 * after it, so an unknown kind, a kind without a schema and an unknown field give three different
 * codes.
 */
#include "core/schema/kind_field.h"

#include "core/schema/schema.h"

namespace qm::natives {
namespace {

FieldInfo withCode(FieldInfo::Code code)
{
    FieldInfo info;
    info.code = code;
    return info;
}

} // namespace

FieldInfo kindField(std::string_view kind, std::string_view field)
{
    const BlockKind* row = blockKind::find(kind);
    if (!row) return withCode(FieldInfo::NoSuchKind);
    if (row->schemaClass.empty()) return withCode(FieldInfo::AnythingGoes);
    const SchemaClass* cls = blockKind::schemaClass(kind);
    const std::optional<SchemaField> found = cls ? schema::findField(*cls, field) : std::nullopt;
    if (!found) return withCode(FieldInfo::NoSuchField);
    FieldInfo info = withCode(FieldInfo::EngineField);
    info.label = found->name;
    info.typeText = found->typeText;
    info.validator = found->validator;
    // The type crosses over by number, so FieldType and TypeKind must keep equal values for equal
    // types.
    info.valueKind = static_cast<TypeKind>(found->type);
    info.sigil = found->refKind;
    info.freeForm = found->rulesField;
    return info;
}

void installKindField(CheckHooks& hooks, bool engineRules)
{
    // Cleared first, so switching the rules off removes a lookup installed earlier.
    hooks.blockFieldInfo = nullptr;
    if (engineRules)
        hooks.blockFieldInfo = [](void*, std::string_view kind, std::string_view field) {
            return kindField(kind, field);
        };
}

} // namespace qm::natives
