// The field tables of the music, video and picture rows: event music, video
// placements, the music of levels, colour materials, post-processing chains,
// shared animations, hold points and the canvas size.
#include "rules/rows/media_rows.h"

#include "platform/text.h"
#include "rules/rows/row_kinds.h"
#include "script/values/arena.h"

#include <cstddef>

namespace qm::rows {
namespace {

// Both sizes use the signed setter, and neither sign nor range is checked in this table.
constexpr std::array kCanvasFields = {
    FieldDesc{"width", &intField<&CanvasRow::width>},
    FieldDesc{"height", &intField<&CanvasRow::height>},
};
constexpr CanvasRow kCanvasDefaults{};

// Neither `prefix` nor `level` is demanded, since a row normally selects by one of them. A row
// with both empty is accepted here but is not picked by `levelMusicRow`.
constexpr std::array kDistrictMusicFields = {
    FieldDesc{"prefix", &stringField<&DistrictMusicRow::prefix>},
    FieldDesc{"level", &stringField<&DistrictMusicRow::level>},
    FieldDesc{"track", &stringField<&DistrictMusicRow::track>, Need::WithoutBase},
};
// The two members form the key together, so rows with the same prefix and different levels are
// distinct.
constexpr std::array kDistrictMusicKey = {
    KeyPart{KeyForm::Exact, offsetof(DistrictMusicRow, prefix)},
    KeyPart{KeyForm::Exact, offsetof(DistrictMusicRow, level)},
};
constexpr DistrictMusicRow kDistrictMusicDefaults{};

constexpr std::array kExeMusicFields = {
    FieldDesc{"level_up", &stringField<&ExeMusicRow::levelUp>, Need::WithoutBase},
    FieldDesc{"battle_enter", &stringField<&ExeMusicRow::battleEnter>, Need::WithoutBase},
    FieldDesc{"victory", &stringField<&ExeMusicRow::victory>},
    FieldDesc{"game_over", &stringField<&ExeMusicRow::gameOver>},
    FieldDesc{"statistics", &stringField<&ExeMusicRow::statistics>},
    FieldDesc{"battle", &stringField<&ExeMusicRow::battle>},
    FieldDesc{"boss", &stringField<&ExeMusicRow::boss>},
    FieldDesc{"enemy_suffix", &stringField<&ExeMusicRow::enemySuffix>},
};
constexpr ExeMusicRow kExeMusicDefaults{};

// The script word `double` is a C++ keyword, which is why the member is called `doubleSize`.
// Position and size carry `Need::WithoutBase`, `caption` does not.
constexpr std::array kExeVideoFields = {
    FieldDesc{"name", &stringField<&ExeVideoRow::name>, Need::Always},
    FieldDesc{"x", &intField<&ExeVideoRow::x>, Need::WithoutBase},
    FieldDesc{"y", &intField<&ExeVideoRow::y>, Need::WithoutBase},
    FieldDesc{"double", &boolField<&ExeVideoRow::doubleSize>, Need::WithoutBase},
    FieldDesc{"caption", &boolField<&ExeVideoRow::caption>},
};
constexpr std::array kExeVideoKey = {KeyPart{KeyForm::Exact, offsetof(ExeVideoRow, name)}};
constexpr ExeVideoRow kExeVideoDefaults{};

// ---- Material

constexpr std::array kMaterialProgramWords = {
    Word{"none", static_cast<uint8_t>(MaterialProgram::None)},
    Word{"dissolve", static_cast<uint8_t>(MaterialProgram::Dissolve)},
    Word{"heat", static_cast<uint8_t>(MaterialProgram::Heat)},
    Word{"tint", static_cast<uint8_t>(MaterialProgram::Tint)},
};
// The numbers are taken from the enumerators, so reordering `BlendMode` needs no change here; a
// new mode still needs its word.
constexpr std::array kBlendModeWords = {
    Word{"add", static_cast<uint8_t>(BlendMode::Add)},
    Word{"alpha", static_cast<uint8_t>(BlendMode::Alpha)},
    Word{"screen", static_cast<uint8_t>(BlendMode::Screen)},
};

// `kill_below` is read into an optional so that a threshold of 0 can be told from no threshold.
constexpr std::array kChannelFields = {
    FieldDesc{"v", &floatField<&MaterialChannel::v>},
    FieldDesc{"rate", &floatField<&MaterialChannel::rate>},
    FieldDesc{"min", &floatField<&MaterialChannel::min>},
    FieldDesc{"max", &floatField<&MaterialChannel::max>},
    FieldDesc{"wrap", &floatField<&MaterialChannel::wrap>},
    FieldDesc{"flip_at", &unsignedField<&MaterialChannel::flipAt>},
    FieldDesc{"kill_below", &optionalField<&MaterialChannel::killBelow, &readFloat>},
};
// The default limits are minus and plus infinity, so a channel that gives only `v` and `rate` is
// unbounded.
constexpr MaterialChannel kChannelDefaults{};
const RowShape kChannelShape = shapeOf<MaterialChannel>(kChannelFields, {}, kChannelDefaults);

// Lets `alpha` and `k` share one setter. The member is assigned only when the whole channel has
// been read, and it is replaced, not merged.
template <auto Member>
Status channelField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readChannel(value, context));
    return success();
}

