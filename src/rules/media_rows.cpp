// The field tables of the media rows read so far: the canvas size and the
// music of a level.
#include "rules/row_kinds.h"
#include "rules/row_types.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

constexpr std::array kCanvasFields = {
    FieldDesc{"width", &intField<&CanvasRow::width>},
    FieldDesc{"height", &intField<&CanvasRow::height>},
};
constexpr CanvasRow kCanvasDefaults{};

constexpr std::array kDistrictMusicFields = {
    FieldDesc{"prefix", &stringField<&DistrictMusicRow::prefix>},
    FieldDesc{"level", &stringField<&DistrictMusicRow::level>},
    FieldDesc{"track", &stringField<&DistrictMusicRow::track>, Need::WithoutBase},
};
constexpr std::array kDistrictMusicKey = {
    KeyPart{KeyForm::Exact, offsetof(DistrictMusicRow, prefix)},
    KeyPart{KeyForm::Exact, offsetof(DistrictMusicRow, level)},
};
constexpr DistrictMusicRow kDistrictMusicDefaults{};

} // namespace

const RowShape kCanvasShape = shapeOf<CanvasRow>(kCanvasFields, {}, kCanvasDefaults);
const RowShape kDistrictMusicShape = shapeOf<DistrictMusicRow>(kDistrictMusicFields, kDistrictMusicKey,
                                                               kDistrictMusicDefaults);

} // namespace qm::rows
