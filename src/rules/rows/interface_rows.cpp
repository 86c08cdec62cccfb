// The field tables of the interface rows: sounds, pictures and fonts, level
// markers, panel buttons, window placements, the main menu and speakers.
#include "rules/rows/interface_rows.h"

#include "rules/rows/row_kinds.h"

#include <array>
#include <cstddef>

namespace qm::rows {
namespace {

// Every entry is a plain string setter with no stated need, and the shape gets an empty key list.
// To add a sound, add a member to `UiSoundsRow` and an entry here; the script name and the member
// name are tied together only by this table.
constexpr std::array kUiSoundsFields = {
    FieldDesc{"select_hero", &stringField<&UiSoundsRow::selectHero>},
    FieldDesc{"give", &stringField<&UiSoundsRow::give>},
    FieldDesc{"item_choose", &stringField<&UiSoundsRow::itemChoose>},
    FieldDesc{"item_put", &stringField<&UiSoundsRow::itemPut>},
    FieldDesc{"item_select", &stringField<&UiSoundsRow::itemSelect>},
    FieldDesc{"weapons_tab", &stringField<&UiSoundsRow::weaponsTab>},
    FieldDesc{"items_tab", &stringField<&UiSoundsRow::itemsTab>},
    FieldDesc{"keys_tab", &stringField<&UiSoundsRow::keysTab>},
    FieldDesc{"explosion", &stringField<&UiSoundsRow::explosion>},
    FieldDesc{"no_ammo", &stringField<&UiSoundsRow::noAmmo>},
    FieldDesc{"set_points", &stringField<&UiSoundsRow::setPoints>},
    FieldDesc{"take_items", &stringField<&UiSoundsRow::takeItems>},
    FieldDesc{"safe_key", &stringField<&UiSoundsRow::safeKey>},
    FieldDesc{"heal", &stringField<&UiSoundsRow::heal>},
    FieldDesc{"menu_slide_in", &stringField<&UiSoundsRow::menuSlideIn>},
    FieldDesc{"menu_slide_out", &stringField<&UiSoundsRow::menuSlideOut>},
    FieldDesc{"push_barrel", &stringField<&UiSoundsRow::pushBarrel>},
    FieldDesc{"push_box", &stringField<&UiSoundsRow::pushBox>},
    FieldDesc{"click", &stringField<&UiSoundsRow::click>},
    FieldDesc{"keyboard", &stringField<&UiSoundsRow::keyboard>},
    FieldDesc{"menu_open", &stringField<&UiSoundsRow::menuOpen>},
    FieldDesc{"key_accept", &stringField<&UiSoundsRow::keyAccept>},
    FieldDesc{"miss", &stringField<&UiSoundsRow::miss>},
    FieldDesc{"walk_ok", &stringField<&UiSoundsRow::walkOk>},
    FieldDesc{"walk_bad", &stringField<&UiSoundsRow::walkBad>},
    FieldDesc{"inventory_open", &stringField<&UiSoundsRow::inventoryOpen>},
    FieldDesc{"inventory_close", &stringField<&UiSoundsRow::inventoryClose>},
    FieldDesc{"silence", &stringField<&UiSoundsRow::silence>},
    FieldDesc{"blood", &stringField<&UiSoundsRow::blood>},
};
constexpr UiSoundsRow kUiSoundsDefaults{};

// Pictures and fonts share one row and are all stored as strings. Nothing here opens or looks up
// the named asset, so a misspelt value passes this table.
constexpr std::array kUiAssetsFields = {
    FieldDesc{"panel", &stringField<&UiAssetsRow::panel>},
    FieldDesc{"cursor", &stringField<&UiAssetsRow::cursor>},
    FieldDesc{"fighter_info", &stringField<&UiAssetsRow::fighterInfo>},
    FieldDesc{"border", &stringField<&UiAssetsRow::border>},
    FieldDesc{"spinner", &stringField<&UiAssetsRow::spinner>},
    FieldDesc{"atlas", &stringField<&UiAssetsRow::atlas>},
    FieldDesc{"skills", &stringField<&UiAssetsRow::skills>},
    FieldDesc{"intro", &stringField<&UiAssetsRow::intro>},
    FieldDesc{"hero_stats", &stringField<&UiAssetsRow::heroStats>},
    FieldDesc{"dialog_box", &stringField<&UiAssetsRow::dialogBox>},
    FieldDesc{"report", &stringField<&UiAssetsRow::report>},
    FieldDesc{"item_list", &stringField<&UiAssetsRow::itemList>},
    FieldDesc{"scrollbar", &stringField<&UiAssetsRow::scrollbar>},
    FieldDesc{"inventory", &stringField<&UiAssetsRow::inventory>},
    FieldDesc{"give_man", &stringField<&UiAssetsRow::giveMan>},
    FieldDesc{"examine", &stringField<&UiAssetsRow::examine>},
    FieldDesc{"examine_box", &stringField<&UiAssetsRow::examineBox>},
    FieldDesc{"safe", &stringField<&UiAssetsRow::safe>},
    FieldDesc{"save", &stringField<&UiAssetsRow::save>},
    FieldDesc{"credits", &stringField<&UiAssetsRow::credits>},
    FieldDesc{"hp_font", &stringField<&UiAssetsRow::hpFont>},
    FieldDesc{"safe_font", &stringField<&UiAssetsRow::safeFont>},
    FieldDesc{"msg_font", &stringField<&UiAssetsRow::msgFont>},
    FieldDesc{"credits_font", &stringField<&UiAssetsRow::creditsFont>},
    FieldDesc{"dialog_font", &stringField<&UiAssetsRow::dialogFont>},
    FieldDesc{"small_font", &stringField<&UiAssetsRow::smallFont>},
    FieldDesc{"system_font", &stringField<&UiAssetsRow::systemFont>},
};
constexpr UiAssetsRow kUiAssetsDefaults{};

// Unlike the two tables above, this one mixes types: `morph_sparks_size` is a float and
// `morph_sparks_rgb` a vector. The setter template has to agree with the member's type.
// `explosion` exists in the sounds row too, but each name is looked up in its own row's table.
constexpr std::array kUiEffectsFields = {
    FieldDesc{"morph_sparks", &stringField<&UiEffectsRow::morphSparks>},
    FieldDesc{"morph_sparks_size", &floatField<&UiEffectsRow::morphSparksSize>},
    FieldDesc{"morph_sparks_rgb", &vec3Field<&UiEffectsRow::morphSparksRgb>},
    FieldDesc{"effect_mesh", &stringField<&UiEffectsRow::effectMesh>},
    FieldDesc{"explosion", &stringField<&UiEffectsRow::explosion>},
    FieldDesc{"select_marker", &stringField<&UiEffectsRow::selectMarker>},
    FieldDesc{"facing_arrow", &stringField<&UiEffectsRow::facingArrow>},
    FieldDesc{"click_marker", &stringField<&UiEffectsRow::clickMarker>},
    FieldDesc{"area_marker", &stringField<&UiEffectsRow::areaMarker>},
    FieldDesc{"shock", &stringField<&UiEffectsRow::shock>},
    FieldDesc{"grid", &stringField<&UiEffectsRow::grid>},
};
constexpr UiEffectsRow kUiEffectsDefaults{};

// ---- PanelPlace

constexpr std::array kPanelButtonWords = {
    Word{"inventory", panel_button::kInventory}, Word{"give", panel_button::kGive},
    Word{"hand", panel_button::kHand},           Word{"short_list", panel_button::kShortList},
    Word{"push", panel_button::kPush},           Word{"defend", panel_button::kDefend},
    Word{"turn", panel_button::kTurn},           Word{"end_turn", panel_button::kEndTurn},
    Word{"skills", panel_button::kSkills},       Word{"stats", panel_button::kStats},
};

// Portrait buttons are not in the word table, because their number is computed from the digits
// that follow this prefix.
constexpr std::string_view kPortrait = "portrait";

// An unsigned 8-bit decimal: optional '+', digits, '_' only between digits.
std::optional<uint8_t> parseSlot(std::string_view text)
{
    size_t at = 0;
    // The sign is skipped once, before the loop, so a second `+` or one in the middle fails the
    // digit test below.
    if (at < text.size() && text[at] == '+') ++at;
    uint32_t number = 0;
    bool lastWasDigit = false;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '_') {
            // The flag is false at the start, after a sign and after another underscore, so this
            // one test refuses `_1`, `+_1` and `1__0`.
            if (!lastWasDigit) return std::nullopt;
            lastWasDigit = false;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<uint32_t>(c - '0');
        // Tested after each digit rather than at the end. The number is therefore at most 255
        // before it is multiplied, the largest intermediate is 2559, and a long run of digits
        // cannot overflow and wrap back into range.
        if (number > 255) return std::nullopt;
        lastWasDigit = true;
    }
    // Refuses input that ended without a digit: nothing at all, only a sign, or a trailing
    // underscore.
    if (!lastWasDigit) return std::nullopt;
    return static_cast<uint8_t>(number);
}

// Needs its own setter instead of `wordField`, because a button number can come from the word
// table or from a portrait's digits.
Status buttonField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(static_cast<PanelPlaceRow*>(row)->button, readPanelButton(value, context));
    return success();
}

