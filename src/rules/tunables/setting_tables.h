// The known settings (name, kind, compiled default) and the setting families:
// named groups of fields, each field writing one setting.
#pragma once

#include "rules/tunables/tunables_lookup.h"

#include <span>
#include <string_view>

namespace qm::tunables {

struct SettingDefault {
    std::string_view name;
    Value value;  // its kind is the setting's kind
};

struct SettingField {
    std::string_view family;  // the block or call name, byte for byte
    std::string_view word;    // the lower-case family word; empty for module-level families
    std::string_view field;
    std::string_view setting;
    bool inItem = false;      // written as an item's call in a game or weapon block
};

// Sorted by name (bytes).
std::span<const SettingDefault> settingDefaults();
std::span<const SettingField> settingFields();
// Byte-exact; null when the name is not a known setting.
const SettingDefault* findSettingDefault(std::string_view name);
const SettingField* findSettingField(std::string_view family, std::string_view field);
// Whether a family of that exact name exists, written at module level
// (inItem false) or as an item's call (inItem true).
bool isSettingFamily(std::string_view name, bool inItem);

} // namespace qm::tunables
