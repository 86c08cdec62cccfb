// The built-in templates that effect rows refer to by a word: the parts a
// `code(word)` effect part stands for, and the ball and orbital flights. A
// load expands every WeaponFx and FighterFx row with them just before the
// style record is published.
#pragma once

#include "platform/result.h"
#include "rules/loading/row_store.h"
#include "rules/rows/row_types.h"

#include <memory_resource>
#include <span>

namespace qm::rules {

// The template parts of a code word, in order (empty for a value of no word).
std::span<const rows::EffectPart> codeTemplate(rows::EffectCode code);

// The list with every code part replaced by copies of its template parts; a
// list without one is returned as it is. The new list lives in `arena`.
// Errors: OutOfMemory.
Result<rows::EffectParts> expandParts(rows::EffectParts parts, std::pmr::memory_resource& arena);

// The flight with its code's template applied: a ball or orbital flight
// takes the template's fields (an orbital one a new `set` list in `arena`,
// the template's entry last) and its code becomes none. Errors: OutOfMemory.
Result<rows::Flight> expandFlight(const rows::Flight& flight, std::pmr::memory_resource& arena);

// The row expanded: its lists in field order, then (WeaponFx) its flight.
// The row given is left as it was, so a failure leaves no row half expanded.
// Errors: OutOfMemory.
Result<rows::WeaponFxRow> expandWeaponFxRow(const rows::WeaponFxRow& row, std::pmr::memory_resource& arena);
Result<rows::FighterFxRow> expandFighterFxRow(const rows::FighterFxRow& row, std::pmr::memory_resource& arena);

// Every stored WeaponFx row, then every FighterFx row, replaced in place by
// its expansion; the first failure stops, leaving the rows before it
// expanded and the rest as they were. Errors: OutOfMemory.
Status expandEffectRows(rows::RowStore& store, std::pmr::memory_resource& arena);

} // namespace qm::rules
