// Assignments: finding the place (local, classic variable, variable of self
// or its owner, variable of another object), computing += and -=, and writing
// the value converted to the place's declared kind.
#include "script/runtime/runtime.h"

#include "script/values/arena.h"

namespace qm {

namespace {

// True when a value of this tag needs no conversion for the declared kind.
bool fitsKind(const Value& value, TypeKind kind)
{
    // String and the other kinds not listed give false even for a matching value, so storeField
    // sends them through coerce, apart from the string local it exempts.
    switch (kind) {
    case TypeKind::Other: return true;
    case TypeKind::Int: return value.isInt();
    case TypeKind::Float: return value.isFloat();
    case TypeKind::Bool: return value.isBool();
    default: return false;
    }
}

// Strings, lists and records refer to storage outside the value itself, so copying the Value alone
// would leave them tied to the arena they were made in.
bool ownsStorage(const Value& value) { return value.isString() || value.isList() || value.isRecord(); }

} // namespace

// The fault text is built only after the conversion fails; if printing the value fails, that error
// is returned in place of the "is no object" fault.
Result<Object*> Runtime::asObject(const CallFrame& frame, const Value& value)
{
    if (Object* const object = Object::fromValue(value)) return object;
    QM_TRY_ASSIGN(const std::string_view text, printed(value));
    return failWith(frame, {text, " is no object"});
}

Error Runtime::store(CallFrame& frame, const Assignment& assignment, const Value& value, Value& out)
{
    // The null holder makes a field target's object expression run inside storeField, after the
    // value has been evaluated.
    return storeField(frame, assignment, nullptr, value, out);
}

// Works in three steps: find the place and its declared kind, compute the new value, then convert
// and write it. The place is written only at the end, so a failing operator, conversion or copy
// leaves the old value there.
Error Runtime::storeField(CallFrame& frame, const Assignment& assignment, const Value* holderValue, const Value& value,
                          Value& out)
{
    Value* place = nullptr;
    TypeKind kind = TypeKind::Other;
    std::string_view name;  // the variable's name as written; empty for a local
    bool objectPlace = false;

    auto takeLocal = [&](uint16_t slot) {
        LocalSlot& local = frame.locals[slot];
        place = &local.value;
        kind = local.kind;
    };
    // Setting the name and objectPlace together is what later allows the stringToInt hook and
    // selects the world arena; a local leaves both unset.
    auto takeVariable = [&](VarSlot* variable, std::string_view written) {
        place = &variable->value;
        kind = variable->kind;
        name = written;
        objectPlace = true;
    };

    switch (assignment.targetKind) {
    case AssignTargetKind::Local: takeLocal(assignment.local.slot); break;
    case AssignTargetKind::ClassicVar: {
        const ClassicVarExpr& target = assignment.classicVar;
        // A classic name shadows the object's variable only once its local slot is marked
        // assigned; until then the write goes to self.
        if (target.hasLocal && frame.locals[target.slot].assigned) {
            takeLocal(target.slot);
            break;
        }
        VarSlot* variable = frame.self ? frame.self->varById(target.nameId) : nullptr;
        if (!variable) {
            // An unknown classic variable is counted, not faulted, and nothing is stored. The
            // result is the plain right-hand value even for a compound assignment: += 5 gives 5.
            QM_TRY(countName(missingVariables, target.text));
            out = value;
            return Error::None;
        }
        takeVariable(variable, target.text);
        break;
    }
    case AssignTargetKind::SelfVar: {
        const SelfVarExpr& target = assignment.selfVar;
        VarSlot* variable = frame.self ? frame.self->varById(target.nameId) : nullptr;
        // The fallback goes one step, to the direct owner, and self's own variable wins when both
        // have the id.
        if (!variable && frame.self && frame.self->owner) variable = frame.self->owner->varById(target.nameId);
        if (!variable) return failNoVariable(frame, target.name);
        takeVariable(variable, target.name);
        break;
    }
    case AssignTargetKind::Field: {
        const FieldExpr& target = assignment.field;
        Value holder;
        if (holderValue) {
            holder = *holderValue;
        } else {
            QM_TRY(evalInto(frame, *target.object, holder));
        }
        QM_TRY_ASSIGN(Object* object, asObject(frame, holder));
        // Checked before the variable lookup, so the name is refused as read-only whether or not
        // the object has such a variable.
        if (names::isName(target.name)) return failWith(frame, {object->name, ".", target.name, " is read-only"});
        VarSlot* variable = object->varById(target.nameId);
        if (!variable) return failWith(frame, {object->name, " has no variable ", target.name});
        takeVariable(variable, target.name);
        break;
    }
    }

    Value updated = value;
    if (assignment.op != AssignOp::Set) {
        const BinaryOp op = assignment.op == AssignOp::Add ? BinaryOp::Add : BinaryOp::Sub;
        // Classic code takes the operator that returns a value directly; checked script code takes
        // the one that can fail and end the assignment.
        if (frame.classic()) {
            updated = Value::binaryOp(op, *place, value);
        } else {
            QM_TRY(binaryOp(frame, op, *place, value, updated));
        }
    }

    // The hook needs the variable's name, so locals skip it. When it gives no number, the string
    // goes on to the ordinary coerce below.
    if (updated.isString() && kind == TypeKind::Int && !name.empty() && stringToInt) {
        if (const std::optional<int32_t> number = stringToInt(fieldHookContext, name, updated.asString())) {
            *place = Value::ofInt(*number);
            out = *place;
            return Error::None;
        }
    }

    // A value kept in an object variable outlives the call that made it, so
    // its texts and items move to the world's storage.
    std::pmr::memory_resource& target =
        objectPlace ? worldArena() : static_cast<std::pmr::memory_resource&>(stringArena);
    // A string for a string local stays where it is, while one for a string variable of an object
    // is coerced into the world arena. An int for an int variable takes neither branch and is
    // written directly.
    if (!fitsKind(updated, kind) && !(kind == TypeKind::String && updated.isString() && !objectPlace)) {
        QM_TRY_ASSIGN(Value coerced, updated.coerce(kind, target));
        updated = coerced;
    } else if (objectPlace && ownsStorage(updated)) {
        // Reached when the kind already fits, such as a list stored in a variable of kind Other.
        QM_TRY_ASSIGN(Value copied, updated.copyInto(target));
        updated = copied;
    }
    *place = updated;
    // The caller gets the value after conversion, which may differ from the right-hand side.
    out = updated;
    return Error::None;
}

} // namespace qm
