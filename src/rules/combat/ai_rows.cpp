// The field tables of the AI's profile rows and scoring rows.
#include "rules/reader/enum_words.h"
#include "rules/rows/row_kinds.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

using P = AiProfileRow;

// From "attack_weight" down, the fields pass their reader to givenField, so one setter template
// serves both the integers and the yes-or-no values. A new field must name the reader that fits
// its member's type.
constexpr std::array kProfileFields = {
    FieldDesc{"fighter", &referenceField<&P::fighter>},
    FieldDesc{"fighter_class", &referenceNameField<&P::fighter>},
    FieldDesc{"class_name", &stringField<&P::className>},
    FieldDesc{"class", &intField<&P::battleClass>},
    FieldDesc{"generic_ai", &stringField<&P::genericAi>},
    FieldDesc{"profile", &stringField<&P::profile>},
    FieldDesc{"scoring", &stringField<&P::scoring>},
    FieldDesc{"attack_weight", &givenField<&P::attackWeight, &readInt>},
    FieldDesc{"threat_weight", &givenField<&P::threatWeight, &readInt>},
    FieldDesc{"opponent_distance_weight", &givenField<&P::opponentDistanceWeight, &readInt>},
    FieldDesc{"guard_distance_weight", &givenField<&P::guardDistanceWeight, &readInt>},
    FieldDesc{"mode", &givenField<&P::mode, &readInt>},
    FieldDesc{"damage_bonus", &givenField<&P::damageBonus, &readInt>},
    FieldDesc{"ally_penalty", &givenField<&P::allyPenalty, &readInt>},
    FieldDesc{"lock", &givenField<&P::lock, &readInt>},
    FieldDesc{"monitor", &givenField<&P::monitor, &readInt>},
    FieldDesc{"decoy_pull", &givenField<&P::decoyPull, &readInt>},
    FieldDesc{"decoys", &givenField<&P::decoys, &readBool>},
    FieldDesc{"step_away", &givenField<&P::stepAway, &readBool>},
    FieldDesc{"threat", &givenField<&P::threat, &readBool>},
};
// The three parts form one key, so rows for the same class number but different fighters stay
// apart.
constexpr std::array kProfileKey = {
    KeyPart{KeyForm::Reference, offsetof(P, fighter)},
    KeyPart{KeyForm::Exact, offsetof(P, className)},
    KeyPart{KeyForm::Int, offsetof(P, battleClass)},
};
// Taken from a plain P{}, so the member initialisers in the row type, not this table, decide the
// default values.
constexpr P kProfileDefaults{};

using S = AiScoringRow;

// "eval" is the whole key of the row and for that reason the one field marked Need::Always.
// "keep", "occupant" and "tile" are each read against their own word table, so a new choice has to
// be added to that table before a row can use it.
constexpr std::array kScoringFields = {
    FieldDesc{"eval", &stringField<&S::eval>, Need::Always},
    FieldDesc{"keep", &wordField<&S::keep, kScoringKeepWords>},
    FieldDesc{"occupant", &wordField<&S::occupant, kScoringOccupantWords>, Need::WithoutBase},
    FieldDesc{"tile", &wordField<&S::tile, kScoringTileWords>},
    FieldDesc{"wakeful", &boolField<&S::wakeful>},
    FieldDesc{"near", &stringField<&S::near>},
    FieldDesc{"script", &stringField<&S::script>},
};
constexpr std::array kScoringKey = {KeyPart{KeyForm::Exact, offsetof(S, eval)}};
constexpr S kScoringDefaults{};

} // namespace

const RowShape kAiProfileShape = shapeOf<AiProfileRow>(kProfileFields, kProfileKey, kProfileDefaults);
const RowShape kAiScoringShape = shapeOf<AiScoringRow>(kScoringFields, kScoringKey, kScoringDefaults);

} // namespace qm::rows
