// The field tables of the AI's profile rows and scoring rows.
#include "rules/enum_words.h"
#include "rules/row_kinds.h"
#include "rules/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

using P = AiProfileRow;

// Each entry ties a field name to a reader instantiated for one member of the row, so a wrong
// member pointer of the same type would still compile. "fighter" and "fighter_class" both fill the
// member fighter, through different readers, while "class_name" and "class" fill two separate
// members, a string and an integer.
constexpr std::array kProfileFields = {
    FieldDesc{"fighter", &referenceField<&P::fighter>},
    FieldDesc{"fighter_class", &referenceNameField<&P::fighter>},
    FieldDesc{"class_name", &stringField<&P::className>},
    FieldDesc{"class", &intField<&P::battleClass>},
    FieldDesc{"generic_ai", &stringField<&P::genericAi>},
    FieldDesc{"profile", &stringField<&P::profile>},
    FieldDesc{"scoring", &stringField<&P::scoring>},
    FieldDesc{"attack_weight", &givenIntField<&P::attackWeight>},
    FieldDesc{"threat_weight", &givenIntField<&P::threatWeight>},
    FieldDesc{"opponent_distance_weight", &givenIntField<&P::opponentDistanceWeight>},
    FieldDesc{"guard_distance_weight", &givenIntField<&P::guardDistanceWeight>},
    FieldDesc{"mode", &givenIntField<&P::mode>},
    FieldDesc{"damage_bonus", &givenIntField<&P::damageBonus>},
    FieldDesc{"ally_penalty", &givenIntField<&P::allyPenalty>},
    FieldDesc{"lock", &givenIntField<&P::lock>},
    FieldDesc{"monitor", &givenIntField<&P::monitor>},
    FieldDesc{"decoy_pull", &givenIntField<&P::decoyPull>},
    FieldDesc{"decoys", &givenBoolField<&P::decoys>},
    FieldDesc{"step_away", &givenBoolField<&P::stepAway>},
    FieldDesc{"threat", &givenBoolField<&P::threat>},
};
// The parts are given as byte offsets, which carry no type, so each KeyForm has to suit the member
// it is paired with. The profile, scoring and weight fields are not in the key: rows that differ
// in those alone have equal keys.
constexpr std::array kProfileKey = {
    KeyPart{KeyForm::Reference, offsetof(P, fighter)},
    KeyPart{KeyForm::Exact, offsetof(P, className)},
    KeyPart{KeyForm::Int, offsetof(P, battleClass)},
};
constexpr P kProfileDefaults{};

using S = AiScoringRow;

// "eval" is the one field marked Need::Always, and it is also the whole key below. The fields read
// with wordField take their word table as a template argument, so a new word belongs in that
// table, not here.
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

// Fields, key and defaults must all describe the same row type as the template argument, since the
// key's offsets are taken from it.
const RowShape kAiProfileShape = shapeOf<AiProfileRow>(kProfileFields, kProfileKey, kProfileDefaults);
const RowShape kAiScoringShape = shapeOf<AiScoringRow>(kScoringFields, kScoringKey, kScoringDefaults);

} // namespace qm::rows
