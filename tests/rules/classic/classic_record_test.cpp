// The built-in classic style rows: row counts per kind, the rows read back
// as a project would write them, and the style record that falls back on them.
#include "rules/rules_harness.h"

#include "rules/classic/classic_overrides.h"
#include "rules/loading/effect_templates.h"
#include "rules/reader/enum_words.h"
#include "rules/lookups/rules_state.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qm {
namespace {

using rows::Group;

// The classic record's rows of the kind named like the last call of `source`.
std::string classicDump(std::string_view kindName)
{
    const rows::KindInfo* kind = rows::findKind(kindName, Group::Style);
    // Reported with EXPECT because an ASSERT can't return from a function that gives a string. The
    // null check then hands back an empty text instead of following the null pointer.
    EXPECT_NE(kind, nullptr) << kindName;
    if (kind == nullptr) return {};
    return testing::dumpRows(*kind, rules::classicRecord().lists[kind->slot]);
}

TEST(ClassicRecord, HoldsTheBuiltInRowCountOfEveryStyleKind)
{
    // Material and Canvas have no built-in rows, but still need an entry: the loop below fails on
    // a style kind that isn't listed here. Whoever adds a style kind adds its count to this map.
    const std::map<std::string_view, uint32_t> expected = {
        {"WeaponFx", 43},  {"FighterFx", 9},   {"Abilities", 16},    {"FighterStrike", 1}, {"AiScoring", 11},
        {"PanelPlace", 15}, {"Windows", 1},    {"MainMenu", 1},      {"ExeVideo", 7},      {"ExeMusic", 1},
        {"Material", 0},   {"PostChain", 1},   {"DistrictMusic", 2}, {"UiSounds", 1},      {"ExeAnims", 1},
        {"UiEffects", 1},  {"UiAssets", 1},    {"HoldPoints", 1},    {"Speaker", 2},       {"GridFloor", 1},
        {"Transform", 1},  {"MidDialog", 2},   {"Device", 4},        {"StateEffect", 6},   {"RepeatTrim", 1},
        {"Canvas", 0},
    };
    size_t styleKinds = 0;
    for (const rows::KindInfo& kind : rows::allKinds()) {
        // Slots are numbered within a group, so a lookup kind's slot would pick an unrelated list
        // of the style record.
        if (kind.group != Group::Style) continue;
        ++styleKinds;
        const auto found = expected.find(kind.name);
        ASSERT_NE(found, expected.end()) << kind.name;
        EXPECT_EQ(rules::classicRecord().lists[kind.slot].count, found->second) << kind.name;
    }
    // Covers the other direction: a name in the map that is no style kind goes unnoticed in the
    // loop but makes the map larger than the count.
    EXPECT_EQ(styleKinds, expected.size());
}

// The built-in rows equal the same values written as rule rows and read.
TEST(ClassicRecord, RowsReadLikeTheSameRowsWritten)
{
    // Each source has to write all the rows of its kind, because the two dumps are compared as one
    // text: PanelPlace needs all 15. Some sources leave fields out, such as pushBarrel of UiSounds
    // or facingArrow of UiEffects; those are checked by value in KnownValuesOfPartlyKnownRows.
    const struct {
        std::string_view kind;
        std::string_view source;
    } cases[] = {
        {"PanelPlace", R"(
            PanelPlace(button = inventory, rect = [4, 21, 35, 61], hint = "hint_inventory", pressed = P(frame = 35, dx = 4), shutter = [4, 9]);
            PanelPlace(button = give, rect = [40, 21, 73, 61], hint = "give", pressed = P(frame = 36, dx = 4), shutter = [4, 9]);
            PanelPlace(button = hand, rect = [85, 5, 153, 60], hint = "hint_hand", shutter = [10, 21]);
            PanelPlace(button = short_list, rect = [155, 6, 175, 60], hint = "hint_short_list", pressed = P(frame = 37, dx = 1));
            PanelPlace(button = push, rect = [188, 21, 218, 61], hint = "push", pressed = P(frame = 38, dx = 4), shutter = [4, 9]);
            PanelPlace(button = defend, rect = [224, 21, 257, 61], hint = "hint_defend", pressed = P(frame = 39, dx = 4), shutter = [4, 9]);
            PanelPlace(button = portrait0, rect = [270, 5, 313, 52], shutter = [29, 34]);
            PanelPlace(button = portrait1, rect = [320, 5, 363, 52], shutter = [29, 34]);
            PanelPlace(button = portrait2, rect = [370, 5, 413, 52], shutter = [29, 34]);
            PanelPlace(button = portrait3, rect = [420, 5, 463, 52], shutter = [29, 34]);
            PanelPlace(button = portrait4, rect = [470, 5, 513, 52], shutter = [29, 34]);
            PanelPlace(button = turn, rect = [524, 21, 565, 60], hint = "hint_turn", shutter = [22, 28]);
            PanelPlace(button = end_turn, rect = [574, 21, 602, 60], hint = "hint_end_turn", pressed = P(frame = 40, dx = 2), shutter = [4, 9]);
            PanelPlace(button = skills, rect = [609, 20, 633, 41], hint = "hint_skills", pressed = P(frame = 41, dx = 3));
            PanelPlace(button = stats, rect = [608, 44, 633, 60], hint = "hint_stats", pressed = P(frame = 42, dx = 3));
        )"},
        {"ExeVideo", R"(
            ExeVideo(name = "introkon.avi", x = 0, y = 60, double = true, caption = true);
            ExeVideo(name = "logo1.avi", x = -1000, y = 0, double = false, caption = false);
            ExeVideo(name = "cairnway.avi", x = 0, y = 67, double = false, caption = false);
            ExeVideo(name = "fernlock.avi", x = 0, y = 80, double = false, caption = false);
            ExeVideo(name = "logo.avi", x = 80, y = 100, double = false, caption = false);
            ExeVideo(name = "presents.avi", x = 160, y = 160, double = false, caption = false);
            ExeVideo(name = "intro.avi", x = 0, y = 60, double = true, caption = false);
        )"},
        {"Windows", R"(Windows(skills = W(at = [5, 40], from = [-150, 40], size = [143, 323]), skills_inventory = [16, 75],
            stats = W(at = [450, 60], from = [700, 50], size = [185, 336]), stats_inventory = [450, 10], level_up = [250, 40]);)"},
        {"MainMenu", R"(MainMenu(model = "menu", anim = "menu", light = "harrowdeep-light.3df", circle = "white_circle.3df",
            flare = "menuflare.3df", lens = "lens.3df", lens2 = "lens2.3df", arrow = "strzalka.3df", cursor = "kursor.3df",
            font = "3d_menu", glow = "3d_menug", start_y = T(name = "MENU_START_Y", d = 220), h_space = T(name = "MENU_H_SPACE", d = 47));)"},
        {"ExeMusic", R"(ExeMusic(level_up = "upgradeparameters", battle_enter = "screenoff4", victory = "victory",
            game_over = "gameover", statistics = "statistics", battle = "battle battle2", boss = "battle3", enemy_suffix = "_enemy");)"},
        {"DistrictMusic", R"(
            DistrictMusic(prefix = "03_museum_", track = "03_museum");
            DistrictMusic(prefix = "01_port_", track = "01_port");
        )"},
        {"UiSounds", R"(UiSounds(select_hero = "selecthero", give = "invgive", click = "click", miss = "miss01 miss02",
            silence = "silents", blood = "blood1 blood2 blood3");)"},
        {"UiAssets", R"(UiAssets(panel = "sprites/game_box.spr", cursor = "sprites/mouse.spr", credits = "sprites/credits.spr",
            system_font = "04_system");)"},
        {"UiEffects", R"(UiEffects(morph_sparks = "poswiata", grid = "combatGrid.3df");)"},
        {"ExeAnims", R"(ExeAnims(fight_look = "fightlook", fight_look_two_handed = "g_fightlook", hide_back = "hide_back");)"},
        {"HoldPoints", R"(HoldPoints(one_hand = "one_hand", two_hands = "two_hands", back = "back");)"},
        {"GridFloor", R"(GridFloor(level = "04__city_hotelentrance", z = -30.0);)"},
        {"StateEffect", R"(
            StateEffect(effect = burn, turns = 3, damage = [15, 10, 5]);
            StateEffect(effect = freeze, turns = 2);
            StateEffect(effect = gas, turns = 3, damage = [15, 10, 5]);
            StateEffect(effect = soak, turns = 3);
            StateEffect(effect = sleep, turns = 2);
            StateEffect(effect = bite, turns = 0, damage = [20]);
        )"},
        {"Device", R"(
            Device(kind = time_bomb, archetype = "ft_time_bomb.ss", prefix = "TimeBomb", timer = 2);
            Device(kind = large_bomb, archetype = "ft_time_bomb_large.ss", prefix = "TimeBombLarge", timer = 6);
            Device(kind = decoy, archetype = "ft_distractor.ss", prefix = "Distractor", timer = 0);
            Device(kind = blast, archetype = "wp_timebomb_explode.s", prefix = "TimeBombExplode", timer = 0);
        )"},
        {"PostChain", R"(PostChain(steps = []);)"},
    };
    for (const auto& c : cases) {
        const testing::Stored stored = testing::storeRows(c.source);
        // Checked apart from the rows, so that a source the reader refuses shows its code and not
        // merely a text that differs.
        EXPECT_EQ(stored.error, Error::None) << c.kind << " " << static_cast<int>(stored.code);
        EXPECT_EQ(classicDump(c.kind), stored.rows) << c.kind;
    }
}