// The four numbers are gathered in a local array and copied to the row in one step, so a bad third
// number leaves the row's `rect` as it was. They are passed on in the order written; no ordering
// between corners is checked.
Status rectField(void* row, const Expr& value, ReadContext& context)
{
    if (!isListForm(value)) return context.fail(ValueError::ExpectedList);
    const std::span<Expr* const> items = listItems(value);
    if (items.size() != 4) return context.fail(ValueError::ListLength);
    float corners[4];
    for (size_t i = 0; i < 4; ++i) {
        QM_TRY_ASSIGN(corners[i], readFloat(*items[i], context));
    }
    static_cast<PanelPlaceRow*>(row)->rect = {corners[0], corners[1], corners[2], corners[3]};
    return success();
}

// Both fields are marked `Need::WithoutBase`, so a pressed look is meant to be written out in
// full.
constexpr std::array kPressedLookFields = {
    FieldDesc{"frame", &unsignedField<&PressedLook::frame>, Need::WithoutBase},
    FieldDesc{"dx", &floatField<&PressedLook::dx>, Need::WithoutBase},
};
constexpr PressedLook kPressedLookDefaults{};
const RowShape kPressedLookShape = shapeOf<PressedLook>(kPressedLookFields, {}, kPressedLookDefaults);

// Starts from a fresh `PressedLook` and assigns it whole. Values the row already held in `pressed`
// are replaced and not merged with the new ones, and a failed read leaves them untouched.
Status pressedField(void* row, const Expr& value, ReadContext& context)
{
    PressedLook look;
    QM_TRY(readRecord(&look, value, kPressedLookShape, context));
    static_cast<PanelPlaceRow*>(row)->pressed = look;
    return success();
}

