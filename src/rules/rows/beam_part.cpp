/*
 * Reads a beam item in layers, each with its own field table, defaults and shape: the part itself,
 * its look `b`, and two different kinds of chain. The look's chains are a fixed array filled in
 * place, while the part's chains are a list placed in the arena and held as a span. Inner shapes
 * are defined before the tables that use them.
 */
#include "rules/rows/beam_part.h"

#include "rules/rows/part_fields.h"

#include <array>
#include <span>

namespace qm::rows {
namespace {

// Adapts readIntSum, which fills an output argument, to the form optionalField needs: a function
// that returns the value or an error.
Result<IntSum> readSum(const Expr& value, ReadContext& context)
{
    IntSum sum;
    QM_TRY(readIntSum(sum, value, false, context));
    return sum;
}

constexpr std::array kLookChainFields = {
    FieldDesc{"start", &floatField<&BeamLookChain::start>},
    FieldDesc{"step", &floatField<&BeamLookChain::step>},
    FieldDesc{"n", &unsignedField<&BeamLookChain::n>},
};
constexpr BeamLookChain kLookChainDefaults{};
const RowShape kLookChainShape = shapeOf<BeamLookChain>(kLookChainFields, {}, kLookChainDefaults);

// Exactly four entries, each read from scratch.
Status lookChainsField(void* row, const Expr& value, ReadContext& context)
{
    // The cast holds only because this reader is listed in kLookFields, whose row is a BeamLook.
    // In another type's table it would still compile, but write to the wrong memory.
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    auto& chains = static_cast<BeamLook*>(row)->chains;
    if (items.size() != chains.size()) return context.fail(ValueError::ListLength);
    // Entries are written straight into the row, so a failure at the third can leave the first two
    // changed; the row must be dropped on error.
    for (size_t i = 0; i < chains.size(); ++i) QM_TRY(readRecord(&chains[i], *items[i], kLookChainShape, context));
    return success();
}

constexpr std::array kLookFields = {
    FieldDesc{"effect", &stringField<&BeamLook::effect>, Need::Always},
    FieldDesc{"link", &stringField<&BeamLook::link>},
    FieldDesc{"link2", &stringField<&BeamLook::link2>},
    FieldDesc{"material", &stringField<&BeamLook::material>},
    FieldDesc{"from", &vec3Field<&BeamLook::from>, Need::Always},
    FieldDesc{"to", &vec3Field<&BeamLook::to>, Need::Always},
    FieldDesc{"size", &floatField<&BeamLook::size>, Need::Always},
    FieldDesc{"left", &unsignedField<&BeamLook::left>, Need::Always},
    FieldDesc{"div", &unsignedField<&BeamLook::div>},
    FieldDesc{"ticks", &unsignedField<&BeamLook::ticks>},
    FieldDesc{"chains", &lookChainsField},
    FieldDesc{"delay", &unsignedField<&BeamLook::delay>},
    FieldDesc{"dir", &vec3Field<&BeamLook::dir>},
    FieldDesc{"turn", &floatField<&BeamLook::turn>},
    FieldDesc{"kind", &wordField<&BeamLook::kind, kBeamKindWords>},
};
constexpr BeamLook kLookDefaults{};
const RowShape kLookShape = shapeOf<BeamLook>(kLookFields, {}, kLookDefaults, true);

constexpr std::array kChainFields = {
    FieldDesc{"start", adjustField<&BeamChain::start>, Need::Always},
    FieldDesc{"step", &floatField<&BeamChain::step>, Need::Always},
    FieldDesc{"n", &unsignedField<&BeamChain::n>, Need::Always},
};
constexpr BeamChain kChainDefaults{};
const RowShape kChainShape = shapeOf<BeamChain>(kChainFields, {}, kChainDefaults, true);

// Unlike the look's chains, this list may have another length than four. The part holds only a
// span, so copying a BeamPart shares the entries, and they are valid no longer than the arena.
Status chainsField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(static_cast<BeamPart*>(row)->chains, readRecordList<BeamChain>(value, kChainShape, context));
    return success();
}

// Only `b` is required. Omitted `from`, `to`, `size` and `ticks` stay empty optionals, which keeps
// "not given" apart from a written zero.
constexpr std::array kBeamFields = {
    FieldDesc{"b", &recordField<&BeamPart::b, kLookShape>, Need::Always},
    FieldDesc{"from", placementField<&BeamPart::from>},
    FieldDesc{"to", placementField<&BeamPart::to>},
    FieldDesc{"chains", &chainsField},
    FieldDesc{"lift", &floatField<&BeamPart::lift>},
    FieldDesc{"size", adjustField<&BeamPart::size>},
    FieldDesc{"ticks", &optionalField<&BeamPart::ticks, &readSum>},
    FieldDesc{"actor", &boolField<&BeamPart::actor>},
};
const BeamPart kBeamDefaults{};
const RowShape kBeamShape = shapeOf<BeamPart>(kBeamFields, {}, kBeamDefaults, true);

} // namespace

Result<BeamPart> readBeamPart(const CallExpr& fields, ReadContext& context)
{
    return readFields<BeamPart>(fields, kBeamShape, context);
}

} // namespace qm::rows