// The classic weapons' effect rows: keys, the kinds of their parts by list,
// and which of them launch a projectile.
TEST(ClassicRecord, WeaponEffectRowsHoldTheClassicKeysAndPartKinds)
{
    // A line is one row: its two keys, then the kinds of its parts in the lists pre, shot, flash
    // and hit. The numbers are kinds, not counts: 0 is an attached model, 1 a bitmap, 2 a bare
    // tunable, 3 a light, 4 a beam and 9 a mesh, as the payloads read in the next test bear out.
    // So flash=[3,0,1] in the first line is a light, a model and a bitmap. A row with flight=1
    // launches a projectile and adds its target and set.
    EXPECT_EQ(classicDump("WeaponFx"),
        "[\"\"#49 \"\"#0] pre=[] shot=[] flash=[3,0,1] hit=[] flight=0\n"
        "[\"\"#50 \"\"#0] pre=[] shot=[] flash=[3,0,1] hit=[] flight=0\n"
        "[\"\"#98 \"\"#0] pre=[] shot=[] flash=[3,0,1] hit=[] flight=0\n"
        "[\"\"#1023 \"\"#0] pre=[] shot=[] flash=[3,0,1] hit=[] flight=0\n"
        "[\"\"#1022 \"\"#26] pre=[] shot=[] flash=[3,0] hit=[] flight=0\n"
        "[\"\"#1022 \"\"#0] pre=[] shot=[] flash=[3,0] hit=[] flight=0\n"
        "[\"\"#1025 \"\"#0] pre=[] shot=[] flash=[3,0] hit=[] flight=0\n"
        "[\"\"#1076 \"\"#0] pre=[] shot=[0,1,3] flash=[] hit=[] flight=0\n"
        "[\"\"#1058 \"\"#0] pre=[] shot=[0,1,3] flash=[] hit=[] flight=0\n"
        "[\"\"#1065 \"\"#0] pre=[] shot=[0,1,3] flash=[] hit=[] flight=0\n"
        "[\"\"#1068 \"\"#0] pre=[] shot=[0,1,3] flash=[] hit=[] flight=0\n"
        "[\"\"#1079 \"\"#0] pre=[] shot=[0,1,3] flash=[] hit=[] flight=0\n"
        "[\"\"#1029 \"\"#26] pre=[4] shot=[] flash=[] hit=[] flight=0\n"
        "[\"\"#1029 \"\"#0] pre=[4] shot=[] flash=[] hit=[] flight=0\n"
        "[\"\"#1037 \"\"#0] pre=[8] shot=[] flash=[] hit=[] flight=0\n"
        "[\"\"#67 \"\"#0] pre=[0,3] shot=[] flash=[] hit=[] flight=0\n"
        "[\"\"#1078 \"\"#0] pre=[0] shot=[] flash=[] hit=[] flight=0\n"
        "[\"\"#45 \"\"#0] pre=[] shot=[] flash=[] hit=[1,3] flight=0\n"
        "[\"\"#46 \"\"#0] pre=[] shot=[] flash=[] hit=[1] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1070 \"\"#0] pre=[] shot=[] flash=[] hit=[1] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1072 \"\"#0] pre=[] shot=[] flash=[] hit=[1] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1051 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#35 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#57 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#91 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1003 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1004 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1024 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#33 \"\"#0] pre=[] shot=[] flash=[] hit=[1,1] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1027 \"\"#0] pre=[] shot=[] flash=[] hit=[1] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#86 \"\"#0] pre=[] shot=[] flash=[] hit=[1] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1032 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1030 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#41 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1028 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#89 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#40 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1005 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1006 \"\"#0] pre=[] shot=[] flash=[] hit=[] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1038 \"\"#0] pre=[] shot=[] flash=[] hit=[9] flight=0\n"
        "[\"\"#1039 \"\"#0] pre=[] shot=[] flash=[] hit=[4] flight=0\n"
        "[\"\"#1040 \"\"#0] pre=[] shot=[] flash=[] hit=[2] flight=1 target=(0,0,0) set=0\n"
        "[\"\"#1026 \"\"#0] pre=[] shot=[] flash=[] hit=[7] flight=0");
}