// `button` is `Need::Always` because it is the row's key. `hint`, `pressed` and `shutter` state no
// need.
constexpr std::array kPanelPlaceFields = {
    FieldDesc{"button", &buttonField, Need::Always},
    FieldDesc{"rect", &rectField, Need::WithoutBase},
    FieldDesc{"hint", &stringField<&PanelPlaceRow::hint>},
    FieldDesc{"pressed", &pressedField},
    FieldDesc{"shutter", &optionalField<&PanelPlaceRow::shutter, &readVec2>},
};
// The key is the resolved button number and not the text, so `portrait7` and `portrait07` name the
// same row.
constexpr std::array kPanelPlaceKey = {KeyPart{KeyForm::Byte, offsetof(PanelPlaceRow, button)}};
constexpr PanelPlaceRow kPanelPlaceDefaults{};

// ---- Windows

constexpr std::array kWindowPlaceFields = {
    FieldDesc{"at", &vec2Field<&WindowPlace::at>, Need::WithoutBase},
    FieldDesc{"from", &vec2Field<&WindowPlace::from>, Need::WithoutBase},
    FieldDesc{"size", &vec2Field<&WindowPlace::size>, Need::WithoutBase},
};
constexpr WindowPlace kWindowPlaceDefaults{};
// Used by `readWindowPlace`, which is called for a nested record and not for a row. That is why it
// has no key and stays inside this file.
const RowShape kWindowPlaceShape = shapeOf<WindowPlace>(kWindowPlaceFields, {}, kWindowPlaceDefaults);

// One setter for each window member: the member pointer is a template argument, so the instance
// has the plain function signature that `FieldDesc` stores. `fieldOf` finds the member in the
// untyped row, which must be of the struct the pointer belongs to.
template <auto Member>
Status windowField(void* row, const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(fieldOf<Member>(row), readWindowPlace(value, context));
    return success();
}

// `skills` and `stats` take a full placement record, while the two `_inventory` fields and
// `level_up` take a single pair of numbers. Writing a record for one of those three does not fit
// its setter.
constexpr std::array kWindowsFields = {
    FieldDesc{"skills", &windowField<&WindowsRow::skills>, Need::WithoutBase},
    FieldDesc{"skills_inventory", &vec2Field<&WindowsRow::skillsInventory>, Need::WithoutBase},
    FieldDesc{"stats", &windowField<&WindowsRow::stats>, Need::WithoutBase},
    FieldDesc{"stats_inventory", &vec2Field<&WindowsRow::statsInventory>, Need::WithoutBase},
    FieldDesc{"level_up", &vec2Field<&WindowsRow::levelUp>, Need::WithoutBase},
};
constexpr WindowsRow kWindowsDefaults{};

// ---- MainMenu and Speaker

