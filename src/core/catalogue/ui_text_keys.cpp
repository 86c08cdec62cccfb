/*
 * Finds the number behind an interface key word and picks the text shown for a hero. idOfKey walks
 * the constant table from the front and lets matchesKey compare each entry with the caller's key,
 * so the first match decides the id. heroDisplayName does not use that table: it goes from an
 * object's classic id straight to the text map. Nothing here changes after start-up, so calls may
 * come in any order.
 */
#include "core/catalogue/ui_text_keys.h"

#include <array>

namespace qm::core {
namespace {

// The ids have gaps (317 is followed by 319, 902 by 904), so an id can't be worked out from a
// position. kKeyCount has to grow with the table: one entry too many does not compile, while one
// too few leaves a last entry with an empty key and id 0, which an empty key would then match.
constexpr std::array<UiTextKey, uiTexts::kKeyCount> kKeys = {{
    {"not_defined", 0}, {"open", 1}, {"close", 2}, {"take", 3}, {"use", 4}, {"cancel", 5}, {"ok", 6}, {"explore", 7},
    {"take_all", 8}, {"take_selected", 9}, {"turn_on", 10}, {"turn_off", 11}, {"switch_on", 12}, {"switch_off", 13},
    {"pull_on", 14}, {"pull_off", 15}, {"up", 16}, {"down", 17}, {"heal", 18}, {"menu_new_game", 300},
    {"menu_save", 301}, {"menu_options", 302}, {"menu_credits", 303}, {"menu_exit", 304}, {"menu_main", 305},
    {"menu_back", 306}, {"menu_load", 307}, {"menu_options_title", 308}, {"menu_sound", 309}, {"menu_graphics", 310},
    {"menu_empty", 311}, {"menu_shadows", 312}, {"shadows_off", 313}, {"shadows_simple", 314}, {"shadows_real", 315},
    {"menu_music_volume", 316}, {"menu_sfx_volume", 317}, {"menu_on", 319}, {"menu_off", 320}, {"menu_volume", 321},
    {"menu_gamma", 322}, {"menu_resume", 323}, {"menu_disable", 324}, {"menu_enable", 325}, {"menu_disabled", 326},
    {"menu_enabled", 327}, {"menu_voice_volume", 328}, {"experience", 350}, {"stat_hp", 351},
    {"stat_walk_range", 352}, {"stat_luck", 353}, {"stat_accuracy", 354}, {"stat_counter", 355},
    {"stat_calmness", 356}, {"stat_level", 360}, {"game_over", 500}, {"victory", 501}, {"hint_inventory", 502},
    {"give", 503}, {"hint_hand", 504}, {"hint_short_list", 505}, {"push", 506}, {"hint_defend", 507},
    {"hint_turn", 508}, {"hint_end_turn", 509}, {"hint_skills", 510}, {"hint_stats", 511}, {"accept", 512},
    {"no_ammo", 513}, {"out_of_range", 514}, {"cannot_use", 515}, {"counterattack", 516}, {"player_turn", 517},
    {"enemy_turn", 518}, {"luck", 519}, {"miss", 520}, {"skill_up", 521}, {"to", 522}, {"on", 523},
    {"level_up", 524}, {"recharging", 525}, {"state_tranquilized", 526}, {"state_gassed", 527},
    {"state_bitten", 528}, {"state_flammable", 529}, {"state_enraged", 530}, {"retry_battle", 531}, {"yes", 532},
    {"no", 533}, {"torso", 550}, {"hand", 551}, {"picture", 552}, {"tab_weapons", 553}, {"tab_medicine", 554},
    {"tab_other", 555}, {"exit", 556}, {"weapons_skill", 557}, {"hp", 560}, {"armor", 561}, {"protects_fire", 562},
    {"protects_electricity", 563}, {"protects_decoy", 564}, {"protects_energy", 565}, {"protects_freeze", 566},
    {"protects_sleep", 567}, {"protects_gas", 568}, {"counter", 569}, {"damage", 570}, {"armor_light", 571},
    {"armor_medium", 572}, {"armor_heavy", 573}, {"special_skill", 574}, {"healing", 575}, {"hp_short", 576},
    {"level_short", 577}, {"exp", 578}, {"resist_fire", 801}, {"resist_electricity", 802}, {"resist_attract", 803},
    {"resist_energy", 804}, {"resist_freeze", 805}, {"resist_tranq", 806}, {"resist_gas", 807},
    {"resist_flammable", 808}, {"sys_title", 900}, {"sys_no_video", 901}, {"sys_continue", 902},
    {"sys_sprites_failed", 904}, {"sys_no_audio", 905}, {"sys_continue_audio", 906}, {"sys_loading", 907},
    {"sys_converting", 908}, {"sys_out_of_memory", 909}, {"sys_insert_disc", 910}, {"sys_retry", 911},
    {"sys_abort", 912}, {"sys_directx_failed", 913}, {"sys_no_directx", 914}, {"sys_no_hw_scaling", 915},
    {"sys_ok", 916}, {"sys_cancel", 917}, {"language", 950},
}};

// The two sides are not alike: only `key` is folded, so a capital letter in a table entry
// (`candidate`) could never match.
bool matchesKey(std::string_view candidate, std::string_view key)
{
    // Equal sizes also keep candidate[i] within bounds in the loop below.
    if (candidate.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). The range test must come first: '_'
        // (0x5F) would otherwise become 0x7F and "take_all" would not match itself.
        const char folded = (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c;
        if (folded != candidate[i]) return false;
    }
    return true;
}

} // namespace

namespace uiTexts {

std::span<const UiTextKey> keys() { return kKeys; }

// "Menu_Save" gives 301. "not_defined" gives a real 0, so callers have to test the optional and
// not the number.
std::optional<uint32_t> idOfKey(std::string_view key)
{
    for (const UiTextKey& entry : kKeys)
        if (matchesKey(entry.key, key)) return entry.id;
    return std::nullopt;
}

} // namespace uiTexts

namespace ui {

std::string_view heroDisplayName(const TextMap* texts, std::string_view name, std::optional<NamedObject> object)
{
    // The view handed back here borrows the caller's name and lives no longer than it.
    if (!object || !object->isActor) return name;
    return textMap::getOr(texts, static_cast<uint32_t>(object->classicId), "Not Defined");
}

} // namespace ui

} // namespace qm::core