// Values the classic game gives for some parts, evaluated with no tunables set.
TEST(ClassicRecord, WeaponEffectPartsCarryTheGivenValues)
{
    // Rows are picked by position, which is the line of the dump above counted from 0: fx[0] is
    // #49, fx[21] is #1051, fx[39] is #1038. A row put in or moved shifts these numbers, and the
    // ones in the tables below with them.
    const std::span<const rows::WeaponFxRow> fx = rules::classicRecord().rows<rows::WeaponFxRow>();
    // With nothing to look up, each tunable falls back on the value built into the row, so the
    // numbers below are the built-in ones.
    tunables::EmptyLookup none;
    // std::get throws when the part holds another alternative, so reading a payload also checks
    // its kind.
    const auto& shotLight = std::get<rows::LightPart>(fx[0].flash[0].payload);
    EXPECT_EQ(shotLight.at.x.name, "shot_light_displacement");
    EXPECT_FLOAT_EQ(tunables::adjustFloat(none, shotLight.at.x), 200);
    EXPECT_EQ(shotLight.at.z.name, "shot_light_level");
    EXPECT_FLOAT_EQ(tunables::adjustFloat(none, shotLight.at.z), 400);
    EXPECT_EQ(shotLight.rgb.name, "shot_light_color");
    EXPECT_EQ(shotLight.rgb.fallback, (tunables::Rgb{255, 128, 64}));
    EXPECT_FLOAT_EQ(shotLight.range, 350);
    EXPECT_EQ(shotLight.ticks, 3u);
    // The first attached model sits in a different list from row to row: in flash for 0, 2 and 6,
    // in shot for 7 and 9, in pre for 16.
    const struct {
        size_t row;
        std::string_view model;
        std::string_view holdPoint;
    } attached[] = {{0, "chaingun", "one_hand"}, {2, "chaingun", "two_hands"}, {6, "nitro", "two_hands"},
                    {7, "chaingun", "chaingun"}, {9, "chaingun", "chaingun1"}, {16, "gas3", "dmuchawa"}};
    for (const auto& a : attached) {
        const rows::AttachPart* found = nullptr;
        // All three lists are walked, but only the first attached part is kept: get_if gives null
        // for other kinds, and once found is set the condition skips the rest. Row 0 passes over
        // its light, kind 3, and takes the model in second place.
        for (const rows::EffectParts list : {fx[a.row].pre, fx[a.row].shot, fx[a.row].flash})
            for (const rows::EffectPart& part : list)
                if (found == nullptr) found = std::get_if<rows::AttachPart>(&part.payload);
        ASSERT_NE(found, nullptr) << a.row;
        EXPECT_EQ(found->effect, a.model) << a.row;
        EXPECT_EQ(found->link, a.holdPoint) << a.row;
    }
    EXPECT_EQ(std::get<rows::AttachPart>(fx[7].shot[0].payload).ticks.terms[0].name, "attack_rifle_flash_timeout");
    // Row 28 has two bitmaps in its hit list, so it appears twice, with part 0 and part 1.
    const struct {
        size_t row;
        size_t part;
        std::string_view sprite;
        float size;
    } bitmaps[] = {{0, 2, "smoke2", 200}, {18, 0, "smoke2", 0}, {19, 0, "KulaExpl", 0}, {28, 0, "stun", 0},
                   {28, 1, "smoke1", 0}, {29, 0, "smoke1", 0}, {30, 0, "molotov", 800}};
    for (const auto& b : bitmaps) {
        // Row 0 keeps its bitmap in flash, after the light and the model; the other rows listed
        // have theirs in hit.
        const rows::EffectParts parts = b.row == 0 ? fx[0].flash : fx[b.row].hit;
        const auto& part = std::get<rows::BitmapPart>(parts[b.part].payload);
        EXPECT_EQ(part.b.effect, b.sprite) << b.row;
        // size is optional, and a missing one is compared as 0.
        EXPECT_FLOAT_EQ(part.size ? tunables::adjustFloat(none, *part.size) : 0, b.size) << b.row;
    }
    EXPECT_EQ(std::get<rows::BitmapPart>(fx[29].hit[0].payload).rgb->name, "attack_gasgr_col");
    // This part is a tunable number with no struct around it, the kind 2 of the dump.
    EXPECT_FLOAT_EQ(tunables::adjustFloat(none, std::get<tunables::Adjust>(fx[21].hit[0].payload)), 250);
    EXPECT_EQ(std::get<tunables::Adjust>(fx[21].hit[0].payload).name, "attack_grenade_exp");
    EXPECT_EQ(std::get<rows::BeamPart>(fx[40].hit[0].payload).b.effect, "LStrike");
    EXPECT_EQ(std::get<rows::MeshPart>(fx[39].hit[0].payload).s.mesh, "beam");
    // Rows that show a code word's parts as they stand.
    EXPECT_EQ(fx[12].pre.data(), rules::codeTemplate(rows::EffectCode::Ion).data());
    // The data pointers are compared, not the contents: the row must refer to the template's own
    // storage, and an equal copy of the parts would fail.
    EXPECT_EQ(fx[14].pre.data(), rules::codeTemplate(rows::EffectCode::Blaster).data());
    EXPECT_EQ(fx[42].hit.data(), rules::codeTemplate(rows::EffectCode::Flamethrower).data());
}