constexpr std::array kMainMenuFields = {
    FieldDesc{"model", &stringField<&MainMenuRow::model>, Need::WithoutBase},
    FieldDesc{"anim", &stringField<&MainMenuRow::anim>, Need::WithoutBase},
    FieldDesc{"light", &stringField<&MainMenuRow::light>, Need::WithoutBase},
    FieldDesc{"circle", &stringField<&MainMenuRow::circle>, Need::WithoutBase},
    FieldDesc{"flare", &stringField<&MainMenuRow::flare>, Need::WithoutBase},
    FieldDesc{"lens", &stringField<&MainMenuRow::lens>, Need::WithoutBase},
    FieldDesc{"lens2", &stringField<&MainMenuRow::lens2>, Need::WithoutBase},
    FieldDesc{"arrow", &stringField<&MainMenuRow::arrow>, Need::WithoutBase},
    FieldDesc{"cursor", &stringField<&MainMenuRow::cursor>, Need::WithoutBase},
    FieldDesc{"font", &stringField<&MainMenuRow::font>, Need::WithoutBase},
    FieldDesc{"glow", &stringField<&MainMenuRow::glow>, Need::WithoutBase},
    FieldDesc{"start_y", &tunedIntField<&MainMenuRow::startY>, Need::WithoutBase},
    FieldDesc{"h_space", &tunedIntField<&MainMenuRow::hSpace>, Need::WithoutBase},
};
// `start_y` and `h_space` go through `tunedIntField` and not `intField`, so their members must
// have the type that setter writes.
constexpr MainMenuRow kMainMenuDefaults{};

// A speaker is identified by `name`, so that must be present even where `portrait` may be left
// out. `prefix` states no need.
constexpr std::array kSpeakerFields = {
    FieldDesc{"name", &stringField<&SpeakerRow::name>, Need::Always},
    FieldDesc{"portrait", &stringField<&SpeakerRow::portrait>, Need::WithoutBase},
    FieldDesc{"prefix", &boolField<&SpeakerRow::prefix>},
};
// The offset must point at the member the `name` entry fills, otherwise rows would be told apart
// by another field.
constexpr std::array kSpeakerKey = {KeyPart{KeyForm::Exact, offsetof(SpeakerRow, name)}};
constexpr SpeakerRow kSpeakerDefaults{};

} // namespace

// Tries portraits first, then the ten listed words. `portrait5` leaves the suffix `5` and returns
// `kFirstPortrait + 5`. `portrait64` parses but has no slot, so it fails with PortraitSlot.
// `portrait256`, `portraitx` and a bare `portrait` do not parse and fall through to the word
// table, which refuses them as unknown names.
Result<uint8_t> readPanelButton(const Expr& value, ReadContext& context)
{
    QM_TRY_ASSIGN(const std::string_view word, readWordText(value, context));
    if (word.starts_with(kPortrait)) {
        if (const std::optional<uint8_t> slot = parseSlot(word.substr(kPortrait.size()))) {
            // The bound is checked before the addition, so the result stays within the numbers set
            // aside for portraits and does not run into others or wrap in the byte.
            if (*slot >= panel_button::kPortraitSlots) return context.fail(ValueError::PortraitSlot);
            return static_cast<uint8_t>(panel_button::kFirstPortrait + *slot);
        }
    }
    // Reads the same expression again from the start, so that `readWord` yields the number or
    // reports the unknown name itself.
    return readWord(value, kPanelButtonWords, context);
}

Result<WindowPlace> readWindowPlace(const Expr& value, ReadContext& context)
{
    WindowPlace place;
    QM_TRY(readRecord(&place, value, kWindowPlaceShape, context));
    return place;
}

// The struct in the template argument, the field table, the key and the defaults of a line must
// all belong to one row type. The setters cast from `void*`, so the compiler does not catch a
// table paired with the wrong struct. Rows with an empty key list have no member that tells one
// from another; panel places and speakers do.
const RowShape kUiSoundsShape = shapeOf<UiSoundsRow>(kUiSoundsFields, {}, kUiSoundsDefaults);
const RowShape kUiAssetsShape = shapeOf<UiAssetsRow>(kUiAssetsFields, {}, kUiAssetsDefaults);
const RowShape kUiEffectsShape = shapeOf<UiEffectsRow>(kUiEffectsFields, {}, kUiEffectsDefaults);
const RowShape kPanelPlaceShape = shapeOf<PanelPlaceRow>(kPanelPlaceFields, kPanelPlaceKey, kPanelPlaceDefaults);
const RowShape kWindowsShape = shapeOf<WindowsRow>(kWindowsFields, {}, kWindowsDefaults);
const RowShape kMainMenuShape = shapeOf<MainMenuRow>(kMainMenuFields, {}, kMainMenuDefaults);
const RowShape kSpeakerShape = shapeOf<SpeakerRow>(kSpeakerFields, kSpeakerKey, kSpeakerDefaults);

} // namespace qm::rows
