// The classic game's texts at start-up: the string table "string.tab" of
// "common/lang.dat" parsed into id-keyed texts, and the interface language
// index that text 950 gives.
#pragma once

#include "loaders/store/io.h"
#include "loaders/texts/string_table.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qm::classic {

inline constexpr uint32_t kLanguageTextId = 950;

struct ClassicTexts {
    std::vector<uint8_t> bytes;  // the string table entry; the texts point into them
    texts::IdTextMap byId;
    uint8_t language = 0;
};

// The leading decimal digits of the text; 0 when it starts with anything
// else, is empty, or the value reaches 256.
uint8_t languageIndexOf(std::string_view text);
// The index of text 950; 0 when it is missing.
uint8_t languageIndex(const texts::IdTextMap& byId);

// The first "string.tab" entry (ASCII case ignored) of the folder's
// "common/lang.dat". None, silently, when the archive, the entry, its read or
// its parse fails.
std::optional<ClassicTexts> loadTexts(Io& io, DirHandle dataFolder);

} // namespace qm::classic