TEST(ClassicRecord, KnownValuesOfPartlyKnownRows)
{
    const rows::RulesRecord& record = rules::classicRecord();
    // The size is asserted before [0] is read. The rows from UiSounds on are read without that and
    // rest on the count of 1 that HoldsTheBuiltInRowCountOfEveryStyleKind asks for.
    ASSERT_EQ(record.rows<rows::TransformRow>().size(), 1u);
    EXPECT_EQ(record.rows<rows::TransformRow>()[0].delay, 100);
    ASSERT_EQ(record.rows<rows::RepeatTrimRow>().size(), 1u);
    EXPECT_EQ(record.rows<rows::RepeatTrimRow>()[0].anim, "knee_idle");
    ASSERT_EQ(record.rows<rows::SpeakerRow>().size(), 2u);
    EXPECT_EQ(record.rows<rows::SpeakerRow>()[0].name, "HQ");
    EXPECT_EQ(record.rows<rows::SpeakerRow>()[0].portrait, "Head Quarters");
    EXPECT_FALSE(record.rows<rows::SpeakerRow>()[0].prefix);
    EXPECT_TRUE(record.rows<rows::SpeakerRow>()[1].prefix);
    const rows::UiSoundsRow& sounds = record.rows<rows::UiSoundsRow>()[0];
    // These names are data and are compared letter for letter, so spelling and capitals count:
    // pull_barell, Itemchoose.
    EXPECT_EQ(sounds.pushBarrel, "pull_barell");
    EXPECT_EQ(sounds.itemChoose, "Itemchoose");
    EXPECT_EQ(sounds.inventoryClose, "menu_close");
    const rows::UiEffectsRow& effects = record.rows<rows::UiEffectsRow>()[0];
    EXPECT_EQ(effects.morphSparksSize, 80.0f);
    EXPECT_EQ(effects.facingArrow, "facingArrow.3df");
    EXPECT_EQ(record.rows<rows::UiAssetsRow>()[0].giveMan, "sprites/GiveMan.spr");
    EXPECT_EQ(record.rows<rows::MainMenuRow>()[0].lens2, "lens2.3df");
}

