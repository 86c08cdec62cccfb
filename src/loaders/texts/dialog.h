// The classic dialog files (".dlg" entries of "common/lang.dat"): spoken lines
// with their speaker label, text, voice file name and optional camera point.
#pragma once

#include "loaders/store/archive.h"
#include "loaders/texts/quirks.h"
#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct DialogLine {
    std::string label;  // as written, without its colon
    std::string text;   // the entry's text lines joined by single blanks
    std::string voice;  // "<stem>_<code>_<nn>.wav", or empty when the dialog name is too long
    int32_t cameraX = 0;  // meaningful only with `camera`
    int32_t cameraY = 0;
    bool camera = false;  // the entry had a valid "#CAM x, y" line
};

namespace dialog {

inline constexpr size_t kEntryNameCapacity = 112;

// name + ".dlg", or none when that is longer than an entry name may be.
std::optional<std::string> fileName(std::string_view name);

// The lines of a dialog text; bad content is skipped or defaulted, so the only
// error is OutOfMemory. `name` is the dialog as the game asked for it: the
// voice names and the edition's skip rule are made from it.
Result<std::vector<DialogLine>> parse(std::string_view text, std::string_view name, uint8_t language,
                                      const DialogQuirks& quirks);

// The entry `name`, else `name` + ".dlg", of the open "common/lang.dat".
// NotFound when neither exists; Truncated or the read's error for a damaged
// archive; OutOfMemory.
Result<std::vector<DialogLine>> readClassic(const Archive& lang, std::string_view name, uint8_t language,
                                            const DialogQuirks& quirks);

} // namespace dialog
} // namespace qm
