// The file names of the classic fonts: the base glyph file, the language
// variants of an edition, and the two interface fonts' classic names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm::fonts {

// Each answers none when the name does not fit in the buffer it is built in.
// "fonts/" + name + "_1.fnt"
std::optional<std::string> glyphPath(std::string_view name, size_t capacity = 256);
// "fonts/" + name + ".fnt"
std::optional<std::string> variantPath(std::string_view name, size_t capacity = 256);
// name + "_1"
std::optional<std::string> baseName(std::string_view name, size_t capacity = 48);
// name + "_" + index + the edition's suffix, for the language indexes 2 to 9
// ("_pl", "_de", "_fr", "_cz", "_nl", "_sp", "_it", "_hu"); none for others.
std::optional<std::string> languageName(std::string_view name, uint32_t languageIndex, size_t capacity = 64);

// The interface fonts the classic game names when no rules name others.
struct UiFontNames {
    std::string_view small = "03_small";
    std::string_view system = "04_system";
};

} // namespace qm::fonts
