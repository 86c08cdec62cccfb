/*
 * Finds the data file, reads it once and passes the same text to separate readers for the quirks,
 * the key, the battle classes and the shadow models. The readers do not depend on each other: when
 * one part is bad, a warning is logged and the remaining parts are still read.
 */
#include "app/content/classic_data_file.h"

#include "loaders/texts/classic_data.h"
#include "loaders/texts/kv_lines.h"
#include "platform/log.h"
#include "platform/text.h"

#include <string>

namespace qm::app {
namespace {

// The first of the folders that holds the file: its text, or none.
std::optional<std::string> readText(Io& io, std::optional<DirHandle> gameFolder,
                                    std::optional<std::string_view> settingsFolder)
{
    // Declared outside the block below because the loop uses its handle, which must stay open
    // until the text is read.
    std::optional<OwnedDir> settings;
    if (settingsFolder) {
        if (Result<OwnedDir> opened = openOwnedDir(io, workingFolder(), *settingsFolder))
            settings.emplace(std::move(*opened));
    }
    for (const std::optional<DirHandle> folder :
         {gameFolder, settings ? std::optional<DirHandle>(settings->handle()) : std::nullopt}) {
        if (!folder) continue;
        Result<std::string> text = readWholeText(io, *folder, classicData::kFileName, quirks::kMaxFileSize);
        if (text) return std::move(*text);
        // Only a missing file lets the search go on to the settings folder. Any other error ends
        // it, so a game folder's file that exists but fails to read is not quietly replaced by the
        // other one.
        if (text.error() != Error::FileNotFound) {
            log::warn(text::cat(classicData::kFileName, ": ", errorName(text.error())));
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The fields of every line of the kind, in file order.
std::vector<std::string> linesOfKind(std::string_view text, std::string_view kind)
{
    std::vector<std::string> fields;
    kv::forEachRawLine(text, [&](std::string_view raw, uint32_t) {
        const std::string_view line = text::trim(raw, " \t\r");
        // The kind must be the whole first word: for "battle-class", the line "battle-classes x"
        // does not count, while "battle-class  x" gives "x". A line with the kind alone gives an
        // empty field.
        if (line.starts_with(kind) && (line.size() == kind.size() || line[kind.size()] == ' ' || line[kind.size()] == '\t'))
            fields.emplace_back(text::trim(line.substr(kind.size()), " \t"));
    });
    return fields;
}

// The names of the "battle-class" lines, one a line, as the table reads them.
std::string battleClassNames(std::string_view text)
{
    std::string names;
    // Empty names are passed on as empty lines and left to the table's parser, whereas the shadow
    // models below drop them.
    for (const std::string& name : linesOfKind(text, "battle-class")) names.append(name).push_back('\n');
    return names;
}

} // namespace

ClassicDataFile readClassicDataFile(Io& io, std::optional<DirHandle> gameFolder,
                                    std::optional<std::string_view> settingsFolder)
{
    ClassicDataFile data;
    const std::optional<std::string> text = readText(io, gameFolder, settingsFolder);
    if (!text) return data;
    if (Result<DialogQuirks> quirks = quirks::parse(*text)) {
        data.quirks = std::move(*quirks);
    } else {
        log::warn(text::cat(classicData::kFileName, ": ", errorName(quirks.error())));
    }
    const tunables::KeyRead key = tunables::readKey(*text);
    // Bad key lines are only warned about, one by one; whatever key the reader returned is used
    // all the same.
    for (const uint32_t line : key.badLines)
        log::warn(text::cat(classicData::kFileName, ":", line, ": ", tunables::kKeyKind, " needs two numbers 0 to 255"));
    data.tunablesKey = key.key;
    if (Result<core::BattleClassTable> classes = core::BattleClassTable::parse(battleClassNames(*text))) {
        data.battleClasses = std::move(*classes);
    } else {
        log::warn(text::cat(classicData::kFileName, ": battle-class: ", errorName(classes.error())));
    }
    for (std::string& name : linesOfKind(*text, "shadow-model"))
        if (!name.empty()) data.shadowModels.push_back(std::move(name));
    return data;
}

} // namespace qm::app
