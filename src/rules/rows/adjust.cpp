/*
 * Works out numbers and colours that may depend on tunables, and reads their written form from
 * rule calls. Reading checks the fields and stores a small record, with nested sums as arrays in
 * the context's arena; the tunables are looked up only later, when a value is computed from that
 * record. Float sums are trees evaluated by recursion, while integer sums are flat and wrap at 32
 * bits.
 */
#include "rules/rows/adjust.h"

#include "platform/checked.h"
#include "platform/text.h"
#include "rules/rows/setting_row.h"
#include "script/values/arena.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace qm::tunables {

float adjustTunedFloat(Lookup& table, const Adjust& value)
{
    float v = value.fallback;
    if (!value.name.empty()) {
        // An integer read goes through int32 and back to float, so magnitudes above 2^24 can be
        // rounded.
        v = value.readAsInt
                ? static_cast<float>(readIntLow32(table, value.name, checked::truncateLow32(value.fallback)))
                : readFloat(table, value.name, value.fallback);
    }
    // The divisor and truncation apply to this value alone, before the terms are added: 7 divided
    // by 2 truncates to 3, and a term of 0.5 then gives 3.5.
    float quotient = v / value.divisor;
    if (value.truncate) quotient = std::trunc(quotient);
    for (uint32_t i = 0; i < value.termCount; ++i) quotient += adjustFloat(table, value.terms[i]);
    return quotient;
}

int32_t adjustInt(Lookup& table, const rows::IntSum& sum)
{
    // Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined.
    uint32_t total = static_cast<uint32_t>(sum.constant);
    for (const rows::IntSumTerm& term : sum.terms) {
        if (!term.present) continue;
        // Clamping comes before the sign is applied, so a negated term that reads -4 subtracts 0
        // instead of adding 4.
        const uint32_t amount = static_cast<uint32_t>(std::max(readIntLow32(table, term.name, term.fallback), 0));
        total = term.negated ? total - amount : total + amount;
    }
    // The cast restores the sign before the clamp: 5 minus 8 wraps to 4294967293, becomes -3 and
    // returns 0.
    return std::max(static_cast<int32_t>(total), 0);
}

int32_t adjustIntSigned(Lookup& table, const rows::IntSum& sum)
{
    uint32_t total = static_cast<uint32_t>(sum.constant);
    for (const rows::IntSumTerm& term : sum.terms) {
        if (!term.present) continue;
        // A negative read keeps its sign here, so constant 5 with a negated term reading -4 gives
        // 9.
        const uint32_t amount = static_cast<uint32_t>(readIntLow32(table, term.name, term.fallback));
        total = term.negated ? total - amount : total + amount;
    }
    return static_cast<int32_t>(total);
}

Rgb adjustColour(Lookup& table, const ColorAdjust& value)
{
    if (value.name.empty()) return value.fallback;
    return readColour(table, value.name, value.fallback);
}

} // namespace qm::tunables

namespace qm::rows {
namespace {

Result<tunables::Adjust> readAdjustAt(const CallExpr& call, ReadContext& context, uint32_t depth)
{
    // The outermost call has depth 0 and each nested sum adds 1, which bounds the recursion; a
    // call exactly at the limit is still read.
    if (depth > kMaxValueDepth) return context.fail(ValueError::NotAValue);
    if (!call.args.empty()) return context.fail(ValueError::Positional);
    if (call.named.empty()) return context.fail(ValueError::MissingField);
    tunables::Adjust out;
    bool fallbackGiven = false;
    // A repeated field overwrites the earlier one, and a second sum replaces the whole list of
    // terms instead of extending it.
    for (const NamedArg& argument : call.named) {
        const Expr& value = *argument.value;
        if (text::equalsIgnoreCase(argument.name, "adj")) {
            QM_TRY_ASSIGN(out.name, readString(value, context));
        } else if (text::equalsIgnoreCase(argument.name, "d")) {
            QM_TRY_ASSIGN(out.fallback, readFloat(value, context));
            fallbackGiven = true;
        } else if (text::equalsIgnoreCase(argument.name, "int")) {
            QM_TRY_ASSIGN(out.readAsInt, readBool(value, context));
        } else if (text::equalsIgnoreCase(argument.name, "div")) {
            QM_TRY_ASSIGN(out.divisor, readFloat(value, context));
        } else if (text::equalsIgnoreCase(argument.name, "trunc")) {
            QM_TRY_ASSIGN(out.truncate, readBool(value, context));
        } else if (text::equalsIgnoreCase(argument.name, "sum")) {
            if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
            const std::span<Expr* const> items = listItems(value);
            // The record holds only a pointer to its terms, so they must stay in the arena after
            // this function returns.
            QM_TRY_ASSIGN(tunables::Adjust* const terms,
                          arena::allocateArray<tunables::Adjust>(context.arena, items.size()));
            for (size_t i = 0; i < items.size(); ++i) {
                // A plain number sets only the fallback; the defaults built here, no name and
                // divisor 1, make the term contribute exactly that number.
                std::construct_at(&terms[i]);
                if (items[i]->kind == ExprKind::Call) {
                    QM_TRY_ASSIGN(terms[i], readAdjustAt(items[i]->call, context, depth + 1));
                } else {
                    QM_TRY_ASSIGN(terms[i].fallback, readFloat(*items[i], context));
                }
            }
            out.terms = terms;
            out.termCount = static_cast<uint32_t>(items.size());
        } else {
            return context.fail(ValueError::UnknownField);
        }
    }
    // A flag is needed because a written default of 0 looks the same as the record's initial
    // value.
    if (!fallbackGiven) return context.fail(ValueError::MissingField);
    return out;
}

} // namespace

Result<tunables::Adjust> readAdjust(const CallExpr& call, ReadContext& context)
{
    return readAdjustAt(call, context, 0);
}

Result<tunables::ColorAdjust> readColorAdjust(const Expr& value, ReadContext& context)
{
    // The kind is checked before the call part of the expression is used.
    if (value.kind != ExprKind::Call) return context.fail(ValueError::ExpectedRecord);
    const CallExpr& call = value.call;
    if (!call.args.empty()) return context.fail(ValueError::Positional);
    if (call.named.empty()) return context.fail(ValueError::MissingField);
    tunables::ColorAdjust out;
    bool fallbackGiven = false;
    for (const NamedArg& argument : call.named) {
        if (text::equalsIgnoreCase(argument.name, "adj")) {
            QM_TRY_ASSIGN(out.name, readString(*argument.value, context));
        } else if (text::equalsIgnoreCase(argument.name, "d")) {
            QM_TRY_ASSIGN(out.fallback, readRgb(*argument.value, context));
            fallbackGiven = true;
        } else {
            return context.fail(ValueError::UnknownField);
        }
    }
    if (!fallbackGiven) return context.fail(ValueError::MissingField);
    return out;
}

} // namespace qm::rows
