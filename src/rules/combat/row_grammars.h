// The small text grammars inside rule-row strings: an attack zone's rays and
// its per-zone hit offsets, and a fighter's resistance words. Each reads
// outside text in one loop (no recursion), checks every number's range
// before narrowing it, and never reads past the text.
#pragma once

#include "rules/reader/convert.h"
#include "rules/rows/row_types.h"

#include <span>
#include <string_view>

namespace qm::rows {

// Steps separated by blanks, each "dx,dy,op,zone,pct[,...]". Allocated from
// the context's arena. Errors: BadRow (BadPattern), OutOfMemory.
Result<std::span<const PatternStep>> readPatternRays(std::string_view text, ReadContext& context);

// Up to four zones separated by "|", each of offsets "dx,dy[,...]"
// separated by blanks. Errors: BadRow (BadPattern), OutOfMemory.
Status readPatternZones(std::string_view text, std::span<const ZoneOffset> (&zones)[kPatternZoneCount],
                        ReadContext& context);

// The resistance flag (0 to 7, the Resistance number less one) of one word,
// ignoring ASCII case, aliases included; -1 for none.
int resistanceIndex(std::string_view word);

// Words separated by blanks, tabs, commas and semicolons; the flags are
// cleared, then each word sets its own. Errors: BadRow (UnknownResistance).
Status readResistanceWords(std::string_view text, uint8_t (&flags)[kResistanceCount], ReadContext& context);

} // namespace qm::rows
