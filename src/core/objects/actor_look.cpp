/*
 * Maps animation names to codes and uses those codes to decide whether a new animation slot
 * replaces an old one. A slot is appended unless the classic rules apply, its name has a code and
 * an entry of the same stance shares that code. Names and animations are stored as views, so their
 * texts must outlive the table.
 */
#include "core/objects/actor_look.h"

#include "platform/text.h"

namespace qm::actorClass {
namespace {

struct NamedCode {
    std::string_view name;
    uint8_t code;
};

// The 66 standard animation names; `stair_up` shares `stair_down`'s 13 and
// 14 belongs to no name.
constexpr NamedCode kAnimCodes[] = {
    {"death", 23},           {"push_start", 6},        {"push_end", 8},         {"push_walk", 7},
    {"walk", 2},             {"stepping", 3},          {"run", 4},              {"ladder_start", 9},
    {"ladder_end", 11},      {"ladder_walk", 10},      {"strafe", 12},          {"stair_down", 13},
    {"stair_up", 13},        {"walk_footbridge", 15},  {"jump_start", 16},      {"jump_end", 17},
    {"jump_hang", 18},       {"crouch", 19},           {"defend", 5},           {"defend_start", 65},
    {"defend_end", 66},      {"scary", 20},            {"dodge", 21},           {"hit", 22},
    {"delirium", 24},        {"delirium_up", 25},      {"hide", 26},            {"hide_back", 27},
    {"take_out", 28},        {"pickup_start", 29},     {"pickup_end", 30},      {"pickup_wait", 31},
    {"use_aid", 32},         {"use_medicine", 33},     {"use_radio", 34},       {"kneel_down", 35},
    {"kneel_idle", 36},      {"kneel_up", 37},         {"attack_axe", 38},      {"attack_baseball", 39},
    {"attack_boxing", 40},   {"attack_knife", 41},     {"attack_butcher", 42},  {"attack_dynamit", 43},
    {"attack_fireworks", 44}, {"attack_grenade", 45},  {"attack_bazooka", 46},  {"attack_flame", 47},
    {"attack_machinegun", 48}, {"attack_rifle", 49},   {"attack_sniper", 50},   {"attack_molotov", 51},
    {"attack_gun", 52},      {"attack_shocker", 53},   {"attack_stone", 54},    {"attack_syringe", 55},
    {"attack_sabre", 56},    {"attack_timebomb", 57},  {"attack_chaingun", 58}, {"attack_blaster", 59},
    {"attack_ionrifle", 60}, {"short_attack", 61},     {"long_attack", 62},     {"attack_3", 63},
    {"ponton_out", 64},      {"appearEnd", 1},
};
// Catches a row lost or added by accident: codes 1 to 66 without 14 are 65, and the shared 13
// makes 66 rows.
static_assert(std::size(kAnimCodes) == 66);

} // namespace

std::optional<uint8_t> animCode(std::string_view name)
{
    // A linear scan in table order. An unknown name gives no value instead of a code, so callers
    // can tell the two apart.
    for (const NamedCode& row : kAnimCodes)
        if (text::equalsIgnoreCase(row.name, name)) return row.code;
    return std::nullopt;
}

Status addAnim(HostList<AnimEntry>& table, std::pmr::memory_resource& arena, bool engineRules, uint8_t stance,
               std::string_view name, std::string_view animation)
{
    if (!engineRules) {
        if (const std::optional<uint8_t> code = animCode(name)) {
            for (uint32_t i = 0; i < table.size(); ++i) {
                // An entry whose own name has no code compares unequal here and is passed over.
                // "stair_up" does match an earlier "stair_down" of the same stance, as both give
                // 13.
                if (table[i].stance != stance || animCode(table[i].name) != code) continue;
                // The list may still share storage with the class record it was copied from;
                // writing through `table[i]` would change that record too.
                QM_TRY_ASSIGN(AnimEntry* const entry, table.writable(arena, i));
                // The name is replaced along with the animation, since the two names may differ
                // while sharing a code. The entry keeps its place and stance.
                entry->name = name;
                entry->animation = animation;
                return success();
            }
        }
    }
    // Names without a code always end here, so repeated ones pile up as separate entries.
    return table.push(arena, AnimEntry{name, animation, stance});
}

} // namespace qm::actorClass
