/*
 * Parses the level's lights in a fixed line order: the counted omni lights, then ambient,
 * directional and shadow settings. Inside an omni line the order is free, because keyValue
 * searches the line for each key by itself. All the steps share one LineReader, and the first
 * error ends the parse.
 */
#include "loaders/levels/lights_file.h"

#include "platform/text.h"

#include <optional>

namespace qm::levelFiles {
namespace {

using levelText::LineReader;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The text after the key's first occurrence, up to the next ':' less the name
// of the next key right before it; to the end of the line without one.
std::optional<std::string_view> keyValue(std::string_view line, std::string_view key)
{
    const size_t at = line.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = line.substr(at + key.size());
    const size_t colon = value.find(':');
    if (colon == std::string_view::npos) return value;
    // Steps back over the next key's letters. In "pos:1,2,3 color:1,1,1" the value of "pos:" first
    // reaches to the colon after "color", then shrinks to "1,2,3 ".
    size_t end = colon;
    while (end > 0 && isLetter(value[end - 1])) --end;
    return value.substr(0, end);
}

Result<float> parseRange(std::string_view value)
{
    std::optional<float> range;
    size_t fields = 0;
    levelText::forEachField(value, " ,", [&](std::string_view field) {
        if (++fields == 1) range = levelText::parseDecimalFloat(text::trimBlanks(field));
        // A second field ends the walk with the count at 2, so "50 60" is refused below, as is a
        // value without fields.
        return fields == 1;
    });
    if (fields != 1 || !range) return Error::BadSyntax;
    return *range;
}

Result<OmniLight> parseOmniLine(std::string_view line)
{
    const std::optional<std::string_view> pos = keyValue(line, "pos:");
    const std::optional<std::string_view> color = keyValue(line, "color:");
    const std::optional<std::string_view> range = keyValue(line, "range:");
    // All three keys are required, and this test must come before the optionals are read below.
    if (!pos || !color || !range) return Error::BadSyntax;
    OmniLight light;
    QM_TRY_ASSIGN(light.pos, levelText::parseVec3(*pos, " ,"));
    QM_TRY_ASSIGN(light.color, levelText::parseVec3(*color, " ,"));
    QM_TRY_ASSIGN(light.range, parseRange(*range));
    return light;
}

Result<levelText::Vec3> expectVec3(LineReader& reader, std::string_view key)
{
    QM_TRY_ASSIGN(const std::string_view value, levelText::expectKey(reader, key));
    // Only commas separate the numbers here, whereas omni lines also split at blanks.
    return levelText::parseVec3(value, ",");
}

Result<LevelLights> parseLightsText(std::string_view text)
{
    LineReader reader(text);
    LevelLights lights;
    QM_TRY_ASSIGN(lights.omni, levelText::readCountedLines<OmniLight>(reader, "omniNo=", parseOmniLine));
    QM_TRY_ASSIGN(lights.ambient, expectVec3(reader, "ambient="));
    QM_TRY_ASSIGN(lights.directionalColor, expectVec3(reader, "directionalColor="));
    QM_TRY_ASSIGN(lights.shadowLight, expectVec3(reader, "shadowLight="));
    // The last line read; whatever follows it in the text is not looked at here.
    QM_TRY_ASSIGN(lights.shadowIntensity, levelText::expectFloat(reader, "shadowIntensity="));
    return lights;
}

} // namespace

Result<LevelLights> parseLights(std::string_view text)
{
    // The light list grows with the file, so an allocation may throw; the wrapper turns that into
    // an error result.
    return catchOutOfMemory([&] { return parseLightsText(text); });
}

} // namespace qm::levelFiles