TEST(ClassicStyle, IsReadWhileNoProjectIsPublished)
{
    // Nothing is published to this state, so style() has to answer with the classic style. It
    // gives single-row kinds as plain fields and kinds with many rows as lists.
    rules::RulesState state;
    const rules::StyleRecord& style = state.style();
    EXPECT_EQ(style.mainMenu.light, "harrowdeep-light.3df");
    EXPECT_EQ(style.mainMenu.startY.name, "MENU_START_Y");
    EXPECT_EQ(style.mainMenu.startY.d, 220);
    // Canvas has no built-in row, so this size is what the style holds when no row sets it.
    EXPECT_EQ(style.canvas.width, 640);
    EXPECT_EQ(style.canvas.height, 480);
    ASSERT_EQ(style.panelPlaceRows.size(), 15u);
    // Panel rows keep the order in which they are listed: six buttons from inventory to defend
    // come first, so portrait0 is at 6 and portrait3 at 9. Its button value is the first
    // portrait's plus 3.
    const rows::PanelPlaceRow& portrait3 = style.panelPlaceRows[9];
    EXPECT_EQ(portrait3.button, rows::panel_button::kFirstPortrait + 3);
    EXPECT_EQ(portrait3.rect.left, 420);
    EXPECT_EQ(portrait3.rect.top, 5);
    EXPECT_EQ(portrait3.rect.right, 463);
    EXPECT_EQ(portrait3.rect.bottom, 52);
    EXPECT_EQ(style.exeVideoRows.size(), 7u);
    EXPECT_EQ(style.music.battleEnter, "screenoff4");
    EXPECT_EQ(style.interfaceSounds.silence, "silents");
    EXPECT_EQ(style.sharedAnimations.fightLookTwoHanded, "g_fightlook");
    EXPECT_EQ(style.interfaceEffects.shock, "current.3df");
    EXPECT_EQ(style.interfaceAssets.spinner, "other/pila.spr");
    EXPECT_EQ(style.holdPoints.twoHands, "two_hands");
    EXPECT_EQ(style.windows.stats.from.x, 700);
    EXPECT_EQ(style.speakerRows.size(), 2u);
    EXPECT_EQ(style.districtMusicRows.size(), 2u);
    ASSERT_EQ(style.gridFloorRows.size(), 1u);
    EXPECT_EQ(style.gridFloorRows[0].z, -30.0f);
}

