// The interface text keys: the fixed words with which a project names a
// classic text id ("use" for 4, "menu_new_game" for 300, ...), and the
// display name of a hero from the classic texts.
#pragma once

#include "core/catalogue/text_map.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace qm::core {

struct UiTextKey {
    std::string_view key;
    uint32_t id = 0;
};

namespace uiTexts {

inline constexpr size_t kKeyCount = 142;

// Every key with its id, in id order.
std::span<const UiTextKey> keys();

// The id of the key: equal length, only A-Z folded to lower case in the
// given key, every other byte equal. None for any other text, the empty one
// included.
std::optional<uint32_t> idOfKey(std::string_view key);

} // namespace uiTexts

// What the display name needs of the object the name finds.
struct NamedObject {
    bool isActor = false;
    int32_t classicId = 0;
};

namespace ui {

// The name of a hero as the interface shows it: the classic text of its
// classic id, "Not Defined" when there is none; a name that finds no actor
// is given back as it is.
std::string_view heroDisplayName(const TextMap* texts, std::string_view name, std::optional<NamedObject> object);

} // namespace ui

} // namespace qm::core
