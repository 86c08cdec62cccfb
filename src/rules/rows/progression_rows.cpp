// The field tables of the game constants, the experience thresholds and the
// campaign start.
#include "rules/rows/row_kinds.h"
#include "rules/reader/enum_words.h"
#include "rules/rows/game_constant.h"
#include "rules/rows/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// The words are listed in code order, one for each constant.
static_assert(kGameConstantWords.size() == static_cast<size_t>(GameConstant::LoseOnHeroDeath) + 1);
// The size check above would still pass with two words swapped. This one ties a position to its
// code: the entry at CritPm's index must carry CritPm's own value.
static_assert(kGameConstantWords[static_cast<size_t>(GameConstant::CritPm)].value ==
              static_cast<uint8_t>(GameConstant::CritPm));

// The name is asked of every row because it is the key; the value is needed where there is no base
// row to take it from.
constexpr std::array kValueFields = {
    FieldDesc{"name", &wordField<&ValueRow::name, kGameConstantWords>, Need::Always},
    FieldDesc{"value", &intField<&ValueRow::value>, Need::WithoutBase},
};
// KeyForm::Byte makes keysEqual and keyHash load a single byte at this offset, so ValueRow::name
// has to stay one byte wide. A wider type would need another key form as well.
constexpr std::array kValueKey = {KeyPart{KeyForm::Byte, offsetof(ValueRow, name)}};
constexpr ValueRow kValueDefaults{};

constexpr std::array kExpLevelFields = {
    FieldDesc{"level", &intField<&ExpLevelRow::level>, Need::Always},
    FieldDesc{"exp", &intField<&ExpLevelRow::exp>, Need::WithoutBase},
};
// Loaded as an int32_t, so the form must follow the type of ExpLevelRow::level. Two rows for level
// 5 have equal keys whatever their exp.
constexpr std::array kExpLevelKey = {KeyPart{KeyForm::Int, offsetof(ExpLevelRow, level)}};
constexpr ExpLevelRow kExpLevelDefaults{};

// Every field is needed of the first block; later ones change what they give.
constexpr std::array kCampaignFields = {
    FieldDesc{"level", &stringField<&CampaignRow::level>, Need::WithoutBase},
    FieldDesc{"leader", &stringField<&CampaignRow::leader>, Need::WithoutBase},
    FieldDesc{"party", &stringField<&CampaignRow::party>, Need::WithoutBase},
    FieldDesc{"panel_first", &stringField<&CampaignRow::panelFirst>, Need::WithoutBase},
    FieldDesc{"area", &stringField<&CampaignRow::area>, Need::WithoutBase},
    FieldDesc{"point", &intField<&CampaignRow::point>, Need::WithoutBase},
    FieldDesc{"scene", &stringField<&CampaignRow::scene>, Need::WithoutBase},
    FieldDesc{"intro", &stringField<&CampaignRow::intro>, Need::WithoutBase},
    FieldDesc{"menu_logo", &stringField<&CampaignRow::menuLogo>, Need::WithoutBase},
    FieldDesc{"startup", &stringField<&CampaignRow::startup>, Need::WithoutBase},
    FieldDesc{"menu_music", &stringField<&CampaignRow::menuMusic>, Need::WithoutBase},
    FieldDesc{"credits_music", &stringField<&CampaignRow::creditsMusic>, Need::WithoutBase},
    FieldDesc{"credits", &stringField<&CampaignRow::credits>, Need::WithoutBase},
    FieldDesc{"credits_video", &stringField<&CampaignRow::creditsVideo>, Need::WithoutBase},
};
constexpr CampaignRow kCampaignDefaults{};

} // namespace

// These shapes stand outside the unnamed namespace because the kind table in row_kinds.cpp takes
// their addresses. A const at namespace scope is local to its file by default; the extern
// declarations in row_kinds.h give it external linkage.
const RowShape kValueShape = shapeOf<ValueRow>(kValueFields, kValueKey, kValueDefaults, true);
const RowShape kExpLevelShape = shapeOf<ExpLevelRow>(kExpLevelFields, kExpLevelKey, kExpLevelDefaults, true);
// The key is empty, so keysEqual holds for any two campaign rows and keyHash gives 0 for each of
// them.
const RowShape kCampaignShape = shapeOf<CampaignRow>(kCampaignFields, {}, kCampaignDefaults, true);

} // namespace qm::rows