// Assigns all three channels at once, so an error in the third does not leave `rgb` half changed.
Status channels3Field(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(static_cast<MaterialRow*>(row)->rgb, readChannels3(value, context));
    return success();
}

constexpr std::array kMaterialFields = {
    FieldDesc{"name", &stringField<&MaterialRow::name>, Need::Always},
    FieldDesc{"program", &wordField<&MaterialRow::program, kMaterialProgramWords>},
    FieldDesc{"blend", &wordField<&MaterialRow::blend, kBlendModeWords>},
    FieldDesc{"rgb", &channels3Field},
    FieldDesc{"alpha", &channelField<&MaterialRow::alpha>},
    FieldDesc{"k", &channelField<&MaterialRow::k>},
};
constexpr std::array kMaterialKey = {KeyPart{KeyForm::Exact, offsetof(MaterialRow, name)}};
constexpr MaterialRow kMaterialDefaults{};

// ---- PostChain

constexpr std::array kPostProgramWords = {
    Word{"grade", static_cast<uint8_t>(PostProgram::Grade)},
    Word{"vignette", static_cast<uint8_t>(PostProgram::Vignette)},
    Word{"scanlines", static_cast<uint8_t>(PostProgram::Scanlines)},
};

// Only `program` is marked as needed. The step table has no key: steps are told apart by their
// place in the list, and one program may appear several times.
constexpr std::array kPostStepFields = {
    FieldDesc{"program", &wordField<&PostStep::program, kPostProgramWords>, Need::WithoutBase},
    FieldDesc{"k", &floatField<&PostStep::k>},
    FieldDesc{"rgb", &vec3Field<&PostStep::rgb>},
};
constexpr PostStep kPostStepDefaults{};
const RowShape kPostStepShape = shapeOf<PostStep>(kPostStepFields, {}, kPostStepDefaults);

// Builds the full list aside and points the row at it last. When any step fails, the function
// returns before that and the row keeps its former steps.
Status stepsField(void* row, const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    std::span<const PostStep>& steps = static_cast<PostChainRow*>(row)->steps;
    // An empty list is a valid value that clears the steps, and it returns before asking the arena
    // for an array of no elements.
    if (items.empty()) {
        steps = {};
        return success();
    }
    // The row stores a span into this memory, so the arena behind `context` must live as long as
    // the row is used.
    QM_TRY_ASSIGN(PostStep* const read, arena::allocateArray<PostStep>(context.arena, items.size()));
    for (size_t i = 0; i < items.size(); ++i) QM_TRY(readRecord(&read[i], *items[i], kPostStepShape, context));
    steps = {read, items.size()};
    return success();
}

constexpr std::array kPostChainFields = {
    FieldDesc{"level", &stringField<&PostChainRow::level>},
    FieldDesc{"steps", &stepsField},
};
// One chain per `level` value: the key compares this member only, and the steps play no part in
// it.
constexpr std::array kPostChainKey = {KeyPart{KeyForm::Exact, offsetof(PostChainRow, level)}};
constexpr PostChainRow kPostChainDefaults{};

// ---- ExeAnims and HoldPoints

