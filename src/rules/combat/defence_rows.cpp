// The field tables of a fighter's defence and look: its armour and
// resistances, and its glow.
#include "rules/combat/row_grammars.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// A list of words (bare, classic:: or string; anything else is an unknown
// word) or a string of them; either replaces the whole set.
Status resistField(void* row, const Expr& value, ReadContext& context)
{
    // A reference to the row's own array with its length kept in the type, so writing through it
    // changes the row directly.
    uint8_t (&flags)[kResistanceCount] = static_cast<ResistRow*>(row)->resist;
    // The string form hands the row's own flags to the word reader, while the list form below
    // gathers its flags in a local array first.
    if (!isListForm(value)) {
        QM_TRY_ASSIGN(const std::string_view text, readString(value, context));
        return readResistanceWords(text, flags, context);
    }
    // Starts with all flags at zero, so an empty list clears the whole set. The row is written
    // after the loop, so a bad word part way leaves its flags as they were.
    uint8_t read[kResistanceCount] = {};
    for (const Expr* item : listItems(value)) {
        std::string_view word;
        if (item->kind == ExprKind::Path) word = item->path.text;
        else if (item->kind == ExprKind::ClassicVar) word = item->classicVar.text;
        else if (item->kind == ExprKind::Literal && item->literal.value.isString()) word = item->literal.value.asString();
        // An item of another form leaves the word empty and goes to the error without a lookup.
        const int index = word.empty() ? -1 : resistanceIndex(word);
        if (index < 0) return context.fail(ValueError::UnknownResistance);
        // Naming a resistance twice sets the same flag again and does no harm.
        read[index] = 1;
    }
    std::copy(std::begin(read), std::end(read), std::begin(flags));
    return success();
}

constexpr std::array kResistFields = {
    FieldDesc{"fighter", &referenceField<&ResistRow::fighter>, Need::Always},
    FieldDesc{"fighter_class", &referenceNameField<&ResistRow::fighter>},
    FieldDesc{"armor", &intField<&ResistRow::armor>},
    FieldDesc{"resist", &resistField},
};
// Keyed by the fighter alone, so armour and resistances of one fighter belong in the same row.
constexpr std::array kResistKey = {KeyPart{KeyForm::Reference, offsetof(ResistRow, fighter)}};
constexpr ResistRow kResistDefaults{};

// Only the fighter is marked as needed; a look field that is left out keeps its value from the
// default row.
constexpr std::array kGlowFields = {
    FieldDesc{"fighter", &referenceField<&GlowRow::fighter>, Need::Always},
    FieldDesc{"fighter_class", &referenceNameField<&GlowRow::fighter>},
    FieldDesc{"effect", &stringField<&GlowRow::effect>},
    FieldDesc{"links", &stringField<&GlowRow::links>},
    FieldDesc{"size", &floatField<&GlowRow::size>},
    FieldDesc{"rgb", &vec3Field<&GlowRow::rgb>},
};
constexpr std::array kGlowKey = {KeyPart{KeyForm::Reference, offsetof(GlowRow, fighter)}};
constexpr GlowRow kGlowDefaults{};

} // namespace

const RowShape kResistShape = shapeOf<ResistRow>(kResistFields, kResistKey, kResistDefaults);
const RowShape kGlowShape = shapeOf<GlowRow>(kGlowFields, kGlowKey, kGlowDefaults);

} // namespace qm::rows
