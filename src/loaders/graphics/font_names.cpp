/*
 * Builds font paths and names by joining fixed parts to a font's name, giving nothing when the
 * result is too long.
 */
#include "loaders/graphics/font_names.h"

#include <array>

namespace qm::fonts {
namespace {

// Text exactly as long as the capacity fits; longer text is refused, never cut.
std::optional<std::string> fitting(std::string text, size_t capacity)
{
    if (text.size() > capacity) return std::nullopt;
    return text;
}

// Order matters: entry 0 belongs to language index 2.
constexpr std::array<std::string_view, 8> kLanguageSuffixes = {"_pl", "_de", "_fr", "_cz", "_nl", "_sp", "_it", "_hu"};

} // namespace

std::optional<std::string> glyphPath(std::string_view name, size_t capacity)
{
    return fitting(std::string("fonts/").append(name).append("_1.fnt"), capacity);
}

std::optional<std::string> variantPath(std::string_view name, size_t capacity)
{
    return fitting(std::string("fonts/").append(name).append(".fnt"), capacity);
}

std::optional<std::string> baseName(std::string_view name, size_t capacity)
{
    return fitting(std::string(name).append("_1"), capacity);
}

std::optional<std::string> languageName(std::string_view name, uint32_t languageIndex, size_t capacity)
{
    // These bounds keep the table look-up in range and the index one digit: "arial" with 2 gives
    // "arial_2_pl", with 9 "arial_9_hu".
    if (languageIndex < 2 || languageIndex > 9) return std::nullopt;
    std::string text(name);
    text.push_back('_');
    text.push_back(static_cast<char>('0' + languageIndex));
    text.append(kLanguageSuffixes[languageIndex - 2]);
    return fitting(std::move(text), capacity);
}

} // namespace qm::fonts