constexpr std::array kExeAnimsFields = {
    FieldDesc{"fight_look", &stringField<&ExeAnimsRow::fightLook>},
    FieldDesc{"fight_look_two_handed", &stringField<&ExeAnimsRow::fightLookTwoHanded>},
    FieldDesc{"hide_back", &stringField<&ExeAnimsRow::hideBack>},
};
constexpr ExeAnimsRow kExeAnimsDefaults{};

constexpr std::array kHoldPointsFields = {
    FieldDesc{"one_hand", &stringField<&HoldPointsRow::oneHand>},
    FieldDesc{"two_hands", &stringField<&HoldPointsRow::twoHands>},
    FieldDesc{"back", &stringField<&HoldPointsRow::back>},
};
constexpr HoldPointsRow kHoldPointsDefaults{};

} // namespace

// Fields left out keep the struct's defaults, so a record with only `v = 0.5` gives the same
// channel as `channelStartingAt(0.5f)`.
Result<MaterialChannel> readChannel(const Expr& value, ReadContext& context)
{
    MaterialChannel channel;
    QM_TRY(readRecord(&channel, value, kChannelShape, context));
    return channel;
}

// Wants exactly three items, with no shorthand for one channel applied to all: a list of one gives
// ListLength. Each item is a full channel record, and the first bad one ends the read.
Result<std::array<MaterialChannel, 3>> readChannels3(const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.size() != 3) return context.fail(ValueError::ListLength);
    std::array<MaterialChannel, 3> channels;
    for (size_t i = 0; i < channels.size(); ++i) {
        QM_TRY_ASSIGN(channels[i], readChannel(*items[i], context));
    }
    return channels;
}

// Returns names to try, in order. The level's own name comes first, followed by the track of the
// first row that selects the level, if it has one. Rows are tried in the order given, so a
// specific row must stand before a general one. The names are views and stay valid only as long as
// `levelName` and the rows' text.
MusicCandidates levelMusicRow(std::span<const DistrictMusicRow> rows, std::string_view levelName)
{
    MusicCandidates candidates;
    candidates.names[candidates.count++] = levelName;
    for (const DistrictMusicRow& row : rows) {
        // A filled `level` decides alone and ignores letter case; `prefix` is then not looked at.
        // With `level` empty, `prefix` matches with exact case anywhere in the name, not just at
        // its start: `dock` selects `old_dock2` but not `Dock2`.
        const bool selects = !row.level.empty() ? text::equalsIgnoreCase(row.level, levelName)
                                                : !row.prefix.empty() && levelName.find(row.prefix) != std::string_view::npos;
        if (!selects) continue;
        // A track never set has no bytes at all; an empty one set on purpose has.
        if (row.track.data() != nullptr) candidates.names[candidates.count++] = row.track;
        // The first selecting row ends the search even if it added no track, so a row without a
        // track shields the level from later, more general rows. It also limits the result to two
        // names.
        break;
    }
    return candidates;
}

// Only district music, videos, materials and post chains pass a key. In each line the struct,
// fields, key and defaults have to match, because the key offsets and the setters' casts rely on
// that struct's layout.
const RowShape kCanvasShape = shapeOf<CanvasRow>(kCanvasFields, {}, kCanvasDefaults);
const RowShape kDistrictMusicShape = shapeOf<DistrictMusicRow>(kDistrictMusicFields, kDistrictMusicKey,
                                                               kDistrictMusicDefaults);
const RowShape kExeMusicShape = shapeOf<ExeMusicRow>(kExeMusicFields, {}, kExeMusicDefaults);
const RowShape kExeVideoShape = shapeOf<ExeVideoRow>(kExeVideoFields, kExeVideoKey, kExeVideoDefaults);
const RowShape kMaterialShape = shapeOf<MaterialRow>(kMaterialFields, kMaterialKey, kMaterialDefaults);
const RowShape kPostChainShape = shapeOf<PostChainRow>(kPostChainFields, kPostChainKey, kPostChainDefaults);
const RowShape kExeAnimsShape = shapeOf<ExeAnimsRow>(kExeAnimsFields, {}, kExeAnimsDefaults);
const RowShape kHoldPointsShape = shapeOf<HoldPointsRow>(kHoldPointsFields, {}, kHoldPointsDefaults);

} // namespace qm::rows