// A project that writes no singleton rows publishes the classic ones, and
// its own empty lists stay empty.
TEST(ClassicStyle, StandsInForSingletonsAProjectLeavesOut)
{
    rules::RulesState state;
    // An empty record still counts as a published project, which is what sets this case apart from
    // a state that never published.
    state.publish(rows::RulesRecord{});
    // Without this the light below proves little, as a state with nothing published gives the same
    // one.
    ASSERT_TRUE(state.isCurrent());
    EXPECT_EQ(state.style().mainMenu.light, "harrowdeep-light.3df");
    EXPECT_EQ(state.style().windows.levelUp.x, 250);
    EXPECT_EQ(state.style().interfaceAssets.hpFont, "02_hp");
    // The unpublished style has 15 panel rows and 7 videos, so an empty list here shows that the
    // project's own record was read.
    EXPECT_TRUE(state.style().panelPlaceRows.empty());
    EXPECT_TRUE(state.style().exeVideoRows.empty());
}

// The owner's rows lie over the built-in style rows, effect rows expanded,
// and the copy stands in for the classic record and style while it is set.
TEST(ClassicRecord, OwnerRowsStandInForTheBuiltInRows)
{
    // Each row tries one way of laying over. The row for 1029 names no second key, so it meets the
    // built-in row with 0 there and not the one with 26. The row for 46 writes launch but no hit,
    // MainMenu writes one field of a single row, and fighter 120 is a new key.
    constexpr std::string_view kOwnerRows = R"(
        WeaponFx(id = 1029, pre = [code(current)]);
        WeaponFx(id = 46, launch = F(pr = P(pos = [0, 0, 0], start = [0, 0, 0], target = [5, 0, 0]), code = ball));
        MainMenu(light = "owner-light.3df");
        FighterFx(fighter = 120, hit = [code(cloud)]);
    )";
    Result<std::unique_ptr<rules::ClassicOverrides>> read =
        rules::ClassicOverrides::read("owner.qms", kOwnerRows, rules::classicTables(), rules::classicRecord());
    ASSERT_TRUE(read.ok());
    const rows::RulesRecord& owned = (*read)->record();
    // Both WeaponFx rows met a built-in key, so the count stays at 43; fighter 120 adds one to the
    // 9 FighterFx rows.
    EXPECT_EQ(owned.rows<rows::WeaponFxRow>().size(), 43u);
    EXPECT_EQ(owned.rows<rows::FighterFxRow>().size(), 10u);

    // The new record lives inside `read`, so the former one must be put back before the test ends.
    // No ASSERT stands between the two calls, because its early return would skip the restore.
    const rows::RulesRecord* previous = rules::setClassicRecord(&owned);
    rules::RulesState state;
    const std::span<const rows::WeaponFxRow> fx = state.current().rows<rows::WeaponFxRow>();
    const rows::KindInfo& weaponFx = *rows::findKind("WeaponFx", Group::Style);
    // Positions 12 and 13 are the two rows of 1029. The one with 26 still has its single part,
    // while the other now holds two parts of kind 4 where the built-in row has one.
    EXPECT_EQ(testing::dumpRows(weaponFx, rows::sliceOf(fx.subspan(12, 2))),
              "[\"\"#1029 \"\"#26] pre=[4] shot=[] flash=[] hit=[] flight=0\n"
              "[\"\"#1029 \"\"#0] pre=[4,4] shot=[] flash=[] hit=[] flight=0");
    // hit was not written, so the built-in part stays, while target.x inside launch goes from 0 to
    // 5.
    EXPECT_EQ(fx[18].hit.size(), 1u);
    EXPECT_EQ(fx[18].launch.pr.target.x, 5);
    EXPECT_EQ(fx[18].launch.look, rows::FlightLook::Ball);
    // back() is the row added for fighter 120, since new keys go to the end.
    EXPECT_EQ(state.current().rows<rows::FighterFxRow>().back().hit.size(), 1u);
    EXPECT_EQ(state.style().mainMenu.light, "owner-light.3df");
    // The owner wrote only light, so model keeps its built-in value.
    EXPECT_EQ(state.style().mainMenu.model, "menu");
    EXPECT_EQ(state.style().panelPlaceRows.size(), 15u);

    rules::setClassicRecord(previous);
    // After the restore both the style and the record show built-in values again: the style
    // follows each swap, and the pre list of row 13 is back to one part, so the owner's two never
    // reached the built-in row.
    EXPECT_EQ(rules::classicStyle().mainMenu.light, "harrowdeep-light.3df");
    EXPECT_EQ(rules::classicRecord().rows<rows::WeaponFxRow>()[13].pre.size(), 1u);
}

} // namespace
} // namespace qm
