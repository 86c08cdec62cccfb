/*
 * Builds one resistance entry from up to three sources and stores it in a fixed-size list. The
 * rule row is applied first, then the caller's text and level each override their own part, so
 * that order must hold. Classic id and class name together form an entry's key.
 */
#include "core/world/resist_entries.h"

#include "platform/text.h"
#include "rules/lookups/lookups.h"
#include "script/values/names.h"

#include <algorithm>

namespace qm::core {
namespace {

struct ResistWord {
    std::string_view word;
    uint8_t flag;
};

// The number is an index into ResistEntry::flags, so it must follow the order of that array.
constexpr ResistWord kWords[] = {
    {"fire", 0},   {"electricity", 1}, {"elect", 1}, {"shock", 1},     {"decoy", 2},     {"attract", 2},
    {"energy", 3}, {"freeze", 4},      {"cold", 4},  {"tranq", 5},     {"sleep", 5},     {"gas", 6},
    {"poison", 6}, {"flammable", 7},   {"flame", 7},
};

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// Words must match whole: "Cold, gas" sets flags 4 and 6, while "fireproof" sets none.
std::array<bool, rows::kResistanceCount> flagsOf(std::string_view text)
{
    std::array<bool, rows::kResistanceCount> flags{};
    size_t at = 0;
    while (at < text.size()) {
        if (isSeparator(text[at])) {
            ++at;
            continue;
        }
        size_t end = at;
        while (end < text.size() && !isSeparator(text[end])) ++end;
        const std::string_view word = text.substr(at, end - at);
        for (const ResistWord& known : kWords)
            if (text::equalsIgnoreCase(word, known.word)) flags[known.flag] = true;
        at = end;
    }
    return flags;
}

bool passedOver(uint32_t id)
{
    if (id < 100 || id > 139) return false;
    return id != 103 && id != 104 && id != 111 && id != 112 && id != 134;
}

ResistEntry* sameEntry(ResistList& list, const ResistEntry& entry)
{
    for (uint32_t i = 0; i < list.count; ++i) {
        ResistEntry& held = list.entries[i];
        if (held.classicId == entry.classicId && text::equalsIgnoreCase(held.name, entry.name)) return &held;
    }
    return nullptr;
}

} // namespace

Status addResistEntry(ResistList& list, rules::RulesState& rules, const rules::RowKey& key,
                      std::optional<std::string_view> text, std::optional<int32_t> level, bool keepEveryId)
{
    if (!keepEveryId && passedOver(key.classicId)) return success();
    ResistEntry entry;
    entry.classicId = key.classicId;
    if (!key.className.empty()) {
        QM_TRY_ASSIGN(const names::NameId id, names::intern(key.className));
        entry.name = names::table().text(id);
    }
    const rules::ObjectRows found = rules::objectRows(rules, key);
    if (const rows::ResistRow* row = found.resist) {
        entry.text = row->note;
        // The row's armour is taken as it stands; only a level passed in is clamped and negated,
        // so that 5 becomes -3 and -2 becomes 0.
        entry.level = row->armor;
        for (size_t i = 0; i < rows::kResistanceCount; ++i) entry.flags[i] = row->resist[i] != 0;
    }
    // A text that is present but empty still replaces the row's and clears every flag, while the
    // row's level stays.
    if (text) {
        entry.text = *text;
        entry.flags = flagsOf(*text);
    }
    // Armour makes a negative level, as the battle code reads armour.
    if (level) entry.level = -std::clamp(*level, 0, 3);
    // Looking for the key before testing the capacity lets a full list still update its entries; a
    // new key is then dropped and the call succeeds.
    if (ResistEntry* held = sameEntry(list, entry)) *held = entry;
    else if (list.count < ResistList::kCapacity) list.entries[list.count++] = entry;
    return success();
}

} // namespace qm::core
