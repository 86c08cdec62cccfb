// The classic interface and media rows: panel buttons, windows, the main
// menu, music and videos, interface sounds, pictures and effects, speakers
// and grid floors.
#include "rules/classic/classic_record.h"

#include <array>

namespace qm::rules::classic {
namespace {

using rows::PanelPlaceRow;
using rows::PanelRect;
using rows::PressedLook;
using rows::Vec2;
namespace button = rows::panel_button;

// Fills one panel row at compile time. An empty optional is stored as it is, so the row itself
// records that a button has no pressed look or no shutter; fields of the row that are not set here
// keep their defaults.
constexpr PanelPlaceRow panelButton(uint8_t which, PanelRect rect, std::string_view hint,
                                    std::optional<PressedLook> pressed, std::optional<Vec2> shutter)
{
    PanelPlaceRow row;
    row.button = which;
    row.rect = rect;
    row.hint = hint;
    row.pressed = pressed;
    row.shutter = shutter;
    return row;
}

// A portrait differs from its neighbours just in slot and left edge: slot 0 at 270 gets the
// rectangle 270, 5 to 313, 52, with no hint and no pressed look. Slots count up from
// kFirstPortrait, so the five portraits need five button numbers in a row.
constexpr PanelPlaceRow portrait(uint8_t slot, float left)
{
    return panelButton(button::kFirstPortrait + slot, {left, 5, left + 43, 52}, {}, std::nullopt, Vec2{29, 34});
}

// Rectangles are left, top, right, bottom. Portraits start 50 apart and are 43 wide, which leaves
// gaps of 7; the last ends at 470 + 43 = 513, short of the turn button at 524. The size is written
// by hand: with too few entries the build still passes and the array ends in default rows, so
// change 15 together with the list.
constexpr std::array<PanelPlaceRow, 15> kPanelPlaces = {
    panelButton(button::kInventory, {4, 21, 35, 61}, "hint_inventory", PressedLook{35, 4}, Vec2{4, 9}),
    panelButton(button::kGive, {40, 21, 73, 61}, "give", PressedLook{36, 4}, Vec2{4, 9}),
    panelButton(button::kHand, {85, 5, 153, 60}, "hint_hand", std::nullopt, Vec2{10, 21}),
    panelButton(button::kShortList, {155, 6, 175, 60}, "hint_short_list", PressedLook{37, 1}, std::nullopt),
    panelButton(button::kPush, {188, 21, 218, 61}, "push", PressedLook{38, 4}, Vec2{4, 9}),
    panelButton(button::kDefend, {224, 21, 257, 61}, "hint_defend", PressedLook{39, 4}, Vec2{4, 9}),
    portrait(0, 270),
    portrait(1, 320),
    portrait(2, 370),
    portrait(3, 420),
    portrait(4, 470),
    panelButton(button::kTurn, {524, 21, 565, 60}, "hint_turn", std::nullopt, Vec2{22, 28}),
    panelButton(button::kEndTurn, {574, 21, 602, 60}, "hint_end_turn", PressedLook{40, 2}, Vec2{4, 9}),
    panelButton(button::kSkills, {609, 20, 633, 41}, "hint_skills", PressedLook{41, 3}, std::nullopt),
    panelButton(button::kStats, {608, 44, 633, 60}, "hint_stats", PressedLook{42, 3}, std::nullopt),
};

// Taking x as the left edge, skills starts with its right edge at -150 + 143 = -7, just off the
// canvas, and keeps its y of 40. Stats starts at 700, beyond the 640 wide canvas, and rests with
// its right edge at 450 + 185 = 635. A change of width must keep both sums in step. The three
// opening braces are the std::array, the array inside it and the row.
constexpr std::array<rows::WindowsRow, 1> kWindows = {{{
    .skills = {.at = {5, 40}, .from = {-150, 40}, .size = {143, 323}},
    .skillsInventory = {16, 75},
    .stats = {.at = {450, 60}, .from = {700, 50}, .size = {185, 336}},
    .statsInventory = {450, 10},
    .levelUp = {250, 40},
}}};

constexpr std::array<rows::MainMenuRow, 1> kMainMenu = {{{
    .model = "menu",
    .anim = "menu",
    .light = "harrowdeep-light.3df",
    .circle = "white_circle.3df",
    .flare = "menuflare.3df",
    .lens = "lens.3df",
    .lens2 = "lens2.3df",
    .arrow = "strzalka.3df",
    .cursor = "kursor.3df",
    .font = "3d_menu",
    .glow = "3d_menug",
    .startY = {"MENU_START_Y", 220},
    .hSpace = {"MENU_H_SPACE", 47},
}}};

// A flag left out keeps the row type's default, so doubleSize is set for the two intro videos and
// caption for the first of them alone.
constexpr std::array<rows::ExeVideoRow, 7> kVideos = {{
    {.name = "introkon.avi", .x = 0, .y = 60, .doubleSize = true, .caption = true},
    {.name = "logo1.avi", .x = -1000, .y = 0},
    {.name = "cairnway.avi", .x = 0, .y = 67},
    {.name = "fernlock.avi", .x = 0, .y = 80},
    {.name = "logo.avi", .x = 80, .y = 100},
    {.name = "presents.avi", .x = 160, .y = 160},
    {.name = "intro.avi", .x = 0, .y = 60, .doubleSize = true},
}};

// One field can carry several names parted by spaces, as battle does with battle and battle2; the
// sounds below do the same for miss and blood.
constexpr std::array<rows::ExeMusicRow, 1> kMusic = {{{
    .levelUp = "upgradeparameters",
    .battleEnter = "screenoff4",
    .victory = "victory",
    .gameOver = "gameover",
    .statistics = "statistics",
    .battle = "battle battle2",
    .boss = "battle3",
    .enemySuffix = "_enemy",
}}};

// The prefixes keep their closing underscore, which the track names lack. Under a prefix test a
// name starting with 01_portal therefore does not match 01_port_.
constexpr std::array<rows::DistrictMusicRow, 2> kDistrictMusic = {{
    {.prefix = "03_museum_", .track = "03_museum"},
    {.prefix = "01_port_", .track = "01_port"},
}};

// The given names keep their classic spellings ("pull_barell", "silents"):
// they name sounds of the classic data.
constexpr std::array<rows::UiSoundsRow, 1> kSounds = {{{
    .selectHero = "selecthero",
    .give = "invgive",
    .itemChoose = "Itemchoose",
    .itemPut = "Itemput",
    .itemSelect = "invselect",
    .weaponsTab = "invbuttonweapons",
    .itemsTab = "invbuttonitems",
    .keysTab = "invbuttonkeys",
    .explosion = "granat",
    .noAmmo = "battle_noammo",
    .setPoints = "upgrade_setpoints",
    .takeItems = "takeitems1",
    .safeKey = "safekey",
    .heal = "health2",
    .menuSlideIn = "battle_menuslide_in",
    .menuSlideOut = "battle_menuslide_out",
    .pushBarrel = "pull_barell",
    .pushBox = "pull_wood_box",
    .click = "click",
    .keyboard = "keyboard",
    .menuOpen = "menu1",
    .keyAccept = "keyaccept",
    .miss = "miss01 miss02",
    .walkOk = "setway",
    .walkBad = "setway-wrong",
    .inventoryOpen = "menu_open",
    .inventoryClose = "menu_close",
    .silence = "silents",
    .blood = "blood1 blood2 blood3",
}}};

constexpr std::array<rows::ExeAnimsRow, 1> kAnims = {{{
    .fightLook = "fightlook",
    .fightLookTwoHanded = "g_fightlook",
    .hideBack = "hide_back",
}}};

// The flash parts in classic_effect_rows.cpp spell out one_hand and two_hands as literals of their
// own, so a name changed here has to be changed there as well.
constexpr std::array<rows::HoldPointsRow, 1> kHoldPoints = {{{
    .oneHand = "one_hand",
    .twoHands = "two_hands",
    .back = "back",
}}};

constexpr std::array<rows::UiEffectsRow, 1> kEffects = {{{
    .morphSparks = "poswiata",
    .effectMesh = "chaingun",
    .explosion = "explosion1",
    .selectMarker = "sel.3df",
    .facingArrow = "facingArrow.3df",
    .clickMarker = "disturb.3df",
    .areaMarker = "strzalki.3df",
    .shock = "current.3df",
    .grid = "combatGrid.3df",
}}};

// The fields ending in Font hold bare font names, while the others hold sprite paths with folder
// and extension; the spinner is the one sprite outside the sprites folder.
constexpr std::array<rows::UiAssetsRow, 1> kAssets = {{{
    .panel = "sprites/game_box.spr",
    .cursor = "sprites/mouse.spr",
    .fighterInfo = "sprites/FighterInfo.spr",
    .border = "sprites/border.spr",
    .spinner = "other/pila.spr",
    .atlas = "sprites/fonts.spr",
    .skills = "sprites/WeaponSkill.spr",
    .intro = "sprites/intro.spr",
    .heroStats = "sprites/HeroStats.spr",
    .dialogBox = "sprites/dialog_box.spr",
    .report = "sprites/raport.spr",
    .itemList = "sprites/item_list.spr",
    .scrollbar = "sprites/GScrollBar.spr",
    .inventory = "sprites/inventory.spr",
    .giveMan = "sprites/GiveMan.spr",
    .examine = "sprites/ebox.spr",
    .examineBox = "sprites/examine_box.spr",
    .safe = "sprites/sejf.spr",
    .save = "sprites/save.spr",
    .credits = "sprites/credits.spr",
    .hpFont = "02_hp",
    .safeFont = "03_sejf",
    .msgFont = "3d_msg",
    .creditsFont = "01_credits",
    .dialogFont = "02_dialog",
    .smallFont = "03_small",
    .systemFont = "04_system",
}}};

// The second speaker is a hero of the classic game whose names this engine
// was not told: a placeholder that matches no speaker.
constexpr std::array<rows::SpeakerRow, 2> kSpeakers = {{
    {.name = "HQ", .portrait = "Head Quarters", .prefix = false},
    {.name = "placeholder_hero_speaker", .portrait = "placeholder_hero_portrait", .prefix = true},
}};

constexpr std::array<rows::GridFloorRow, 1> kGridFloors = {{{.level = "04__city_hotelentrance", .z = -30.0f}}};

} // namespace

// A table above has no effect until it is set here. Each call names a different row type, and no
// type is shared with putBattleRows or putEffectRows. The record's lists hold a pointer and a
// count, as builtInRecord shows, so the tables need static storage: a table local to this function
// would be gone while the record is still in use.
void putInterfaceRows(rows::RulesRecord& record)
{
    record.set<rows::PanelPlaceRow>(kPanelPlaces);
    record.set<rows::WindowsRow>(kWindows);
    record.set<rows::MainMenuRow>(kMainMenu);
    record.set<rows::ExeVideoRow>(kVideos);
    record.set<rows::ExeMusicRow>(kMusic);
    record.set<rows::DistrictMusicRow>(kDistrictMusic);
    record.set<rows::UiSoundsRow>(kSounds);
    record.set<rows::ExeAnimsRow>(kAnims);
    record.set<rows::UiEffectsRow>(kEffects);
    record.set<rows::UiAssetsRow>(kAssets);
    record.set<rows::HoldPointsRow>(kHoldPoints);
    record.set<rows::SpeakerRow>(kSpeakers);
    record.set<rows::GridFloorRow>(kGridFloors);
}

} // namespace qm::rules::classic
