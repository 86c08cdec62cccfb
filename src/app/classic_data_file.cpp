/*
 * Reads one text file and takes two independent results from it, the dialog quirks and the
 * tunables key. readText tries the game folder first and the settings folder second. Failures are
 * never returned to the caller: the affected part of ClassicDataFile keeps its default.
 */
#include "app/classic_data_file.h"

#include "loaders/classic_data.h"
#include "platform/log.h"
#include "platform/text.h"

#include <string>

namespace qm::app {
namespace {

// The first of the folders that holds the file: its text, or none.
std::optional<std::string> readText(Io& io, std::optional<DirHandle> gameFolder,
                                    std::optional<std::string_view> settingsFolder)
{
    // Declared outside the loop because the handle taken from it must stay open while the loop
    // reads.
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
        // Only a missing file moves on to the next folder. Any other error is logged and ends the
        // search, so an unreadable game file is not silently replaced by the settings one.
        if (text.error() != Error::FileNotFound) {
            log::warn(text::cat(classicData::kFileName, ": ", errorName(text.error())));
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

ClassicDataFile readClassicDataFile(Io& io, std::optional<DirHandle> gameFolder,
                                    std::optional<std::string_view> settingsFolder)
{
    ClassicDataFile data;
    const std::optional<std::string> text = readText(io, gameFolder, settingsFolder);
    if (!text) return data;
    // A parse failure leaves the default quirks, and the key is still read from the same text.
    if (Result<DialogQuirks> quirks = quirks::parse(*text)) {
        data.quirks = std::move(*quirks);
    } else {
        log::warn(text::cat(classicData::kFileName, ": ", errorName(quirks.error())));
    }
    const tunables::KeyRead key = tunables::readKey(*text);
    for (const uint32_t line : key.badLines)
        log::warn(text::cat(classicData::kFileName, ":", line, ": ", tunables::kKeyKind, " needs two numbers 0 to 255"));
    data.tunablesKey = key.key;
    return data;
}

} // namespace qm::app
